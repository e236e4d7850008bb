#pragma once
// The desktop's clipboard, through SDL.
#include <string>

namespace rr::frontend {

/// Puts `text` on the system clipboard; false (and the reason in the log line SDL gives) when the desktop
/// refuses it.
bool setClipboardText(const std::string& text);
/// What the system clipboard holds as text; empty when it holds none.
std::string clipboardText();

}  // namespace rr::frontend
