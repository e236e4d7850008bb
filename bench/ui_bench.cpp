/*
 * Times the interface system on a generated menu of 200 elements. Menu builds the object tree once
 * per benchmark, outside the timed loop, and nothing changes it afterwards. One benchmark then
 * asks repeatedly what lies under a fixed point, the other asks for the draw list, and neither
 * runs a runtime frame.
 */
#include <benchmark/benchmark.h>

#include "engine/core/runtime.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_system.h"

namespace {

using namespace rr;
using namespace rr::ui;

// A menu-like canvas of 200 elements: 20 panels, each with a backdrop and 9 buttons with labels
// (a panel is 1 element, its buttons 9 more, half of them carrying a text child counted too).
struct Menu {
    Runtime rt;
    Menu() {
        rt.device().screenWidth = 1280;
        rt.device().screenHeight = 720;
        GameObject& root = rt.createObject("Canvas");
        root.addComponent<Canvas>();
        auto& scaler = root.addComponent<CanvasScaler>();
        scaler.uiScaleMode = ScaleMode::ScaleWithScreenSize;
        scaler.referenceResolution = {1920, 1080};
        // Width and height both scale by 2/3 here (1280/1920 and 720/1080), so the weight between
        // them does not alter the result.
        scaler.matchWidthOrHeight = 0.5f;
        int made = 0;
        // A full panel adds 15 elements: itself, 9 buttons and 5 labels. Thirteen make 195, and
        // the fourteenth stops after its third button, at exactly 200.
        for (int p = 0; made < 200; ++p) {
            GameObject& panel = rt.createObject("Panel", &root.transform());
            auto& pr = panel.addComponent<RectTransform>();
            // Panels fill a grid of 5 columns and 4 rows: panel 7 is column 2, row 1, spanning 0.4
            // to 0.6 across and 0.25 to 0.5 up.
            pr.anchorMin = {float(p % 5) / 5, float(p / 5) / 4};
            pr.anchorMax = {float(p % 5 + 1) / 5, float(p / 5 + 1) / 4};
            pr.sizeDelta = {-10, -10};
            panel.addComponent<Image>();
            ++made;
            for (int b = 0; b < 9 && made < 200; ++b) {
                GameObject& btn = rt.createObject("Button", &panel.transform());
                auto& br = btn.addComponent<RectTransform>();
                // Both anchors meet at the centre of a cell in a 3 by 3 grid, so sizeDelta is the
                // button's full size; button 4 sits at 0.5, 0.5.
                br.anchorMin = br.anchorMax = {float(b % 3) / 3 + 1.f / 6, float(b / 3) / 3 + 1.f / 6};
                br.sizeDelta = {80, 40};
                btn.addComponent<Image>();
                btn.addComponent<Button>();
                ++made;
                if (b % 2 == 0 && made < 200) {
                    GameObject& label = rt.createObject("Label", &btn.transform());
                    label.addComponent<RectTransform>().stretch();
                    auto& t = label.addComponent<Text>();
                    t.text = "Play";
                    // Keeps the label from taking the hit meant for the button beneath it.
                    t.raycastTarget = false;
                    ++made;
                }
            }
        }
    }
};

void BM_UiLayoutAndHitTest200(benchmark::State& state) {
    Menu m;
    UiSystem& ui = m.rt.service<UiSystem>();
    // A point on the first panel's backdrop between buttons: the search passes every later element.
    Vec2 point{5, 5};
    for (auto _ : state) {
        GameObject* hit = ui.raycast(point);  // lays out every canvas, then hit-tests
        benchmark::DoNotOptimize(hit);
    }
    state.counters["elements"] = double(ui.elementCount());
}
BENCHMARK(BM_UiLayoutAndHitTest200)->Unit(benchmark::kMicrosecond);

void BM_UiDrawList200(benchmark::State& state) {
    Menu m;
    UiSystem& ui = m.rt.service<UiSystem>();
    for (auto _ : state) benchmark::DoNotOptimize(ui.drawList().size());
}
BENCHMARK(BM_UiDrawList200)->Unit(benchmark::kMicrosecond);

}  // namespace
