/*
 * Checks image fill, rich text, sliders, scroll views, the draw list and the UI tweens. Some
 * values are set directly, some by field name, tween or touch, and their limits have to hold on
 * each of these paths. Tweens and the link between list and scroll bar move on when the host runs
 * frames, so those tests step time first, whereas setters and the draw list are read back at once.
 */
#include <cmath>
#include <limits>

#include "engine/ui/ui_tween.h"
#include "ui_fixture.h"

namespace rr::ui::test {
namespace {

using Widgets = UiFixture;

TEST_F(Widgets, FillAmountsClampWhetherSetTweenedOrWrittenByName) {
    Image& img = image("Bar", nullptr, {}, {100, 10});
    // NaN compares false with everything, so a clamp built on plain comparisons may let it
    // through; it has to come out as 0, an empty bar.
    const std::pair<float, float> cases[] = {
        {-0.5f, 0}, {0, 0}, {0.3f, 0.3f}, {1, 1}, {1.7f, 1}, {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (auto [in, want] : cases) {
        img.setFillAmount(in);
        EXPECT_EQ(img.fillAmount(), want) << in;
    }
    const FieldDesc* f = img.classDesc().field("fillAmount");
    ASSERT_NE(f, nullptr);
    f->set(img, Value(2.5f));
    EXPECT_EQ(rt.readField(img.gameObject(), "fillAmount"), std::optional<Value>(1.f));

    // OutBack overshoots its end value; the bar must stop at full.
    img.setFillAmount(0);
    doFillAmount(img, 1, 0.5f).setEase(Ease::OutBack);
    float highest = 0;
    for (int i = 0; i < 40; ++i) {
        host.frame();
        // The peak over 40 frames catches an overshoot on the way, which the final value alone
        // would hide; the tween itself ends after 30.
        highest = std::max(highest, img.fillAmount());
    }
    EXPECT_EQ(highest, 1.f);
    EXPECT_EQ(img.fillAmount(), 1.f);
}

// With reduced motion the UI's tweens land on their end state in the next frame and its shakes stay put.
TEST_F(Widgets, ReducedMotionEndsTweensAtOnceAndStillsShakes) {
    Image& img = image("Panel", nullptr, {}, {100, 10});
    RectTransform& r = *img.gameObject().getComponent<RectTransform>();
    rt.service<UiSystem>().reducedMotion = true;
    doFade(img, 0.25f, 2);
    doAnchorPos(r, {40, 0}, 2);
    host.frame();
    EXPECT_FLOAT_EQ(img.color.a, 0.25f);
    EXPECT_EQ(r.anchoredPosition, (Vec2{40, 0}));
    // Five frames lie well inside the shake's one second, so the panel is checked while it would
    // otherwise be moving.
    doShakeAnchorPos(r, 1, 30.f);
    for (int i = 0; i < 5; ++i) {
        host.frame();
        EXPECT_EQ(r.anchoredPosition, (Vec2{40, 0}));
    }
}

// Spans are half-open ranges over the text with its tags removed: in "abc", {1, 2} covers just the
// b.
struct TagCase {
    const char* source;
    const char* text;
    std::vector<RichSpan> spans;
};

// The tolerance is below 1/255, about 0.004, so colours one step apart in a hex channel still
// differ.
bool sameColor(Color a, Color b) {
    return std::fabs(a.r - b.r) < 1e-3f && std::fabs(a.g - b.g) < 1e-3f && std::fabs(a.b - b.b) < 1e-3f &&
           std::fabs(a.a - b.a) < 1e-3f;
}

TEST(RichText, ColourTagsResolveIntoSpans) {
    const Color red{1, 0, 0, 1}, clear{0, 0, 0, 0}, blue{0, 0, 1, 1};
    // A closing tag returns to the enclosing colour, so a, b and c become red, blue and red spans.
    // An unclosed tag runs to the end of the text, an empty one leaves no span, and unknown tags
    // or stray closings stay in the text. In eight-digit colours the last pair is alpha.
    const TagCase cases[] = {
        {"plain", "plain", {}},
        {"<color=#FF0000>ab</color>cd", "abcd", {{0, 2, red}}},
        {"He<Color=#00000000>llo</color>", "Hello", {{2, 5, clear}}},   // the typewriter's hidden tail
        {"<color=red>a<color=#0000ffff>b</color>c</color>", "abc", {{0, 1, red}, {1, 2, blue}, {2, 3, red}}},
        {"<color=\"#FF0000\">q</color>", "q", {{0, 1, red}}},
        {"<color=#FF0000>open", "open", {{0, 4, red}}},
        {"<color=#FF0000></color>x", "x", {}},
        {"<color=#GG0000>x</color>", "<color=#GG0000>x</color>", {}},  // not a colour: shown as written
        {"a</color>b", "a</color>b", {}},
        {"1 < 2 <b>", "1 < 2 <b>", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        RichText r = parseRichText(c.source);
        EXPECT_EQ(r.text, c.text);
        // Asserted, because the loop indexes both lists by the expected count.
        ASSERT_EQ(r.spans.size(), c.spans.size());
        for (size_t i = 0; i < c.spans.size(); ++i) {
            EXPECT_EQ(r.spans[i].begin, c.spans[i].begin);
            EXPECT_EQ(r.spans[i].end, c.spans[i].end);
            EXPECT_TRUE(sameColor(r.spans[i].color, c.spans[i].color)) << i;
        }
    }
}

TEST_F(Widgets, SlidersStepInWholeNumbersAndReportChanges) {
    auto& go = image("Music", nullptr, {0, 0}, {200, 20}).gameObject();  // [300, 500] across
    auto& s = go.addComponent<Slider>();
    s.minValue = 0;
    s.maxValue = 10;
    s.wholeNumbers = true;
    Binding b = Binding::to(*probe, "Level");
    // The value has to be passed at the call, as the binding is given no argument of its own; the
    // flag is set before push_back takes its copy.
    b.passValue = true;
    s.onValueChanged.push_back(b);

    // 3.6 becomes 4, and 25 is held to the maximum, 10. The silent setter changes the value to 2
    // without a call.
    s.setValue(3.6f);
    s.setValue(4.2f);  // rounds to the same step: no second report
    s.setValue(25);
    s.setValueWithoutNotify(2);
    EXPECT_EQ(s.value(), 2);
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"level 4", "level 10"}));

    probe->calls.clear();
    // (372 - 300) / 200 x 10 = 3.6, rounded to 4; the move to 470 gives 8.5, rounded to 9.
    rt.input().touchDown(0, {372, 300});  // 36 % along
    host.frame();
    rt.input().touchMove(0, {470, 300});
    host.frame();
    rt.input().touchUp(0, {470, 300});
    host.frame();
    EXPECT_EQ(s.value(), 9);
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"level 4", "level 9"}));

    s.interactable = false;
    rt.input().touchDown(0, {310, 300});
    host.frame();
    EXPECT_EQ(s.value(), 9);
}

