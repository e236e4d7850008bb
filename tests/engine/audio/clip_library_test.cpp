/*
 * Checks lookup by name in the clip library: a clip is held under its own name, a later one takes
 * over that name, and a miss gives an empty pointer.
 */
#include "engine/audio/clip_library.h"

#include <gtest/gtest.h>

namespace rr {
namespace {

ClipPtr clipNamed(const char* name, size_t frames) {
    auto c = std::make_shared<AudioClip>();
    c->name = name;
    c->samples.assign(frames, 0.5f);
    return c;
}

TEST(ClipLibrary, FindsClipsByNameAndALaterOneReplacesItsNamesake) {
    Runtime rt;
    auto& lib = rt.service<ClipLibrary>();
    EXPECT_FALSE(lib.has("click"));  // the engine brings no sounds of its own
    // Same name but separate objects, so comparing pointers tells which of the two is held.
    ClipPtr first = clipNamed("beep", 10), second = clipNamed("beep", 20);
    lib.add(first);
    EXPECT_EQ(lib.get("beep"), first);
    lib.add(second);
    EXPECT_EQ(lib.get("beep"), second);
}

TEST(ClipLibrary, MissingNameIsReportedOnce) {
    Runtime rt;
    auto& lib = rt.service<ClipLibrary>();
    EXPECT_FALSE(lib.get("nope"));
    EXPECT_FALSE(lib.get("nope"));
    EXPECT_EQ(rt.log().count("no clip named \"nope\""), 1u);
}

}  // namespace
}  // namespace rr
