/*
 * Decodes picture files or byte strings, normally off the calling thread, and hands the results
 * back through PendingPicture. A job with something to read or decode goes through Start to the
 * Worker, whose loop stores the result and sets `done` under the queue's mutex; the owner polls,
 * waits or awaits that flag before taking the result. The handle, the queue and a suspended task
 * share the job, so its reference count also tells the loop whether anyone still wants it. Under
 * __EMSCRIPTEN__ Submit itself does the decode.
 */
#include "engine/image/PictureDecoder.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <span>
#include <thread>

#include "engine/core/Log.h"
#include "engine/files/Files.h"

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

namespace {

// Reads and decodes without logging: the line is written on the main thread when the result
// is taken, so a run's log keeps its order.
DecodeResult Run(DecodeJob& job) {
    if (job.bytes.empty() && !job.file.empty()) {
        std::optional<std::string> read = Files::ReadFile(job.file, MAX_PICTURE_BYTES);
        if (!read) return {nullptr, "cannot be read"};
        job.bytes = std::move(*read);
    }
    auto bytes = std::span(reinterpret_cast<const uint8_t*>(job.bytes.data()), job.bytes.size());
    DecodeResult r = DecodePictureQuietly(bytes);
    // The job lives as long as its PendingPicture, so the encoded bytes are let go here rather
    // than kept beside the decoded picture.
    job.bytes.clear();
    job.bytes.shrink_to_fit();
    return r;
}

// Read each time a waiting task's condition runs, so a change also reaches tasks already
// suspended.
bool resumeWhenDone = false;

#ifdef __EMSCRIPTEN__
// The page has one thread: the decode runs at once.
void Submit(const std::shared_ptr<DecodeJob>& job) {
    job->result = Run(*job);
    job->done = true;
}
void Wait(DecodeJob&) {}
bool IsDone(const DecodeJob& job) {
    return job.done;
}
#else
class Worker {
  public:
    ~Worker() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
            queue_.clear();
        }
        wake_.notify_all();
        // Joined after the lock's scope ends: Loop needs the mutex to store a running decode's
        // result and to see `stop_`.
        if (thread_.joinable()) thread_.join();
    }
    void Submit(std::shared_ptr<DecodeJob> job) {
        {
            std::lock_guard lock(mutex_);
            // Started under the lock, so two first callers cannot both start it.
            if (!thread_.joinable()) thread_ = std::thread([this] { Loop(); });
            queue_.push_back(std::move(job));
        }
        wake_.notify_all();
    }
    void Wait(DecodeJob& job) {
        std::unique_lock lock(mutex_);
        finished_.wait(lock, [&] { return job.done; });
    }
    bool IsDone(const DecodeJob& job) {
        std::lock_guard lock(mutex_);
        return job.done;
    }

  private:
    void Loop() {
        std::unique_lock lock(mutex_);
        while (true) {
            wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
            if (stop_) return;
            std::shared_ptr<DecodeJob> job = std::move(queue_.front());
            queue_.pop_front();
            // Nobody waits for it any more: the requester dropped its PendingPicture.
            if (job.use_count() == 1) continue;
            // Unlocked while decoding, so Submit and IsDone do not block for the length of a
            // decode.
            lock.unlock();
            DecodeResult r = Run(*job);
            lock.lock();
            job->result = std::move(r);
            job->done = true;
            finished_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_, finished_;
    std::deque<std::shared_ptr<DecodeJob> > queue_;
    std::thread thread_;
    bool stop_ = false;
};

Worker& TheWorker() {
    static Worker worker;
    return worker;
}
void Submit(std::shared_ptr<DecodeJob> job) {
    TheWorker().Submit(std::move(job));
}
void Wait(DecodeJob& job) {
    TheWorker().Wait(job);
}
bool IsDone(const DecodeJob& job) {
    return TheWorker().IsDone(job);
}
#endif

PendingPicture Start(std::shared_ptr<DecodeJob> job) {
    // Passes on a reference but keeps `job` until the handle has it; otherwise the loop could find
    // a count of 1 and skip a job still wanted.
    Submit(job);
    return PendingPicture(std::move(job));
}

}  // namespace

PendingPicture::PendingPicture(std::shared_ptr<DecodeJob> job) : job_(std::move(job)) {}

bool PendingPicture::done() const {
    return IsDone(*job_);
}

DecodeResult PendingPicture::TakeResult() {
    // Returns once `done` is set; the loop leaves `result` alone from then on, so it is read below
    // without the lock.
    Wait(*job_);
    if (!job_->result.ok() && !job_->logged) {
        job_->logged = true;
        Log("image: " + job_->what + " does not decode: " + job_->result.error);
    }
    return std::move(job_->result);
}

void PendingPicture::await_suspend(TaskHandle h) noexcept {
    // The condition holds its own reference, so the job still counts as wanted while the task is
    // suspended.
    std::shared_ptr<DecodeJob> job = job_;
    WaitUntil until{[job] {
        if (!resumeWhenDone) Wait(*job);
        return IsDone(*job);
    }};
    until.await_suspend(h);
}

PendingPicture PictureDecoder::DecodeFile(std::filesystem::path file) {
    auto job = std::make_shared<DecodeJob>();
    // Taken before `file` is moved from.
    job->what = file.string();
    job->file = std::move(file);
    return Start(std::move(job));
}

PendingPicture PictureDecoder::DecodeBytes(std::string bytes, std::string what) {
    auto job = std::make_shared<DecodeJob>();
    job->bytes = std::move(bytes);
    job->what = std::move(what);
    if (job->bytes.empty()) {
        // Nothing to read or decode: done at once, and no thread needed.
        job->result = {nullptr, "no bytes"};
        job->done = true;
        return PendingPicture(std::move(job));
    }
    return Start(std::move(job));
}

void PictureDecoder::ResumeWhenDone(bool whenDone) {
    resumeWhenDone = whenDone;
}

bool PictureDecoder::ResumesWhenDone() {
    return resumeWhenDone;
}

}  // namespace engine
