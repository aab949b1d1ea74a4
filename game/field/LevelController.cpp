/*
 * Turns one row of a text table into the rules of the current level and carries that level to its
 * completion. At start the table is read, checked and copied to a working file; each load then
 * picks a row, zeroes the progress and derives the highest ball number. During play the spawner
 * calls in to number new balls and to learn its closing sizes, while burst events raise the
 * progress. Reaching the quota starts a delayed task that saves the next level number.
 */
#include "game/field/LevelController.h"

#include <algorithm>
#include <charconv>

#include <nlohmann/json.hpp>

#include "engine/automation/Events.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Saturate.h"
#include "engine/files/Files.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/Fields.h"
#include "game/audio/Sounds.h"
#include "game/core/EventFramework.h"
#include "game/core/PrefKeys.h"
#include "game/core/Screens.h"
#include "game/field/ItemController.h"
#include "game/field/ObjectGenerator.h"
#include "game/field/PlayerController.h"
#include "game/session/GameManager.h"

namespace {

constexpr std::string_view TABLE_ASSET = "Level.bytes";
constexpr std::string_view WORKING_COPY = "Level";
constexpr double COMPLETE_DELAY = 2.0;

// The result is a view into the caller's text and must not outlive it. Carriage return counts as
// white space, so rows with CRLF line ends still parse.
std::string_view Trim(std::string_view s) {
    auto ws = [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
    };
    while (!s.empty() && ws(s.front())) s.remove_prefix(1);
    while (!s.empty() && ws(s.back())) s.remove_suffix(1);
    return s;
}

// Accepts a number only when it fills the whole trimmed field: "12" and " +12 " give 12, while
// "12a", an empty field and a value beyond the int range give nullopt.
std::optional<int> ParseInt(std::string_view s) {
    s = Trim(s);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    int v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

std::vector<std::string> SplitFields(std::string_view line) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t i = 0; i <= line.size(); ++i) {
        if (i == line.size() || line[i] == ',') {
            out.emplace_back(line.substr(start, i - start));
            start = i + 1;
        }
    }
    return out;
}

}  // namespace

// Damage above 100 percent and fire rate raise M in proportion to the level, up to a ceiling of L
// × L. Each division drops its own remainder. For L = 10, S = 4, D = 120 the sum is 10 + 20 = 30,
// below the ceiling of 100, so M is 30.
int LevelController::MaxIndexItem(int L, int S, int D) {
    // 64-bit intermediates: the products cannot overflow for any upgrade a player reaches, and
    // the result is cut back to 32 bits as the game's arithmetic is.
    int64_t A = (int64_t{L} * (int64_t{D} - 100)) / 20 + (int64_t{L} * S) / 2;
    int64_t M = std::min(A, int64_t{L} * L);
    if (M == 1) M = 2;
    return static_cast<int>(std::clamp<int64_t>(M, INT32_MIN, INT32_MAX));
}

std::span<const int> LevelController::ItemEndSizes(int shortfall) {
    // Each entry splits the shortfall into distinct sizes worth 1, 2 or 4 units (classes 3, 2 and
    // 1): 5 gives {3, 1}, which is 1 + 4. The arrays are static, so the returned span stays valid
    // after the call.
    static constexpr int SIZES[7][3] = {{3}, {2}, {3, 2}, {1}, {3, 1}, {2, 1}, {3, 2, 1}};
    static constexpr size_t COUNTS[7] = {1, 1, 2, 1, 2, 2, 3};
    if (shortfall < 1 || shortfall > 7) return {};
    return {SIZES[shortfall - 1], COUNTS[shortfall - 1]};
}

// The lines are views into `text`, which must stay alive while they are used. Even empty text
// gives one empty line, so there is at least one entry.
std::vector<std::string_view> LevelController::SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\n') {
            lines.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return lines;
}

