/*
 * Turns the text of an automation script into checked, frame-ordered steps and hands them out as
 * frames pass. Script::Parse reads the JSON, checks the outer object and runs ParseStep on the
 * entries; that finds the one action, and ParseAction fills the fields the action needs. A rule
 * broken inside a step ends in Fail, whose exception Parse turns into an error line with the
 * step's number. ScriptCursor then relies on the sorted order to walk the steps with a single
 * index.
 */
#include "app/automation/Script.h"

#include <algorithm>
#include <array>

#include <nlohmann/json.hpp>

#include "engine/core/Json.h"
#include "engine/core/Log.h"

namespace app {
namespace {

using nlohmann::json;

// ParseAction treats a name it has no branch for as quit, so a new entry here needs a branch
// there, and the two messages in ActionOf that list the names need it too.
constexpr std::array<std::string_view, 5> ACTIONS = {"touch", "tap", "ad", "clock", "quit"};
constexpr int MAX_FINGER = 9;

// Thrown inside the parser only, caught in Script::Parse: one message, no partial script.
struct StepError {
    std::string message;
};

[[noreturn]] void Fail(std::string message) {
    throw StepError{std::move(message)};
}

// Scans the known names rather than the step's own members, so a step with two actions is refused
// by name: {"frame": 3, "tap": "a", "ad": "close"} fails on tap and ad. Only when none is found is
// a member other than frame blamed as unknown.
std::string_view ActionOf(const json& step) {
    std::string_view found;
    for (auto name : ACTIONS) {
        if (!step.contains(name)) continue;
        if (!found.empty())
            Fail("more than one action (\"" + std::string(found) + "\" and \"" + std::string(name) +
                 "\")");
        found = name;
    }
    if (found.empty()) {
        for (auto& [key, value] : step.items())
            if (key != "frame")
                Fail("unknown step " + engine::Quote(key) +
                     ": expected one of touch, tap, ad, clock, quit");
        Fail("no action: expected one of touch, tap, ad, clock, quit");
    }
    return found;
}

// Refuses members the action does not use, so a misspelt optional one such as "indx" is an error
// instead of silently leaving the default.
void CheckMembers(const json& step, std::string_view action,
                  std::initializer_list<std::string_view> extra) {
    for (auto& [key, value] : step.items()) {
        if (key == "frame" || key == action) continue;
        if (std::find(extra.begin(), extra.end(), key) == extra.end())
            Fail("unknown member " + engine::Quote(key) + " for a " + std::string(action) +
                 " step");
    }
}

// The reference points into the step's JSON, so it lives only as long as the document does.
const std::string& StringMember(const json& step, const char* name) {
    const json& v = step.at(name);
    if (!v.is_string()) Fail(std::string("\"") + name + "\" must be a string");
    return v.get_ref<const std::string&>();
}

double Coordinate(const json& step, const char* name) {
    if (!step.contains(name)) Fail(std::string("missing \"") + name + "\" (0 to 1)");
    const json& v = step.at(name);
    if (!v.is_number() || v.get<double>() < 0 || v.get<double>() > 1)
        Fail(std::string("\"") + name + "\" must be a number from 0 to 1");
    return v.get<double>();
}

int WholeMember(const json& step, const char* name, int lo, int hi, int def) {
    if (!step.contains(name)) return def;
    const json& v = step.at(name);
    // A number written with a fraction, even 2.0, is not an integer to the JSON library and is
    // refused. The range is checked at 64 bits before the narrowing to int.
    if (!v.is_number_integer() || v.get<int64_t>() < lo || v.get<int64_t>() > hi)
        Fail(std::string("\"") + name + "\" must be a whole number from " + std::to_string(lo) +
             " to " + std::to_string(hi));
    return v.get<int>();
}

void ParseTouch(const json& step, ScriptStep& s) {
    CheckMembers(step, "touch", {"x", "y", "finger"});
    const std::string& phase = StringMember(step, "touch");
    if (phase == "began")
        s.touch = ScriptStep::Touch::Began;
    else if (phase == "moved")
        s.touch = ScriptStep::Touch::Moved;
    else if (phase == "stationary")
        s.touch = ScriptStep::Touch::Stationary;
    else if (phase == "ended")
        s.touch = ScriptStep::Touch::Ended;
    else
        Fail("unknown touch phase " + engine::Quote(phase) +
             ": expected began, moved, stationary or ended");
    s.finger = WholeMember(step, "finger", 0, MAX_FINGER, 0);
    // A held finger stays where it is, so a stationary step needs no position.
    s.hasPosition =
        s.touch != ScriptStep::Touch::Stationary || step.contains("x") || step.contains("y");
    // Giving just one of x and y on a stationary step therefore fails on the missing other one.
    if (s.hasPosition) {
        s.x = Coordinate(step, "x");
        s.y = Coordinate(step, "y");
    }
}

void ParseAction(const json& step, std::string_view action, ScriptStep& s) {
    if (action == "touch") {
        s.kind = ScriptStep::Kind::Touch;
        ParseTouch(step, s);
    } else if (action == "tap") {
        CheckMembers(step, action, {"index"});
        s.kind = ScriptStep::Kind::Tap;
        s.operation = StringMember(step, "tap");
        if (s.operation.empty()) Fail("\"tap\" must name an operation");
        s.index = WholeMember(step, "index", 0, 1'000'000, 0);
    } else if (action == "ad") {
        CheckMembers(step, action, {});
        s.kind = ScriptStep::Kind::Ad;
        const std::string& a = StringMember(step, "ad");
        if (a == "finish")
            s.ad = engine::AdAnswer::Finish;
        else if (a == "close")
            s.ad = engine::AdAnswer::Close;
        else if (a == "skip")
            s.ad = engine::AdAnswer::Skip;
        else
            Fail("unknown ad answer " + engine::Quote(a) + ": expected finish, close or skip");
    } else if (action == "clock") {
        CheckMembers(step, action, {});
        s.kind = ScriptStep::Kind::Clock;
        const std::string& offset = StringMember(step, "clock");
        auto seconds = ParseClockOffset(offset);
        if (!seconds)
            Fail("clock offset " + engine::Quote(offset) + " is not +HH:MM:SS or -HH:MM:SS");
        s.clockSeconds = *seconds;
    } else {
        CheckMembers(step, action, {});
        s.kind = ScriptStep::Kind::Quit;
        if (step.at("quit") != true) Fail("\"quit\" must be true");
    }
}

ScriptStep ParseStep(const json& step) {
    if (!step.is_object()) Fail("a step must be an object");
    ScriptStep s;
    if (!step.contains("frame")) Fail("missing \"frame\"");
    const json& frame = step.at("frame");
    if (!frame.is_number_integer() || frame.get<int64_t>() < 1)
        Fail("\"frame\" must be a whole number from 1");
    s.frame = frame.get<int64_t>();
    ParseAction(step, ActionOf(step), s);
    return s;
}

// nlohmann's messages start with "[json.exception.parse_error.101] "; the rest is the useful part.
std::string ParseMessage(const json::exception& e) {
    std::string what = e.what();
    auto close = what.find("] ");
    return close == std::string::npos ? what : what.substr(close + 2);
}

}  // namespace

// Works from the first colon, which must leave one to six hour digits after the sign; the bound of
// 7 also catches a text without a colon, as npos is larger. For "+01:30:00" the colon is at 3, the
// length is 3 + 6 = 9, the second colon sits at 6, and the result is 3600 + 1800 = 5400. Six hour
// digits can reach about 3.6 billion seconds, which needs the 64 bits.
std::optional<int64_t> ParseClockOffset(std::string_view text) {
    if (text.size() < 7 || (text[0] != '+' && text[0] != '-')) return std::nullopt;
    auto colon = text.find(':');
    if (colon < 2 || colon > 7 || text.size() != colon + 6 || text[colon + 3] != ':')
        return std::nullopt;
    auto digits = [&](size_t from, size_t to, int64_t& out) {
        out = 0;
        for (size_t i = from; i < to; ++i) {
            if (text[i] < '0' || text[i] > '9') return false;
            out = out * 10 + (text[i] - '0');
        }
        return true;
    };
    int64_t h, m, s;
    if (!digits(1, colon, h) || !digits(colon + 1, colon + 3, m) ||
        !digits(colon + 4, colon + 6, s) || m > 59 || s > 59)
        return std::nullopt;
    int64_t total = h * 3600 + m * 60 + s;
    return text[0] == '-' ? -total : total;
}

std::optional<Script> Script::Parse(std::string_view text, const std::string& fileName,
                                    std::string& error) {
    std::string why;
    json doc = engine::ParseJson(text, &why);
    if (doc.is_discarded()) {
        // A second pass for the parser's own message, which says where the text goes wrong.
        try {
            if (why == "not valid JSON") json unused = json::parse(text);
        } catch (const json::exception& e) {
            // Not only parse errors: a number past a double's range is out_of_range.
            why += ": " + ParseMessage(e);
        }
        error = fileName + ": " + why;
        return std::nullopt;
    }
    if (!doc.is_object() || !doc.contains("steps") || !doc.at("steps").is_array()) {
        error = fileName + ": expected an object {\"steps\": [...]}";
        return std::nullopt;
    }
    for (auto& [key, value] : doc.items())
        if (key != "steps") {
            error = fileName + ": unknown member " + engine::Quote(key) +
                    " (only \"steps\" is allowed)";
            return std::nullopt;
        }
    Script script;
    const json& steps = doc.at("steps");
    for (size_t i = 0; i < steps.size(); ++i) {
        // The first bad step drops the whole script. Steps are numbered from 1 in file order,
        // which is why sorting waits until all are parsed.
        try {
            script.steps.push_back(ParseStep(steps[i]));
        } catch (const StepError& e) {
            error = fileName + ": step " + std::to_string(i + 1) + ": " + e.message;
            return std::nullopt;
        }
    }
    // Stability matters for touches: a began and a moved of the same frame must stay in the order
    // they were written.
    std::stable_sort(script.steps.begin(), script.steps.end(),
                     [](const ScriptStep& a, const ScriptStep& b) { return a.frame < b.frame; });
    return script;
}

// Expects frames in rising order. If the calls go from frame 4 to 7, a step for frame 5 is handed
// out at 7 rather than lost. The index moves on before apply runs, so a step whose apply throws is
// not repeated.
void ScriptCursor::Apply(int64_t frame, const std::function<void(const ScriptStep&)>& apply) {
    while (next_ < script_.steps.size() && script_.steps[next_].frame <= frame)
        apply(script_.steps[next_++]);
}

}  // namespace app
