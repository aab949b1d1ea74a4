#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/automation/AdAutomation.h"

namespace app {

/// One timed action of an automation script.
struct ScriptStep {
    enum class Kind { Touch, Tap, Ad, Clock, Quit };
    enum class Touch { Began, Moved, Stationary, Ended };

    int64_t frame = 1;  ///< the frame it applies at (the first frame is 1)
    Kind kind = Kind::Quit;
    Touch touch = Touch::Began;
    int finger = 0;
    double x = 0, y = 0;  ///< 0 .. 1 from the top-left of the screen
    bool hasPosition = false;
    std::string operation;  ///< tap: the public operation the control is bound to
    int index = 0;          ///< tap: which of the controls bound to it, in layout order
    engine::AdAnswer ad = engine::AdAnswer::Finish;
    int64_t clockSeconds = 0;  ///< clock: seconds to move the local clock by
};

/// A checked script: its steps in the order they apply (by frame, then file order).
struct Script {
    std::vector<ScriptStep> steps;

    /// Parses a script file's text. On failure returns nullopt and sets `error` to one line
    /// naming `fileName`, the step and the problem.
    static std::optional<Script> Parse(std::string_view text, const std::string& fileName,
                                       std::string& error);
};

/// Parses a clock offset "+HH:MM:SS" or "-HH:MM:SS" (hours may take more digits) into seconds.
std::optional<int64_t> ParseClockOffset(std::string_view text);

/// Hands out a script's steps frame by frame.
class ScriptCursor {
  public:
    explicit ScriptCursor(Script script) : script_(std::move(script)) {}
    /// Calls `apply` for each step of `frame` (and any earlier step not yet handed out), in order.
    void Apply(int64_t frame, const std::function<void(const ScriptStep&)>& apply);

  private:
    Script script_;
    size_t next_ = 0;
};

}  // namespace app
