/*
 * Lays out elements on the fixture's 800 x 600 screen and compares where their corners land with
 * boxes worked out in pixels. Corners come from worldCorners, screenBox folds the four into one
 * box, and expectBox compares it edge by edge. The tables cover anchors, pivots, scale and
 * rotation, then the canvas scale under different screen sizes. Layout and scale are read straight
 * after a change, with no frame run in between, so they must follow the current fields.
 */
#include <cmath>

#include "ui_fixture.h"

namespace rr::ui::test {
namespace {

struct Box {
    float x0, y0, x1, y1;
};

// Seeding the box with the first corner and widening it over the four gives an upright box
// whatever the order or turn of the corners. A 100 x 50 element turned a quarter thus measures 50
// wide and 100 high.
Box screenBox(const RectTransform& r) {
    Vec2 c[4];
    r.worldCorners(c);
    Box b{c[0].x, c[0].y, c[0].x, c[0].y};
    for (auto& p : c) {
        b.x0 = std::min(b.x0, p.x), b.y0 = std::min(b.y0, p.y);
        b.x1 = std::max(b.x1, p.x), b.y1 = std::max(b.y1, p.y);
    }
    return b;
}

void expectBox(const Box& got, const Box& want) {
    EXPECT_NEAR(got.x0, want.x0, 1e-3);
    EXPECT_NEAR(got.y0, want.y0, 1e-3);
    EXPECT_NEAR(got.x1, want.x1, 1e-3);
    EXPECT_NEAR(got.y1, want.y1, 1e-3);
}

// size is a sizeDelta, added to the span between the anchors: with anchors 0 to 1 across the
// 400-wide panel, -20 gives 380, the 210 to 590 of the margins row. Where the anchors coincide it
// is the plain size.
struct LayoutCase {
    const char* name;
    Vec2 anchorMin, anchorMax, pivot, pos, size;
    float parentScale, ownScale, rotationZ;
    Box want;  // screen pixels
};

using Layout = UiFixture;

// The parent panel is 400 x 300 at the canvas centre: [200, 600] x [150, 450] on the 800 x 600 screen.
TEST_F(Layout, RectTransformsPlaceByAnchorsPivotsAndNestedScales) {
    // Scales multiply down the hierarchy, each about its own pivot. In the row with both halved
    // the panel shrinks to [300, 500] x [225, 375], and the child, pinned to its top right corner,
    // is 100 x 0.5 x 0.5 = 25 pixels wide, so it starts at 475.
    const LayoutCase cases[] = {
        {"centred", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 50}, 1, 1, 0, {350, 275, 450, 325}},
        {"bottom left corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, 1, 1, 0, {210, 170, 310, 220}},
        {"top right corner", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {50, 50}, 1, 1, 0, {540, 390, 590, 440}},
        {"stretched with margins", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-20, -20}, 1, 1, 0, {210, 160, 590, 440}},
        {"top bar", {0, 1}, {1, 1}, {.5f, 1}, {0, 0}, {0, 40}, 1, 1, 0, {200, 410, 600, 450}},
        {"stretch offset by pivot", {0, 0}, {1, 0}, {0, 0}, {0, 10}, {0, 30}, 1, 1, 0, {200, 160, 600, 190}},
        {"pivot at a corner", {.5f, .5f}, {.5f, .5f}, {0, 0}, {0, 0}, {100, 50}, 1, 1, 0, {400, 300, 500, 350}},
        {"parent scaled twice", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {50, 0}, {100, 50}, 2, 1, 0, {400, 250, 600, 350}},
        {"own half scale about its pivot", {0, 0}, {0, 0}, {0, 0}, {0, 0}, {100, 100}, 1, .5f, 0, {200, 150, 250, 200}},
        {"both scaled", {1, 1}, {1, 1}, {1, 1}, {0, 0}, {100, 100}, .5f, .5f, 0, {475, 350, 500, 375}},
        {"quarter turn", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 50}, 1, 1, 90, {375, 250, 425, 350}},
    };
    auto& panel = element("Panel", nullptr, {0, 0}, {400, 300});
    auto& child = element("Child", &panel.gameObject(), {}, {});
    // One panel and one child serve the whole table, so a row has to write each field it depends
    // on; a scale or turn left over would shift the next box.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        panel.transform().setLocalScale({c.parentScale, c.parentScale, 1});
        child.anchorMin = c.anchorMin;
        child.anchorMax = c.anchorMax;
        child.pivot = c.pivot;
        child.anchoredPosition = c.pos;
        child.sizeDelta = c.size;
        child.transform().setLocalScale({c.ownScale, c.ownScale, 1});
        child.transform().setLocalEulerAngles({0, 0, c.rotationZ});
        expectBox(screenBox(child), c.want);
    }
}

