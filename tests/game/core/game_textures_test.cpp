#include "game/core/game_textures.h"

#include <gtest/gtest.h>

#include "engine/render/texture.h"

namespace rr::game {
namespace {

TEST(GameTextures, EveryImageIsFilledAndRepeatableAndShapesAreSprites) {
    registerGameTextures();
    registerGameTextures();  // a second start-up in the same process changes nothing
    const ImageRegistry& images = proceduralImages();
    struct Case {
        const char* name;
        bool sprite;
    };
    // Shapes with clear edges are clamped; surfaces tile across a mesh.
    const Case cases[] = {{"checker", false}, {"grid", false},    {"stripes", false}, {"asphalt", false},
                          {"dirt", false},    {"wood", false},    {"gradient", false}, {"particle", true},
                          {"flame", true},    {"blob", true},     {"circle", true},    {"coin", true},
                          {"rounded", true},  {"gloss", true},
                          // the world's
                          {"clouds", false},  {"grass", false},   {"track", false},    {"sand", false},
                          {"rock", false},    {"concrete", false}, {"barrier", false}, {"crowd", false},
                          {"hills", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto img = images.make(c.name);
        ASSERT_TRUE(img);
        ASSERT_GT(img->width, 0);
        EXPECT_EQ(img->rgba.size(), size_t(img->width) * size_t(img->height) * 4);
        EXPECT_EQ(images.isSprite(c.name), c.sprite);
        EXPECT_EQ(images.make(c.name)->rgba, img->rgba);
    }
    EXPECT_EQ(images.names().size(), std::size(cases) + 1);  // and the engine's "white"
}

}  // namespace
}  // namespace rr::game
