/*
 * Keeps a canvas for each banner's backdrop alive across scene loads and makes the backdrops
 * appear and vanish with the banners. Each canvas publishes itself on awake and takes the screen's
 * pixel size as its reference resolution on start. A background sizes itself once, then polls the
 * ads manager's position index on every update, so nothing has to notify it.
 */
#include "game/ads/banner_canvas.h"

#include "engine/core/runtime.h"
#include "engine/ui/rect_transform.h"
#include "game/ads/ads_manager.h"
#include "game/core/show.h"

namespace rr::game {

namespace {
/// One canvas unit is one screen pixel, as the banners are placed by the networks.
void fitToScreen(Runtime& rt, const Ref<ui::CanvasScaler>& scaler) {
    if (scaler) scaler->referenceResolution = {float(rt.device().screenWidth), float(rt.device().screenHeight)};
}
}  // namespace

RR_DESCRIBE(LargeBannerCanvas, Component) {
    d.ref("CanvasScalar", &LargeBannerCanvas::CanvasScalar).ref("LargeBannerBG", &LargeBannerCanvas::LargeBannerBG);
}

void LargeBannerCanvas::awake() {
    instance.set(this);
    runtime().scenes().dontDestroyOnLoad(gameObject());
}
void LargeBannerCanvas::start() { fitToScreen(runtime(), CanvasScalar); }
void LargeBannerCanvas::onDestroy() { instance.clearIf(this); }

RR_DESCRIBE(SmallBannerCanvas, Component) {
    d.ref("CanvasScalar", &SmallBannerCanvas::CanvasScalar).ref("SmallBannerBG", &SmallBannerCanvas::SmallBannerBG);
}

void SmallBannerCanvas::awake() {
    instance.set(this);
    runtime().scenes().dontDestroyOnLoad(gameObject());
}
void SmallBannerCanvas::start() { fitToScreen(runtime(), CanvasScalar); }
void SmallBannerCanvas::onDestroy() { instance.clearIf(this); }

RR_DESCRIBE(AdaptiveBannerBG, Component) {
    d.ref("RectBG", &AdaptiveBannerBG::RectBG)
        .prop("BannerSize", [](const AdaptiveBannerBG& b) { return Vec3{b.BannerSize.x, b.BannerSize.y, 0}; },
              [](AdaptiveBannerBG& b, const Vec3& v) { b.BannerSize = {v.x, v.y}; })
        .field("small", &AdaptiveBannerBG::small);
}

void AdaptiveBannerBG::start() {
    if (!RectBG) return;
    // A point is one pixel at 160 dpi. At 320 dpi the factor is 2, so a 320 by 50 banner gets a
    // 640 by 100 background.
    const float pixelsPerPoint = runtime().device().dpi / 160;
    if (auto* rect = RectBG->gameObject().getComponent<ui::RectTransform>())
        rect->sizeDelta = {BannerSize.x * pixelsPerPoint, BannerSize.y * pixelsPerPoint};
}

void AdaptiveBannerBG::update() {
    // Without a published manager the background is hidden, just as it is while its banner's index
    // is 0.
    const AdsManager* ads = AdsManager::instance.get();
    show(RectBG, ads && (small ? ads->smallBannerAt : ads->largeBannerAt) != 0);
}

}  // namespace rr::game