std::optional<LevelRow> LevelController::ParseRow(std::string_view line, std::string* why) {
    auto fail = [why](std::string reason) -> std::optional<LevelRow> {
        if (why) *why = std::move(reason);
        return std::nullopt;
    };
    std::vector<std::string> fields = SplitFields(line);
    if (Trim(line).empty()) return fail("empty line");
    if (fields.size() < 4) return fail("fewer than 4 fields");
    int v[4];
    for (int i = 0; i < 4; ++i) {
        auto n = ParseInt(fields[static_cast<size_t>(i)]);
        if (!n) return fail("field " + std::to_string(i) + " is not an integer");
        v[i] = *n;
    }
    LevelRow row{v[0], v[1], v[2], v[3]};
    if (row.numberMax < 1) return fail("quota below 1");
    if (row.numberItemDisplayMax < 0) return fail("negative family limit");
    if (row.numberMinCoin < 0 || row.numberMinCoin > 3 || row.numberMaxCoin < row.numberMinCoin ||
        row.numberMaxCoin > 4)
        return fail("coin range outside 0..4");
    return row;
}

void LevelController::Awake() {
    level = engine::Prefs::GetInt(PrefKeys::Level.name, PrefKeys::Level.def);
    // A stored level below 1 is never written by the game; play it as level 1.
    if (level < 1) level = 1;
}

void LevelController::Start() {
    // Sets pathData and the fallback text that GetParamLevel reads through ChooseRow, so it has to
    // come first.
    GetPathData();
    EventDispatcherExtension::RegisterListener(
        this, EventID::OnSliderLevel, MakeListener<&LevelController::GetSliderLevel>(this));
    GetParamLevel();
}

// Problems of the table as a whole are reported here. tableReported_ then silences the messages of
// ChooseRow, so a bad table is not reported again at each load.
void LevelController::GetPathData() {
    std::filesystem::path asset = engine::Files::AssetPath(TABLE_ASSET);
    std::filesystem::path copy = engine::Files::DataPath(WORKING_COPY);
    pathData = copy.string();
    std::string why;
    auto bytes = engine::Files::ReadFile(asset, SIZE_MAX, why);
    if (!bytes) {
        engine::Log("level table " + asset.string() + ": cannot be read (" + why +
                    "); playing the built-in row");
        tableText_.clear();
    } else {
        tableText_ = std::move(*bytes);
    }
    // An empty file counts as missing, which also keeps the short-table check below from reporting
    // it twice.
    tableMissing_ = !bytes || tableText_.empty();
    tableReported_ = !bytes;
    if (bytes && tableText_.empty()) {
        engine::Log("level table " + asset.string() + ": empty; playing the built-in row");
        tableReported_ = true;
    }
    // Replaced at every start, so a missing asset also leaves no stale table behind.
    engine::Files::WriteFileAtomic(copy, tableText_);
    std::vector<std::string_view> rows = SplitLines(tableText_);
    int lines = static_cast<int>(rows.size());
    if (!tableMissing_ && lines < TABLE_LINES) {
        // A short table is one line, whatever its rows hold; the rows it cannot play are part
        // of it.
        std::string first;
        int valid = 0;
        for (int i = 0; i < lines; ++i) {
            std::string rowWhy;
            if (ParseRow(rows[static_cast<size_t>(i)], &rowWhy))
                ++valid;
            else if (first.empty())
                first = "line " + std::to_string(i + 1) + ": " + rowWhy;
        }
        std::string msg = "level table " + asset.string() + ": " + std::to_string(lines) +
                          " lines, needs " + std::to_string(TABLE_LINES);
        if (valid == 0)
            msg += ", and none is a level row (" + first + "); playing the built-in row";
        else
            msg += "; levels past its end play its last valid row";
        engine::Log(msg);
        tableReported_ = true;
    }
}

