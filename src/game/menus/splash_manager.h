#pragma once
#include "engine/core/object.h"
#include "engine/core/statics.h"

namespace rr::game {

/// Holds the splash screen for `LoadTime` seconds and then opens the main menu.
class SplashManager : public Component {
    RR_COMPONENT(SplashManager)
public:
    static inline Published<SplashManager> instance;
    /// Seconds of scaled time the splash stays up; a scene value.
    float LoadTime = 3;

protected:
    void awake() override;
    void start() override;
    void onDestroy() override;

private:
    Routine openMenu();
};

}  // namespace rr::game
