#pragma once
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/UI.h"

namespace engine {
class Text;
}
class DialogManager;

/// The other-games row of the game-over panel: a hidden, horizontally scrolled strip and the
/// container that receives the game buttons.
struct OtherAppsRow {
    engine::Ref<engine::GameObject> ScrowviewOtherApp;
    engine::Ref<engine::GameObject> GeneratorOtherApp;
};

/// The row's width in canvas units: four whole buttons side by side, so at rest none is cut at
/// the strip's edge (a fifth and more scroll in).
constexpr float OTHER_APPS_ROW_WIDTH = 500;

/// Builds the row in `parent` at `placement` (hidden until a list arrives); its width is
/// OTHER_APPS_ROW_WIDTH.
OtherAppsRow BuildOtherAppsRow(engine::GameObject& parent, engine::Placement placement);

/// The template of one other-game button: the game's picture (a placeholder until the cache
/// hands over the real one), its whole name under it (shrunk to the button's width when long),
/// and a ButtonGameOtherApp bound to the press.
engine::Template MakeOtherAppButton();

/// The server dialogs on `canvas`: an object carrying a DialogManager whose first child is the
/// promotion dialog (its first child the picture, pressed to open the link, with a close
/// button) and whose second is the update dialog (message, update and later buttons). Both
/// start hidden. Returns the manager, with its references set.
DialogManager& BuildServerDialogs(engine::GameObject& canvas, float canvasWidth);