class Scrolling : public UiFixture {
protected:
    void SetUp() override {
        auto& view = element("View", nullptr, {0, 0}, {200, 200});
        // 1000 tall, top edge on the view's top.
        content = &element("Content", &view.gameObject(), {0, 0}, {0, 1000}, {0, 1}, {1, 1}, {0.5f, 1});
        scroll = &view.gameObject().addComponent<ScrollRect>();
        scroll->content = *content;
        bar = &element("Bar", nullptr, {150, 0}, {20, 200}).gameObject().addComponent<Scrollbar>();
        // Bottom to top makes 1 the top of the bar, matching the vertical position, where 1 is the
        // top of the list.
        bar->direction = ScrollbarDirection::BottomToTop;
        scroll->verticalScrollbar = *bar;
    }
    RectTransform* content = nullptr;
    ScrollRect* scroll = nullptr;
    Scrollbar* bar = nullptr;
};

TEST_F(Scrolling, NormalizedPositionsMoveTheContent) {
    EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1);  // at the top
    EXPECT_FLOAT_EQ(scroll->horizontalNormalizedPosition(), 0);  // fits: nothing to scroll
    // 1000 of content in a 200-high view hides 800, and y is (1 - position) x 800: 0 gives 800,
    // and 0.25 gives 600.
    scroll->setNormalizedPosition({0, 0});
    EXPECT_FLOAT_EQ(content->anchoredPosition.y, 800);
    scroll->setVerticalNormalizedPosition(0.25f);
    EXPECT_FLOAT_EQ(content->anchoredPosition.y, 600);
    EXPECT_FLOAT_EQ(content->anchoredPosition.x, 0);
}

TEST_F(Scrolling, TweeningTheBarScrollsTheListAndScrollingMovesTheBar) {
    host.frame();
    EXPECT_FLOAT_EQ(bar->value(), 1);
    doValue(*bar, 0.45f, 1);
    host.seconds(1.1);
    EXPECT_FLOAT_EQ(bar->value(), 0.45f);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.45f, 1e-5);

    // The link runs both ways: with the tween over, moving the list takes the bar along in the
    // next frame.
    scroll->setVerticalNormalizedPosition(0.8f);
    host.frame();
    EXPECT_NEAR(bar->value(), 0.8f, 1e-5);
}

