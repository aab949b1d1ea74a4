#pragma once
#include <span>
#include <string_view>

/// What a control of the screens does when clicked: its operation's name, as the control and a
/// script's `tap` step carry it, and the public method it calls on the loaded scene's object of
/// that class (looked up at click time; nothing happens while there is none).
struct ScreenOperation {
    std::string_view name;
    void (*call)();
};

/// The operations of each class the screens bind, one table per class. Each name appears once
/// over all of them.
namespace ScreenOperations {

/// GameManager's: the session's buttons.
std::span<const ScreenOperation> Session();
/// SettingsPanel's: showing and hiding the volume panel.
std::span<const ScreenOperation> Settings();
/// DialogManager's: the server dialogs.
std::span<const ScreenOperation> Dialogs();

/// The operation named `name` in any of the tables, or nullptr.
const ScreenOperation* Find(std::string_view name);

}  // namespace ScreenOperations