// Falls back step by step: the level's own line, index 430 for a level outside the table, the last
// line of a shorter table, the nearest valid line before that, and finally SAFE_ROW. With 20
// lines, level 50 wants index 49, then 430, and ends at 19.
LevelRow LevelController::ChooseRow() {
    auto text = engine::Files::ReadFile(pathData);
    // The working copy is used when it can be read, the text kept from start otherwise. `lines`
    // points into `src`, so `src` must live until the fields are copied.
    std::string src = text ? std::move(*text) : tableText_;
    std::vector<std::string_view> lines = SplitLines(src);
    int count = static_cast<int>(lines.size());
    int want = level - 1;
    if (want < 0 || want >= count) want = LAST_LINE;
    // A table shorter than 431 lines was reported when it was read; its last line stands in.
    bool pastEnd = want >= count;
    if (pastEnd) want = count - 1;
    std::string why;
    int chosen = -1;
    std::optional<LevelRow> row;
    for (int line = want; line >= 0 && !row; --line) {
        row = ParseRow(lines[static_cast<size_t>(line)], line == want ? &why : nullptr);
        if (row) chosen = line;
    }
    // A table reported as a whole when it was read is not reported again line by line.
    if (chosen != want && !tableReported_) {
        std::string msg =
            "level table " + engine::Files::AssetPath(TABLE_ASSET).string() + " line " +
            std::to_string(want + 1) + ": " + why + "; level " + std::to_string(level) +
            (row ? " plays line " + std::to_string(chosen + 1) : " plays the built-in row");
        engine::Log(msg);
    }
    if (row) {
        arrStr = SplitFields(lines[static_cast<size_t>(chosen)]);
        return *row;
    }
    arrStr = {std::to_string(SAFE_ROW.numberMax), std::to_string(SAFE_ROW.numberItemDisplayMax),
              std::to_string(SAFE_ROW.numberMinCoin), std::to_string(SAFE_ROW.numberMaxCoin)};
    return SAFE_ROW;
}

void LevelController::GetTextLevel() {
    SetLabel(textLevel, std::to_string(level));
    SetLabel(textNextLevel, std::to_string(engine::SaturatingAdd(level, 1)));
}

void LevelController::GetParamLevel() {
    GetTextLevel();
    number = 0;
    SetSliderValue(sliderLevel, 0);
    // A completion left over from the lost attempt must not land on the new one.
    StopTask("Complete");
    completing_ = false;
    completed_ = false;
    LevelRow row = ChooseRow();
    numberMax = static_cast<float>(row.numberMax);
    numberItemDisplayMax = row.numberItemDisplayMax;
    numberMinCoin = row.numberMinCoin;
    numberMaxCoin = row.numberMaxCoin;
    // Computed once per load, so a changed fire rate or damage takes effect at the next load.
    indexMaxItemLevel = GetMaxIndexItem_Level();
    if (engine::Events::Enabled())
        engine::Events::Emit("level", {{"level", level},
                                       {"numberMax", row.numberMax},
                                       {"numberItemDisplayMax", numberItemDisplayMax},
                                       {"numberMinCoin", numberMinCoin},
                                       {"numberMaxCoin", numberMaxCoin},
                                       {"indexMaxItemLevel", indexMaxItemLevel}});
}

int LevelController::GetMaxIndexItem_Level() const {
    auto* gm = GameManager::Instance();
    int S = gm ? gm->paramSpeed : PrefKeys::ParamSpeed.def;
    int D = gm ? gm->paramDamage : PrefKeys::ParamDamage.def;
    return MaxIndexItem(level, S, D);
}

void LevelController::ContinueGame() {
    if (auto* gen = ObjectGenerator::Instance()) gen->ResetParam();
    GetParamLevel();
}