TEST_F(Widgets, DrawListPaintsCanvasesBySortOrderThenHierarchy) {
    auto& top = rt.createObject("Top");
    top.addComponent<Canvas>().sortOrder = 5;
    auto& ads = rt.createObject("Ads");
    // The overlay flag outranks sortOrder: with -10 this canvas still paints last.
    ads.addComponent<Canvas>().overlay = true;
    ads.getComponent<Canvas>()->sortOrder = -10;
    rt.createObject("Placeholder", &ads.transform()).addComponent<RectTransform>();
    rt.find("Placeholder")->addComponent<Image>().sprite = "ad";
    rt.createObject("Popup", &top.transform()).addComponent<RectTransform>();
    rt.find("Popup")->addComponent<Image>().sprite = "popup";
    auto& panel = image("Panel", nullptr, {}, {300, 300});
    panel.sprite = "panel";
    image("Inner", &panel.gameObject(), {}, {10, 10}).sprite = "inner";
    image("Sibling", nullptr, {}, {10, 10}).sprite = "sibling";
    image("Hidden", nullptr, {}, {10, 10}).gameObject().setActive(false);
    image("Off", nullptr, {}, {10, 10}).setEnabled(false);

    // Within a canvas a parent comes before its children and those before its next sibling;
    // inactive objects and disabled images are left out.
    std::vector<std::string> order;
    for (const DrawCmd& c : ui().drawList()) order.push_back(c.sprite);
    EXPECT_EQ(order, (std::vector<std::string>{"panel", "inner", "sibling", "popup", "ad"}));
    EXPECT_EQ(ui().drawList().back().layer, DrawLayer::Overlay);
}

TEST_F(Widgets, DrawnColoursCombineTintGroupAlphaAndTags) {
    auto& group = element("Group", nullptr, {}, {400, 400}).gameObject().addComponent<CanvasGroup>();
    group.alpha = 0.5f;
    Button& b = button("Buy", &group.gameObject(), {}, {100, 40});
    b.interactable = false;
    Text& t = element("Label", &group.gameObject(), {}, {100, 40}).gameObject().addComponent<Text>();
    t.text = "Buy <color=#FF0000>now</color>";
    t.color = {1, 1, 1, 0.8f};
    t.fontSize = 20;
    t.gameObject().addComponent<Shadow>();
    canvasObject->addComponent<CanvasScaler>().scaleFactor = 2;

    const DrawList& list = ui().drawList();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_TRUE(sameColor(list[0].color, {0.78f, 0.78f, 0.78f, 0.25f}));  // disabled tint, group half
    const DrawCmd& text = list[1];
    EXPECT_EQ(text.kind, DrawKind::Text);
    EXPECT_EQ(text.text, "Buy now");
    EXPECT_FLOAT_EQ(text.fontSize, 40);
    ASSERT_EQ(text.spans.size(), 1u);
    EXPECT_EQ(text.spans[0].begin, 4u);
    // The tag replaces the colour but not the fading: its alpha 1 x the text's 0.8 x the group's
    // 0.5 = 0.4.
    EXPECT_TRUE(sameColor(text.spans[0].color, {1, 0, 0, 0.4f}));
    EXPECT_TRUE(text.shadow);
    EXPECT_EQ(text.shadowOffset, Vec2(2, -2));

    // Scaled down to nothing (a pop-up label waiting to grow), the text is not drawn: a renderer
    // would still raster it at its smallest size.
    t.transform().setLocalScale({0, 0, 0});
    EXPECT_EQ(ui().drawList().size(), 1u);
    // Restored so that the empty list below is down to the group's alpha alone.
    t.transform().setLocalScale({1, 1, 1});

    group.alpha = 0;  // fully faded elements are not drawn
    EXPECT_TRUE(ui().drawList().empty());
}

TEST_F(Widgets, UiTweensMoveFadeAndShakeTheirTargets) {
    auto& r = element("Panel", nullptr, {0, -400}, {100, 100});
    Image& img = r.gameObject().addComponent<Image>();
    img.color.a = 0;
    auto& group = r.gameObject().addComponent<CanvasGroup>();
    doAnchorPos(r, {0, 0}, 0.5f).setEase(Ease::OutBack);
    doSizeDelta(r, {200, 50}, 0.5f);
    doFade(img, 1, 0.5f);
    doFade(group, 0.25f, 0.5f);
    host.seconds(0.6);
    EXPECT_EQ(r.anchoredPosition, Vec2(0, 0));
    EXPECT_EQ(r.sizeDelta, Vec2(200, 50));
    EXPECT_FLOAT_EQ(img.alpha(), 1);
    EXPECT_FLOAT_EQ(group.alpha, 0.25f);

    bool moved = false;
    // A strength of {0, 5} shakes along y alone, so x has to stay at 0 in each frame. moved
    // records that the panel did leave its place, and the check after the loop that it came back.
    doShakeAnchorPos(r, 0.5f, Vec2{0, 5}, 20);
    for (int i = 0; i < 40; ++i) {  // 0.5 s runs out in 30 frames
        host.frame();
        moved = moved || r.anchoredPosition != Vec2(0, 0);
        EXPECT_EQ(r.anchoredPosition.x, 0);
    }
    EXPECT_TRUE(moved);
    EXPECT_EQ(r.anchoredPosition, Vec2(0, 0));

    doAnchorPosX(r, 100, 1);
    rt.destroy(r.gameObject());
    host.seconds(1.1);  // the tween dies with its element
    EXPECT_EQ(rt.tweens().activeCount(), 0u);
}

}  // namespace
}  // namespace rr::ui::test
