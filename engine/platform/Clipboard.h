#pragma once
#include <string>

namespace engine {

/// The system clipboard: the desktop's while a window is open, else one kept for the run
/// (headless runs and tests read it back). Main thread only.
class Clipboard {
  public:
    /// Puts `text` on the clipboard; false when the desktop refused it (logged).
    static bool Set(const std::string& text);
    /// The clipboard's text (empty when none).
    static std::string Get();
};

}  // namespace engine
