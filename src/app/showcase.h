#pragma once
// The renderer's showcase: a small course with ramps, crates, a bike of primitives, flames, fog and
// sky, circled by the camera, with a canvas and a banner placeholder over it.
#include "engine/core/runtime.h"

namespace rr::app {

/// Builds the showcase at the scene root; `grey` gives it the grey course's look: fog, a solid grey clear
/// and the greyscale pass.
void buildShowcase(Runtime& rt, bool grey);

}  // namespace rr::app