// The number depends on the share of the quota already counted. At level 10 with M = 30, a share
// up to 0.1 gives 10, the middle band draws with bounds 11 and 18, and from 0.7 on the bounds are
// 15 and 30.
void LevelController::GetIndexItem(ItemController& item) {
    float p = number / numberMax;
    int M = indexMaxItemLevel;
    int n;
    if (p <= 0.1f) {
        n = level;
    } else if (p < 0.7f) {
        int lo = engine::SaturatingAdd(level, 1);
        int hi = static_cast<int>((int64_t{3} * M) / 5);
        // A low M can put the upper bound under the lower one: at level 10 with M = 10 it is 6
        // against 11, so 12 replaces it.
        if (lo > hi) hi = engine::SaturatingAdd(level, 2);
        n = engine::Random::Range(lo, hi);
    } else {
        int lo = std::max(engine::SaturatingAdd(level, 1), M / 2);
        int hi = M;
        // Without upgrades M is the level itself, so the band is empty; the level's last
        // balls then carry level + 1, as in the middle band, so the end never gets easier.
        n = engine::Random::Range(lo, hi);
    }
    item.index = item.indexDefault = n;
}

void LevelController::GetItemBlock(ItemController&) {
    auto* gen = ObjectGenerator::Instance();
    // The new ball is already in the spawner's list with its size set, so its units are part of
    // this sum.
    float s = number + static_cast<float>(gen->UnitsOnField());
    if (s == numberMax) gen->isItemDisplayEnd = true;
    // With 8 or more units missing, a further ball of any size still fits, as the largest is worth
    // 8. Below that the rest is fixed: with a quota of 20, 9 counted and 6 on the field, 5 are
    // missing and the closing list becomes {3, 1}.
    if (numberMax - 8 < s && s < numberMax) {
        GetItemEnd(static_cast<int>(numberMax - s));
        gen->isBlockItem = true;
    }
}

void LevelController::GetItemEnd(int indexScaleItem) {
    auto sizes = ItemEndSizes(indexScaleItem);
    if (sizes.empty()) return;
    // Assigned into the kept list, so the closing sequence allocates nothing during play.
    ObjectGenerator::Instance()->listIndexScaleItemEnd.assign(sizes.begin(), sizes.end());
}

// Not clamped: 5 of 20 gives 25, and progress past the quota gives more than 100.
float LevelController::GetPercentLevelOver() const {
    return number / numberMax * 100.0f;
}

void LevelController::GetSliderLevel() {
    number += 1;
    SetSliderValue(sliderLevel, number / numberMax);
    CheckComplete();
}

void LevelController::CheckComplete() {
    if (number < numberMax || completing_ || completed_) return;
    // Set before the task starts, so further bursts during the wait return early above.
    completing_ = true;
    StartTask("Complete", Complete());
}

// After a loss both flags are clear, so a later CheckComplete can start a new wait; after success
// completed_ blocks that until GetParamLevel runs.
engine::Task LevelController::Complete() {
    co_await engine::WaitSeconds{COMPLETE_DELAY};
    completing_ = false;
    auto* gm = GameManager::Instance();
    // The round was lost during the wait: a continue credits the field and checks again.
    if (!gm || gm->gameState != GameState::Play) co_return;
    completed_ = true;
    PlaySound("GameComplete");
    if (auto* car = PlayerController::Instance()) car->ResetParam();
    // Called while `level` still holds the finished level; the number is raised and saved
    // afterwards, and the state changes last.
    gm->GameComplete();
    const int completed = level;
    level = engine::SaturatingAdd(level, 1);  // the last level is played again and again
    engine::Prefs::SetInt(strLevel, level);
    if (engine::Events::Enabled())
        engine::Events::Emit("level", {{"completed", completed}, {"level", level}});
    gm->SetGameState(GameState::GameComplete);
}

void LevelController::DumpState(nlohmann::json& out) const {
    engine::DumpFields(
        out, *this,
        VX_FIELDS(LevelController, level, number, numberMax, numberItemDisplayMax, numberMinCoin,
                  numberMaxCoin, indexMaxItemLevel, pathData, arrStr));
    out["slider"] = SliderValue(sliderLevel);
}

void LevelController::DumpLabels(nlohmann::json& out) const {
    engine::DumpFields(out, *this, VX_FIELDS(LevelController, textLevel, textNextLevel), LabelText);
}
