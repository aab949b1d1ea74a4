/*
 * Builds a leaderboard window and a toast once, both hidden, and afterwards only changes their
 * texts and switches them on and off. Create makes the canvas, adds the component and calls Build,
 * which must run before anything is shown because the other methods use the references it stores.
 * ShowLeaderboard refills the rows and opens the window, and its button closes it. Toast sets an
 * end time that Update compares with the clock in each call.
 */
#include "sdk/native/NativeOverlay.h"

#include <nlohmann/json.hpp>

#include "engine/scene/Fields.h"
#include "engine/scene/World.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"

namespace sdk::native {
namespace {

// Over the game's screens, under the ad layer.
constexpr int ORDER = 900;
constexpr int ROWS = 10;
constexpr double TOAST_SECONDS = 2;
constexpr engine::Color INK = engine::Color::Bytes(0x2B, 0x2D, 0x42);
constexpr engine::Color CREAM = engine::Color::Bytes(0xFF, 0xF7, 0xE8);
constexpr engine::Color GOLD = engine::Color::Bytes(0xFF, 0xC9, 0x3C);
constexpr engine::Color NAVY = engine::Color::Bytes(0x3A, 0x3F, 0x78);

}  // namespace

NativeOverlay& NativeOverlay::Create() {
    engine::World& world = engine::World::Current();
    engine::Canvas& canvas = engine::UI::CreateCanvas(world, "NativeLayer", 720, ORDER);
    world.DontDestroyOnLoad(canvas.gameObject());
    auto& overlay = canvas.gameObject().AddComponent<NativeOverlay>();
    overlay.Build();
    return overlay;
}

void NativeOverlay::Build() {
    engine::GameObject& root = gameObject();
    engine::Image& dim = engine::UI::CreatePanel(root, "Leaderboard", {0, 0, 0, 0.6f}, true);
    board_ = &dim.gameObject();
    engine::GameObject& frame = engine::UI::CreateImage(dim.gameObject(), "Frame", nullptr,
                                                        {{0.5f, 0.5f}, {0, 0}, {620, 880}}, NAVY)
                                    .gameObject();
    engine::GameObject& box =
        engine::UI::CreateImage(frame, "Window", nullptr, {{0.5f, 0.5f}, {0, 0}, {600, 860}}, CREAM)
            .gameObject();
    title_ = &engine::UI::CreateText(box, "Title", "", 48, {{0.5f, 1}, {0, -60}, {560, 70}}, INK);
    // Rank, score and date in columns of their own, so the rows line up.
    const struct {
        float x, width;
        engine::TextAnchor align;
    } columns[] = {{-220, 80, engine::TextAnchor::MiddleLeft},
                   {-10, 200, engine::TextAnchor::MiddleRight},
                   {170, 220, engine::TextAnchor::MiddleRight}};
    // Cells are stored row by row, three to a row, so column c of row i is rows_[3 * i + c];
    // ShowLeaderboard relies on this order. Rows lie 58 apart: row 0 at -150, row 9 at -672.
    for (int i = 0; i < ROWS; ++i)
        for (const auto& c : columns) {
            engine::Text& cell = engine::UI::CreateText(
                box, "Cell", "", 34,
                {{0.5f, 1}, {c.x, -150.0f - 58.0f * static_cast<float>(i)}, {c.width, 54}}, INK);
            cell.alignment = c.align;
            rows_.push_back(&cell);
        }
    engine::Button& close = engine::UI::CreateButton(box, "Close", "CloseLeaderboard", nullptr,
                                                     {{0.5f, 0}, {0, 50}, {260, 80}}, "Close", 38);
    close.gameObject().GetComponent<engine::Image>()->color = GOLD;
    // The listener holds a Ref instead of a bare this and checks it at each click, so a click does
    // nothing once the overlay is gone.
    engine::Ref<NativeOverlay> self(this);
    close.onClick.AddListener([self] {
        if (auto* o = self.Get()) o->HideLeaderboard();
    });
    board_->SetActive(false);

    engine::Image& toast =
        engine::UI::CreateImage(root, "Toast", nullptr, {{0.5f, 0}, {0, 240}, {620, 90}},
                                engine::Color{0.1f, 0.1f, 0.14f, 0.9f});
    // Touches pass through the toast to whatever lies below it.
    toast.raycastTarget = false;
    toast_ = &toast.gameObject();
    toastText_ = &engine::UI::CreateText(toast.gameObject(), "Text", "", 32,
                                         {{0.5f, 0.5f}, {0, 0}, {600, 80}});
    toastText_->shrinkToFit = true;
    toast_->SetActive(false);
}

void NativeOverlay::ShowLeaderboard(const std::string& title, const std::vector<Entry>& entries) {
    title_->text = title;
    // All ten rows are rewritten at each opening, so nothing of an earlier, longer list stays
    // behind. With two entries, rows 0 and 1 read "1." and "2." and the others are blank; entries
    // after the tenth are not shown.
    for (int i = 0; i < ROWS; ++i) {
        bool filled = i < static_cast<int>(entries.size());
        std::string cells[] = {filled ? std::to_string(i + 1) + "." : "",
                               filled ? std::to_string(entries[i].score) : "",
                               filled ? entries[i].date : ""};
        // The message for an empty board goes into the score column of the first row.
        if (i == 0 && !filled) cells[1] = "No scores yet";
        for (int c = 0; c < 3; ++c)
            if (engine::Text* cell = rows_[3 * i + c].Get()) cell->text = cells[c];
    }
    board_->SetActive(true);
}

void NativeOverlay::HideLeaderboard() {
    if (auto* b = board_.Get()) b->SetActive(false);
}

bool NativeOverlay::leaderboardShown() const {
    auto* b = board_.Get();
    return b && b->activeSelf();
}

void NativeOverlay::Toast(const std::string& text) {
    toastText_->text = text;
    toast_->SetActive(true);
    // A further toast replaces the text and starts the time again: one shown at 10 s and another
    // at 11.5 s keep the toast up until 13.5 s.
    toastUntil_ = engine::Time::UnscaledTime() + TOAST_SECONDS;
}

std::string NativeOverlay::toast() const {
    auto* t = toast_.Get();
    // The text stays in the label after the toast is hidden, so the active flag decides whether it
    // counts.
    return t && t->activeSelf() ? toastText_->text : std::string();
}

void NativeOverlay::Update() {
    auto* t = toast_.Get();
    if (t && t->activeSelf() && engine::Time::UnscaledTime() >= toastUntil_) t->SetActive(false);
}

void NativeOverlay::DumpState(nlohmann::json& out) const {
    engine::DumpFields(out, *this, VX_FIELDS(NativeOverlay, leaderboardShown, toast));
}

}  // namespace sdk::native
