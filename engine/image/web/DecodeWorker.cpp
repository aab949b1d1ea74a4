#include "engine/image/DecodeJob.h"

namespace engine {

// The page has one thread: the decode runs at once.
void SubmitDecodeJob(std::shared_ptr<DecodeJob> job) {
    job->result = RunDecodeJob(*job);
    job->done = true;
}
void WaitForDecodeJob(DecodeJob& /*job*/) {}
bool DecodeJobDone(const DecodeJob& job) {
    return job.done;
}

}  // namespace engine
