#pragma once
// The bot's decisions as "autopilot" events on the event stream.
#include <nlohmann/json.hpp>

#include "app/autopilot/Tuning.h"

namespace app::autopilot {

/// Writes one decision with its fields, the decision's name and the bot's style.
class DecisionLog {
  public:
    explicit DecisionLog(AutopilotStyle style) : style_(style) {}
    void operator()(const char* decision, nlohmann::json fields) const;

  private:
    AutopilotStyle style_;
};

}  // namespace app::autopilot
