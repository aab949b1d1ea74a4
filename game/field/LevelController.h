#pragma once
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/tasks/Task.h"
#include "game/core/PrefKeys.h"
#include "game/core/Singleton.h"

namespace engine {
class Text;
class Slider;
}  // namespace engine

class ItemController;

/// One row of the level table: quota, family limit and coin-value index range.
struct LevelRow {
    int numberMax = 8;
    int numberItemDisplayMax = 2;
    int numberMinCoin = 0;
    int numberMaxCoin = 2;
};

/// Runs the levels: keeps the level number across runs, reads the level's row from the level
/// table, numbers new balls, watches the units still missing so the spawner can close the level
/// with the right sizes, counts the smallest balls that burst and completes the level at its
/// quota (once per attempt).
class LevelController : public Singleton<LevelController> {
  public:
    /// Lines the table must hold; line 430 is the row of every level past the table.
    static constexpr int TABLE_LINES = 431;
    static constexpr int LAST_LINE = 430;
    /// The row played when the table offers no valid one.
    static constexpr LevelRow SAFE_ROW{8, 2, 0, 2};

    int level = 1;
    engine::Ref<engine::Text> textLevel;
    engine::Ref<engine::Text> textNextLevel;
    std::string strLevel{PrefKeys::Level.name};
    engine::Ref<engine::Slider> sliderLevel;
    /// Smallest-ball bursts in the current attempt, plus continue credits.
    float number = 0;
    /// The level's quota (field 0).
    float numberMax = 8;
    int numberItemDisplayMax = 2;
    int numberMinCoin = 0;
    int numberMaxCoin = 2;
    /// Path of the working copy of the level table.
    std::string pathData;
    /// The fields of the current level row.
    std::vector<std::string> arrStr;
    /// The level's highest ball number, M.
    int indexMaxItemLevel = 2;

    /// The family limit, read by the spawner.
    int NumberItemDisplayMax() const { return numberItemDisplayMax; }
    /// Loads the current level's row and starts its progress from zero.
    void GetParamLevel();
    /// Resets the spawner, then loads the (new) level's row.
    void ContinueGame();
    /// Gives a newly spawned ball its number from the level, its progress and M.
    void GetIndexItem(ItemController& item);
    /// After a spawn: compares the units in play with the quota and may switch spawner modes.
    void GetItemBlock(ItemController& item);
    /// Sets the spawner's closing list for a shortfall of 1 to 7 units; others change nothing.
    void GetItemEnd(int indexScaleItem);
    /// number / numberMax × 100.
    float GetPercentLevelOver() const;
    /// Starts the completion when the quota is reached and no completion of this attempt has
    /// started yet.
    void CheckComplete();
    /// Whether this attempt has reached its quota: it is cleared, even while the completion
    /// waits its 2 seconds in play.
    bool QuotaReached() const { return completing_ || completed_; }

    /// M from level L, fire rate S (bullets/s) and damage D (percent), 32-bit integer maths.
    static int MaxIndexItem(int L, int S, int D);
    /// The closing sizes for a shortfall of 1 to 7 units (smallest first); empty otherwise.
    static std::span<const int> ItemEndSizes(int shortfall);
    /// Splits table text into lines at every "\n" (a final line feed gives an empty last line).
    static std::vector<std::string_view> SplitLines(std::string_view text);
    /// Reads a row: at least four comma-separated decimal integers (white space around each
    /// ignored, fields after the fourth ignored) with quota ≥ 1, family limit ≥ 0 and
    /// 0 ≤ min coin ≤ 3, min coin ≤ max coin ≤ 4. nullopt with `why` set otherwise.
    static std::optional<LevelRow> ParseRow(std::string_view line, std::string* why = nullptr);

    void Awake() override;
    void Start() override;
    std::string_view TypeName() const override { return "LevelController"; }
    void DumpState(nlohmann::json& out) const override;
    void DumpLabels(nlohmann::json& out) const override;

  private:
    void GetTextLevel();
    void GetPathData();
    int GetMaxIndexItem_Level() const;
    void GetSliderLevel();
    LevelRow ChooseRow();
    engine::Task Complete();

    std::string tableText_;       // the table as read at start, if the working copy fails
    bool tableMissing_ = false;   // the asset could not be read (reported once)
    bool tableReported_ = false;  // the table as a whole was reported when it was read
    bool completing_ = false;     // a completion of this attempt has started
    bool completed_ = false;      // this attempt has completed
};
