#pragma once
#include <functional>

namespace engine {

/// How an automation script answers the ad on screen: watched to the end, closed early, skipped.
enum class AdAnswer { Finish, Close, Skip };

/// Answers the ad on screen; returns true when there was one.
using AdAnswerer = std::function<bool(AdAnswer answer)>;

/// The hook through which headless runs answer ads: the ads layer installs the answerer, the
/// automation script calls Answer. Main thread only.
class AdAutomation {
  public:
    /// Installs the answerer (nullptr: none).
    static void SetAnswerer(AdAnswerer answerer);
    /// Passes `answer` to the answerer; false when none is installed or no ad was on screen.
    static bool Answer(AdAnswer answer);
};

}  // namespace engine
