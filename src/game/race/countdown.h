#pragma once
// The start countdown's animation events, and the five-second countdown label.
#include "engine/core/object.h"
#include "engine/core/statics.h"

namespace rr::ui {
class Text;
}

namespace rr::game {

/// Receives the events of the start countdown panel's animation.
class StartingCountdown : public Component {
    RR_COMPONENT(StartingCountdown)
public:
    static inline Published<StartingCountdown> instance;

    void Play3Sound();
    void Play2Sound();
    void Play1Sound();
    void PlayGoSound();
    void StartGame();

protected:
    void awake() override { instance.set(this); }
    void onDestroy() override { instance.clearIf(this); }
};

/// A label counting five seconds down to "0".
class TimeCounter : public Component {
    RR_COMPONENT(TimeCounter)
public:
    static inline Published<TimeCounter> instance;

    float timeLeft = 0;
    bool decreaseTimer = false;
    Ref<ui::Text> timerText;

    void StartTimer();

protected:
    void awake() override { instance.set(this); }
    void onEnable() override { StartTimer(); }
    void update() override;
    void onDestroy() override { instance.clearIf(this); }
};

}  // namespace rr::game
