/*
 * Drives the sounds and the start of a run's countdown, and a separate label that counts down from
 * five seconds. The first component has no timer: each beep, the go sound and the start of the run
 * happen when its operation is called, and the start is passed on to the level manager. The label
 * restarts each time it is enabled and then follows frame time.
 */
#include "game/race/countdown.h"

#include <cmath>
#include <string>

#include "engine/core/runtime.h"
#include "engine/ui/graphic.h"
#include "game/core/sound_manager.h"
#include "game/race/level_manager.h"

namespace rr::game {

RR_DESCRIBE(StartingCountdown, Component) {
    d.op("Play3Sound", &StartingCountdown::Play3Sound)
        .op("Play2Sound", &StartingCountdown::Play2Sound)
        .op("Play1Sound", &StartingCountdown::Play1Sound)
        .op("PlayGoSound", &StartingCountdown::PlayGoSound)
        .op("StartGame", &StartingCountdown::StartGame);
}

void StartingCountdown::Play3Sound() { playSound(SoundEffect::CountdownBeep); }
void StartingCountdown::Play2Sound() { playSound(SoundEffect::CountdownBeep); }
void StartingCountdown::Play1Sound() { playSound(SoundEffect::CountdownBeep); }
void StartingCountdown::PlayGoSound() { playSound(SoundEffect::Go); }

void StartingCountdown::StartGame() {
    if (LevelManager* lm = LevelManager::instance.get()) lm->StartGame();
}

RR_DESCRIBE(TimeCounter, Component) {
    d.field("timeLeft", &TimeCounter::timeLeft)
        .field("decreaseTimer", &TimeCounter::decreaseTimer)
        .ref("timerText", &TimeCounter::timerText);
    d.op("StartTimer", &TimeCounter::StartTimer);
}

void TimeCounter::StartTimer() {
    timeLeft = 5;
    decreaseTimer = true;
}

void TimeCounter::update() {
    if (!decreaseTimer) return;
    timeLeft -= float(runtime().time().deltaTime);
    // A long frame can step past zero: 0.3 s left less a 1 s frame is -0.7, which would round to
    // "-1", so the end is written as a fixed "0".
    if (timeLeft <= 0) {
        decreaseTimer = false;
        if (timerText) timerText->text = "0";
        return;
    }
    // Halves round to even, so 2.5 s left reads "2".
    if (timerText) timerText->text = std::to_string(int(std::nearbyint(timeLeft)));
}

}  // namespace rr::game
