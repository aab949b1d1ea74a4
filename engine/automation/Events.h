#pragma once
#include <functional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

/// The game's event stream for automation (`--events FILE`): one JSON object per event with
/// "frame" and "event" (the kind) plus the kind's own members. With no sink set, Emit does
/// nothing; callers that build costly members should check Enabled() first.
class Events {
  public:
    using Sink = std::function<void(const nlohmann::json& line)>;
    /// Sets where events go (nullptr: nowhere).
    static void SetSink(Sink sink);
    static bool Enabled();
    /// Emits an event of `kind` with the members of `fields` (an object, or null for none).
    static void Emit(std::string_view kind, nlohmann::json fields = nullptr);
};

/// What happened to an automation tap on a control.
struct TapResult {
    bool clicked = false;
    std::string reason;  ///< why not, when not clicked: "absent", "hidden", "covered"
};

/// Automation clicks a shown control by the public operation it is bound to. The UI system
/// installs the handler; `index` picks the k-th such control in layout order.
class Controls {
  public:
    using TapHandler = std::function<TapResult(std::string_view operation, int index)>;
    static void SetTapHandler(TapHandler handler);
    /// Clicks the control; without a handler the control counts as absent.
    static TapResult Tap(std::string_view operation, int index = 0);
};

}  // namespace engine
