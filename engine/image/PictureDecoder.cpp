#include "engine/image/PictureDecoder.h"

#include <optional>
#include <span>

#include "engine/core/Log.h"
#include "engine/files/Files.h"
#include "engine/image/DecodeJob.h"

namespace engine {

// Reads and decodes without logging: the line is written on the main thread when the result
// is taken, so a run's log keeps its order.
DecodeResult RunDecodeJob(DecodeJob& job) {
    if (job.bytes.empty() && !job.file.empty()) {
        std::optional<std::string> read = Files::ReadFile(job.file, MAX_PICTURE_BYTES);
        if (!read) return {nullptr, "cannot be read"};
        job.bytes = std::move(*read);
    }
    auto bytes = std::span(reinterpret_cast<const uint8_t*>(job.bytes.data()), job.bytes.size());
    DecodeResult r = DecodePictureQuietly(bytes);
    job.bytes.clear();
    job.bytes.shrink_to_fit();
    return r;
}

namespace {

bool resumeWhenDone = false;

PendingPicture Start(std::shared_ptr<DecodeJob> job) {
    SubmitDecodeJob(job);
    return PendingPicture(std::move(job));
}

}  // namespace

PendingPicture::PendingPicture(std::shared_ptr<DecodeJob> job) : job_(std::move(job)) {}

bool PendingPicture::done() const {
    return DecodeJobDone(*job_);
}

DecodeResult PendingPicture::TakeResult() {
    WaitForDecodeJob(*job_);
    if (!job_->result.ok() && !job_->logged) {
        job_->logged = true;
        Log("image: " + job_->what + " does not decode: " + job_->result.error);
    }
    return std::move(job_->result);
}

void PendingPicture::await_suspend(TaskHandle h) noexcept {
    std::shared_ptr<DecodeJob> job = job_;
    WaitUntil until{[job] {
        if (!resumeWhenDone) WaitForDecodeJob(*job);
        return DecodeJobDone(*job);
    }};
    until.await_suspend(h);
}

PendingPicture PictureDecoder::DecodeFile(std::filesystem::path file) {
    auto job = std::make_shared<DecodeJob>();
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
