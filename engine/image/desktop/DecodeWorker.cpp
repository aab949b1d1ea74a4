// The desktop decodes pictures on one worker thread, started with the first job.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "engine/image/DecodeJob.h"

namespace engine {
namespace {

// Runs jobs in the order submitted; `mutex_` guards the queue, `stop_` and each job's `result` and
// `done`.
class Worker {
  public:
    ~Worker() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
            // Jobs not begun are dropped, while one being decoded is finished before the join
            // returns.
            queue_.clear();
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
    }
    void Submit(std::shared_ptr<DecodeJob> job) {
        {
            std::lock_guard lock(mutex_);
            if (!thread_.joinable()) thread_ = std::thread([this] { Loop(); });
            queue_.push_back(std::move(job));
        }
        wake_.notify_all();
    }
    void Wait(DecodeJob& job) {
        std::unique_lock lock(mutex_);
        // All waiters share `finished_`, so each rechecks its own job's flag after a wake-up.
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
            // Moved out so the queue holds no reference: with a live requester the count below is
            // at least 2; without one it is 1, and the job is dropped with `done` still false.
            std::shared_ptr<DecodeJob> job = std::move(queue_.front());
            queue_.pop_front();
            // Nobody waits for it any more: the requester dropped its PendingPicture.
            if (job.use_count() == 1) continue;
            lock.unlock();
            DecodeResult r = RunDecodeJob(*job);
            lock.lock();
            job->result = std::move(r);
            // Set in the same locked section as `result`, so whoever sees `done` true finds the
            // result complete.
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
    // Built on first use; its destructor joins the thread at program exit.
    static Worker worker;
    return worker;
}
}  // namespace

void SubmitDecodeJob(std::shared_ptr<DecodeJob> job) {
    TheWorker().Submit(std::move(job));
}
void WaitForDecodeJob(DecodeJob& job) {
    TheWorker().Wait(job);
}
bool DecodeJobDone(const DecodeJob& job) {
    return TheWorker().IsDone(job);
}

}  // namespace engine
