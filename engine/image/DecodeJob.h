#pragma once
// One picture decode as the decoder's backends see it: the desktop decodes on a worker thread
// (engine/image/desktop), the browser's one thread at once (engine/image/web). Included by the
// decoder's sources only.
#include <filesystem>
#include <memory>
#include <string>

#include "engine/image/PictureDecoder.h"

namespace engine {

struct DecodeJob {
    std::filesystem::path file;  // read from here when `bytes` is empty
    std::string bytes;
    std::string what;
    // Written by the decoding thread under the queue's lock, read by the owner after `done`.
    DecodeResult result;
    bool done = false;
    bool logged = false;
};

/// Reads (when `job` names a file) and decodes without logging: the line is written on the
/// main thread when the result is taken, so a run's log keeps its order.
DecodeResult RunDecodeJob(DecodeJob& job);

/// Hands `job` to the backend; its `result` and `done` are set once it is decoded.
void SubmitDecodeJob(std::shared_ptr<DecodeJob> job);
/// Blocks until `job` is decoded.
void WaitForDecodeJob(DecodeJob& job);
/// True once `job` is decoded.
bool DecodeJobDone(const DecodeJob& job);

}  // namespace engine
