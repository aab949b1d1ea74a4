/*
 * Keeps the one installed answerer in a function-local static, so it is constructed before its
 * first use.
 */
#include "engine/automation/AdAutomation.h"

namespace engine {
namespace {
AdAnswerer& Installed() {
    static AdAnswerer answerer;
    return answerer;
}
}  // namespace

void AdAutomation::SetAnswerer(AdAnswerer answerer) {
    Installed() = std::move(answerer);
}

bool AdAutomation::Answer(AdAnswer answer) {
    return Installed() ? Installed()(answer) : false;
}

}  // namespace engine
