#include "game/core/game_textures.h"

#include <array>
#include <cstdint>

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
    const Case cases[] = {
        {"checker", false},       {"grid", false},      {"stripes", false},         {"asphalt", false},
        {"dirt", false},          {"wood", false},      {"gradient", false},        {"particle", true},
        {"flame", true},          {"blob", true},       {"circle", true},           {"coin", true},
        {"rounded", true},        {"gloss", true},      {"icon_star", true},        {"icon_flip", true},
        {"icon_lock", true},      {"icon_pause", true}, {"icon_arrow_right", true}, {"icon_arrow_left", true},
        {"icon_arrow_down", true}, {"level_lock", true},
        // the world's
        {"clouds", false},        {"grass", false},     {"track", false},           {"sand", false},
        {"rock", false},          {"concrete", false},  {"barrier", false},         {"crowd", false},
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

// The interface's icons are white shapes on clear ground, so an image's colour tints them; the arrows
// point where their names say.
TEST(GameTextures, IconsAreWhiteShapesOnClearGround) {
    registerGameTextures();
    auto alpha = [](const Image& img, float u, float v) {
        return img
            .rgba[(size_t(v * float(img.height - 1)) * size_t(img.width) + size_t(u * float(img.width - 1))) *
                      4 +
                  3];
    };
    for (const char* name : {"icon_star", "icon_flip", "icon_lock", "icon_pause", "icon_arrow_right",
                             "icon_arrow_left", "icon_arrow_down"}) {
        SCOPED_TRACE(name);
        Image img = *proceduralImages().make(name);
        size_t solid = 0, tinted = 0;
        for (size_t i = 0; i < img.rgba.size(); i += 4) {
            solid += img.rgba[i + 3] > 250;
            tinted += img.rgba[i] != 255 || img.rgba[i + 1] != 255 || img.rgba[i + 2] != 255;
        }
        EXPECT_EQ(tinted, 0u);
        for (auto [u, v] : {std::pair{0.f, 0.f}, {1.f, 0.f}, {0.f, 1.f}, {1.f, 1.f}})
            EXPECT_EQ(alpha(img, u, v), 0);
        EXPECT_GT(solid, img.rgba.size() / 4 / 8) << "a shape a player can see";
    }
    // Each arrow's head is at the side it points to: just off the middle, the head is wider than the shaft.
    Image right = *proceduralImages().make("icon_arrow_right"),
          left = *proceduralImages().make("icon_arrow_left");
    Image down = *proceduralImages().make("icon_arrow_down");
    EXPECT_GT(alpha(right, 0.6f, 0.35f), 200);
    EXPECT_EQ(alpha(right, 0.4f, 0.35f), 0);
    EXPECT_GT(alpha(left, 0.4f, 0.35f), 200);
    EXPECT_GT(alpha(down, 0.35f, 0.4f), 200);  // rows run from the bottom up
    EXPECT_EQ(alpha(down, 0.35f, 0.6f), 0);
}

// A locked level's cover dims the whole button and puts a padlock in its top right corner, so the
// lock reads by its shape and not only by the button's colour.
TEST(GameTextures, TheLevelLockIsAShadeWithAPadlockInItsCorner) {
    registerGameTextures();
    Image img = *proceduralImages().make("level_lock");
    auto texel = [&](float u, float v) {
        const size_t row = size_t(v * float(img.height - 1)), column = size_t(u * float(img.width - 1));
        const size_t i = (row * size_t(img.width) + column) * 4;
        return std::array<uint8_t, 4>{img.rgba[i], img.rgba[i + 1], img.rgba[i + 2], img.rgba[i + 3]};
    };
    const auto shade = texel(0.5f, 0.5f);
    EXPECT_GT(shade[3], 100);
    EXPECT_LT(shade[3], 200);
    EXPECT_LT(shade[0], 20);
    for (auto [u, v] : {std::pair{0.1f, 0.1f}, {0.9f, 0.1f}, {0.1f, 0.9f}}) EXPECT_EQ(texel(u, v), shade);
    // The padlock's body beside its keyhole, bright and solid, where the furthest open level wears its
    // highlight dot.
    const auto padlock = texel(0.92f, 0.81f);
    EXPECT_EQ(padlock[3], 255);
    EXPECT_GT(padlock[0], 200);
}

}  // namespace
}  // namespace rr::game