TEST_F(Layout, CornersRunCounterClockwiseFromBottomLeftAndTurnWithPositiveZ) {
    auto& r = element("Bar", nullptr, {0, 0}, {100, 50});
    Vec2 c[4];
    r.worldCorners(c);
    // The array order is bottom left, top left, top right, bottom right.
    EXPECT_EQ(c[0], Vec2(350, 275));
    EXPECT_EQ(c[1], Vec2(350, 325));
    EXPECT_EQ(c[2], Vec2(450, 325));
    EXPECT_EQ(c[3], Vec2(450, 275));
    // A positive turn about z is counter-clockwise on screen: the bottom-left corner swings to the bottom right.
    r.transform().setLocalEulerAngles({0, 0, 90});
    r.worldCorners(c);
    // The corner's offset from the centre, (-50, -25), turns into (25, -50), hence (400 + 25, 300
    // - 50).
    EXPECT_NEAR(c[0].x, 425, 1e-3);
    EXPECT_NEAR(c[0].y, 250, 1e-3);
}

struct ScalerCase {
    const char* name;
    ScaleMode mode;
    float constant;
    Vec2 reference;
    float match;
    int w, h;
    float want;
    ScreenMatchMode screen = ScreenMatchMode::MatchWidthOrHeight;
};

TEST_F(Layout, CanvasScalerMatchesWidthHeightOrABlend) {
    // Between width and height the blend is geometric: 1600 / 800 = 2 and 600 / 600 = 1 at match
    // 0.5 give the square root of 2, where a plain mean would give 1.5. Expand takes the smaller
    // ratio: 800 / 1280 = 0.625 against 600 / 720 = 0.833.
    const ScalerCase cases[] = {
        {"constant", ScaleMode::ConstantPixelSize, 2, {}, 0, 800, 600, 2},
        {"reference, width", ScaleMode::ScaleWithScreenSize, 1, {1280, 720}, 0, 2560, 1000, 2},
        {"reference, height", ScaleMode::ScaleWithScreenSize, 1, {1280, 720}, 1, 2560, 1080, 1.5f},
        {"reference, halfway on a log scale", ScaleMode::ScaleWithScreenSize, 1, {800, 600}, .5f, 1600, 600,
         std::sqrt(2.f)},
        {"screen equal to reference", ScaleMode::ScaleWithScreenSize, 1, {1280, 720}, .5f, 1280, 720, 1},
        // Expanded, the reference stays whole on the screen whatever its shape, and the blend is unused.
        {"expanded, squarer screen", ScaleMode::ScaleWithScreenSize, 1, {1280, 720}, .5f, 800, 600, .625f,
         ScreenMatchMode::Expand},
        {"expanded, wider screen", ScaleMode::ScaleWithScreenSize, 1, {1280, 720}, 0, 2560, 1000, 1000 / 720.f,
         ScreenMatchMode::Expand},
        {"expanded, same shape", ScaleMode::ScaleWithScreenSize, 1, {1280, 720}, 1, 1920, 1080, 1.5f,
         ScreenMatchMode::Expand},
    };
    auto& scaler = canvasObject->addComponent<CanvasScaler>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scaler.uiScaleMode = c.mode;
        scaler.scaleFactor = c.constant;
        scaler.referenceResolution = c.reference;
        scaler.matchWidthOrHeight = c.match;
        scaler.screenMatchMode = c.screen;
        rt.device().screenWidth = c.w;
        rt.device().screenHeight = c.h;
        EXPECT_NEAR(canvas->scaleFactor(), c.want, 1e-4);
    }
}

TEST_F(Layout, ElementsAnchoredToTheCanvasFollowTheScaledScreen) {
    auto& scaler = canvasObject->addComponent<CanvasScaler>();
    scaler.uiScaleMode = ScaleMode::ScaleWithScreenSize;
    scaler.referenceResolution = {1280, 720};
    rt.device().screenWidth = 640;
    rt.device().screenHeight = 360;
    // 100 units in from the top right corner of a 1280 x 720 canvas drawn at half size.
    auto& r = element("Coins", nullptr, {-100, -100}, {200, 100}, {1, 1}, {1, 1});
    // The centre sits 100 units, 50 pixels at half scale, in from (640, 360), at (590, 310), and
    // the size halves to 100 x 50.
    expectBox(screenBox(r), {540, 285, 640, 335});
    rt.device().screenWidth = 1280;
    rt.device().screenHeight = 720;
    expectBox(screenBox(r), {1080, 570, 1280, 670});
}

TEST_F(Layout, ReparentingKeepsTheElementOnScreenWhenAsked) {
    auto& lock = element("Lock", nullptr, {200, -100}, {50, 50});
    lock.transform().setLocalScale({2, 2, 1});
    auto& b = element("UnlockButton", nullptr, {-150, 120}, {80, 40});
    Box before = screenBox(b);
    // The true asks for the box on screen to be kept, though the new parent is scaled by 2 and
    // sits elsewhere, so the element's own local values have to change.
    b.setParent(&lock.transform(), true);
    expectBox(screenBox(b), before);
    // Tweening its anchored position to zero would now bring it onto the lock's centre.
    b.anchoredPosition = {};
    Box onLock = screenBox(b);
    EXPECT_NEAR((onLock.x0 + onLock.x1) / 2, 600, 1e-3);
    EXPECT_NEAR((onLock.y0 + onLock.y1) / 2, 200, 1e-3);
}

}  // namespace
}  // namespace rr::ui::test
