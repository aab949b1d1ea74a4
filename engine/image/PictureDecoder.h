#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include "engine/image/Picture.h"
#include "engine/tasks/Task.h"

namespace engine {

struct DecodeJob;

/// A picture being read and decoded on the decoding thread, as DecodeInBackground returns it.
/// `co_await` it inside a stepwise task to get its DecodeResult. Dropping it (its task stopped,
/// its component gone) lets the thread skip the work if it has not begun.
class [[nodiscard]] PendingPicture {
  public:
    explicit PendingPicture(std::shared_ptr<DecodeJob> job);
    /// True once the decode has ended (well or not).
    bool done() const;
    /// The result; only meaningful once done(). Logs the failure line (main thread), once.
    DecodeResult TakeResult();

    bool await_ready() const noexcept { return done(); }
    void await_suspend(TaskHandle h) noexcept;
    DecodeResult await_resume() { return TakeResult(); }

  private:
    std::shared_ptr<DecodeJob> job_;
};

/// Decoding of pictures that come from outside (downloads, the picture cache) on one thread of
/// the engine's own, so a slow or heavy picture never holds up a frame. The work of each is
/// bounded before it starts (CheckPicture: at most 4096 pixels a side, its pixel data no more
/// than that needs), and the pictures are decoded one at a time in request order.
///
/// A task awaiting a decode resumes in the first frame after it ended. Where frames must repeat
/// exactly (a headless run, a test: the default), it resumes in the next frame, which waits for
/// the decode if it is not done by then; a window sets ResumeWhenDone(true) so its frames never
/// wait. The browser build has no threads: there a decode runs at once, in the caller.
class PictureDecoder {
  public:
    /// Reads `file` (a regular file of at most MAX_PICTURE_BYTES) and decodes it.
    static PendingPicture DecodeFile(std::filesystem::path file);
    /// Decodes `bytes` (`what` names them in the log line).
    static PendingPicture DecodeBytes(std::string bytes, std::string what);
    /// True: tasks resume once their decode is done, whichever frame that is; false (the
    /// default): in the next frame, waiting there for it. Main thread.
    static void ResumeWhenDone(bool whenDone);
    static bool ResumesWhenDone();
};

}  // namespace engine
