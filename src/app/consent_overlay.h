#pragma once
// The simulated consent SDK's form in the window: a card over the frozen game with the two answers
// the form gives, drawn in the overlay layer like the test ads. Sizes in pixels of a `w` by `h` screen.
#include "engine/ui/draw_list.h"

namespace rr::app {

void drawConsentForm(int w, int h, ui::DrawList& out);
/// The answers' rectangles (origin bottom left).
ui::ScreenRect consentAcceptRect(int w, int h);
ui::ScreenRect consentCloseRect(int w, int h);

}  // namespace rr::app
