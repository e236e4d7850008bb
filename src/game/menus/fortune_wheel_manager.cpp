/*
 * Runs a coin wheel from button press to payout. Each update picks the turn button to show, counts
 * down to the next free turn and, while _isStarted holds, moves the spin on. TurnWheel draws the
 * sector and books the turn up front, so the animation only carries the wheel to a result already
 * fixed. When it ends, advanceSpin calls the sector's callbacks, which lead to RewardCoins and
 * Claim where the scene binds them. The coin balance and the time of the last free turn are kept
 * in PlayerPrefs.
 */
#include "game/menus/fortune_wheel_manager.h"

#include <algorithm>
#include <charconv>

#include <fmt/format.h>

#include "engine/core/runtime.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "game/ads/ads_manager.h"
#include "game/core/ad_requests.h"
#include "game/core/player_prefs.h"
#include "game/core/pref_keys.h"
#include "game/core/show.h"
#include "game/menus/main_manager.h"

namespace rr::game {

RR_DESCRIBE(FortuneWheelManager, Component) {
    d.ref("Circle", &FortuneWheelManager::Circle)
        .ref("FreeTurnButton", &FortuneWheelManager::FreeTurnButton)
        .ref("PaidTurnButton", &FortuneWheelManager::PaidTurnButton)
        .ref("adBtn", &FortuneWheelManager::adBtn)
        .ref("backBnt", &FortuneWheelManager::backBnt)
        .ref("NextTurnTimerWrapper", &FortuneWheelManager::NextTurnTimerWrapper)
        .ref("SpinPanel", &FortuneWheelManager::SpinPanel)
        .ref("adPanel", &FortuneWheelManager::adPanel)
        .ref("claimPanel", &FortuneWheelManager::claimPanel)
        .ref("DeltaCoinsText", &FortuneWheelManager::DeltaCoinsText)
        .ref("CurrentCoinsText", &FortuneWheelManager::CurrentCoinsText)
        .ref("NextFreeTurnTimerText", &FortuneWheelManager::NextFreeTurnTimerText)
        .ref("amountText", &FortuneWheelManager::amountText)
        .field("TurnCost", &FortuneWheelManager::TurnCost)
        .field("IsPaidTurnEnabled", &FortuneWheelManager::IsPaidTurnEnabled)
        .field("IsFreeTurnEnabled", &FortuneWheelManager::IsFreeTurnEnabled)
        .field("TimerMaxHours", &FortuneWheelManager::TimerMaxHours)
        .field("TimerMaxMinutes", &FortuneWheelManager::TimerMaxMinutes)
        .field("TimerMaxSeconds", &FortuneWheelManager::TimerMaxSeconds)
        .field("_timerRemainingHours", &FortuneWheelManager::_timerRemainingHours)
        .field("_timerRemainingMinutes", &FortuneWheelManager::_timerRemainingMinutes)
        .field("_timerRemainingSeconds", &FortuneWheelManager::_timerRemainingSeconds)
        .field("_isFreeTurnAvailable", &FortuneWheelManager::_isFreeTurnAvailable)
        .field("_isStarted", &FortuneWheelManager::_isStarted)
        .field("_finalAngle", &FortuneWheelManager::_finalAngle)
        .field("_startAngle", &FortuneWheelManager::_startAngle)
        .field("_currentLerpRotationTime", &FortuneWheelManager::_currentLerpRotationTime)
        .field("_finalSector", &FortuneWheelManager::_finalSector)
        .field("addedCoins", &FortuneWheelManager::addedCoins)
        .get("_nextFreeTurnTime",
             [](const FortuneWheelManager& w) {
                 // Instant::min() marks a free turn that is already waiting, so it is printed as a
                 // fixed year-one date instead of going through the formatter.
                 return w._nextFreeTurnTime == Instant::min() ? std::string("0001-01-01T00:00:00Z")
                                                              : WallClock::formatIso8601(w._nextFreeTurnTime);
             })
        .get("sectorCount", [](const FortuneWheelManager& w) { return int(w.Sectors.size()); });
    d.op("TurnWheelButtonClick", &FortuneWheelManager::TurnWheelButtonClick)
        .op("WatchAdToSpin", &FortuneWheelManager::WatchAdToSpin)
        .op("SpinWheel", &FortuneWheelManager::SpinWheel)
        .op("TurnWheel", &FortuneWheelManager::TurnWheel)
        .op("TurnWheelForFree", &FortuneWheelManager::TurnWheelForFree)
        .op("TurnWheelForCoins", &FortuneWheelManager::TurnWheelForCoins)
        .op("RewardCoins", &FortuneWheelManager::RewardCoins)
        .op("Claim", &FortuneWheelManager::Claim)
        .op("DoubleONAd", &FortuneWheelManager::DoubleONAd)
        .op("Doubled", &FortuneWheelManager::Doubled)
        .op("BackSpin", &FortuneWheelManager::BackSpin)
        .op("ResetTimer", &FortuneWheelManager::ResetTimer)
        .op("SetNextFreeTime", &FortuneWheelManager::SetNextFreeTime)
        .op("UpdateFreeTurnTimer", &FortuneWheelManager::UpdateFreeTurnTimer)
        .op("ShowTurnButtons", &FortuneWheelManager::ShowTurnButtons)
        .op("ShowFreeTurnButton", &FortuneWheelManager::ShowFreeTurnButton)
        .op("ShowPaidTurnButton", &FortuneWheelManager::ShowPaidTurnButton)
        .op("EnableFreeTurnButton", &FortuneWheelManager::EnableFreeTurnButton)
        .op("DisableFreeTurnButton", &FortuneWheelManager::DisableFreeTurnButton)
        .op("EnablePaidTurnButton", &FortuneWheelManager::EnablePaidTurnButton)
        .op("DisablePaidTurnButton", &FortuneWheelManager::DisablePaidTurnButton);
}

namespace {
int coins() { return PlayerPrefs::GetInt(PrefKeys::_COINS_PP, 0); }
// Takes a negative amount for a cost. The balance is read afresh on each call, so no copy of it is
// held that could go stale.
void addCoins(int n) { PlayerPrefs::SetInt(PrefKeys::_COINS_PP, coins() + n); }
void setText(const Ref<ui::Text>& t, std::string s) {
    if (t) t->text = std::move(s);
}
}  // namespace

void FortuneWheelManager::awake() {
    instance.set(this);
    setText(CurrentCoinsText, std::to_string(coins()));
    for (const FortuneWheelSector& s : Sectors)
        if (s.ValueTextObject)
            if (auto* label = s.ValueTextObject->getComponent<ui::Text>()) label->text = std::to_string(s.RewardValue);
    // With free turns off, no timer is set up and update skips the countdown too, so
    // _isFreeTurnAvailable is not raised by either.
    if (!IsFreeTurnEnabled) {
        show(NextTurnTimerWrapper, false);
        return;
    }
    // This must come before the kDailyOn check, because it clears _isFreeTurnAvailable and would
    // take back the turn granted there. A missing kDailyOn counts as 1, so a new player starts
    // with a free turn; the flag is then set to 0 so that this code grants it once.
    SetNextFreeTime();
    if (PlayerPrefs::GetInt(keys::kDailyOn, 1) == 1) {
        _isFreeTurnAvailable = true;
        _nextFreeTurnTime = Instant::min();
        PlayerPrefs::SetInt(keys::kDailyOn, 0);
    }
    // Gives the countdown a fixed starting point. Without a stored time, each opening of the menu
    // would count a full period from that moment.
    if (!lastFreeTurn()) storeFreeTurn();
}

void FortuneWheelManager::onDestroy() {
    instance.clearIf(this);
}

void FortuneWheelManager::update() {
    ShowTurnButtons();
    if (IsFreeTurnEnabled) UpdateFreeTurnTimer();
    if (_isStarted) advanceSpin();
}

Instant FortuneWheelManager::now() {
    return runtime().clock().now();
}

Instant::duration FortuneWheelManager::period() const {
    return std::chrono::hours{TimerMaxHours} + std::chrono::minutes{TimerMaxMinutes} +
           std::chrono::seconds{TimerMaxSeconds};
}

std::optional<Instant> FortuneWheelManager::lastFreeTurn() {
    // The whole text has to parse as a number: trailing characters count as a bad value, just as a
    // time in the future does. Absent text returns early without a warning, since that is the
    // normal state before the first stamp.
    const std::string text = PlayerPrefs::GetString(keys::kLastFreeTurnTimeTicks);
    if (text.empty()) return std::nullopt;
    int64_t ticks = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), ticks);
    std::optional<Instant> t;
    if (ec == std::errc() && end == text.data() + text.size()) t = fromLocalTicks(runtime(), ticks);
    // A turn stamped later than now is the clock moved back: counting to it would hold the wheel for
    // longer than one period.
    if (t && *t <= now()) return t;
    if (!warnedStoredTurn_)
        runtime().log().warning(fmt::format("FortuneWheelManager: stored {} '{}' is no time of a past turn; the "
                                            "timer counts from now",
                                            keys::kLastFreeTurnTimeTicks, text.substr(0, 40)));
    warnedStoredTurn_ = true;
    return std::nullopt;
}

void FortuneWheelManager::storeFreeTurn() {
    // The ticks are written as decimal text, which lastFreeTurn parses back into an int64_t. Both
    // directions go through the local-time helpers, so they must be changed together.
    PlayerPrefs::SetString(keys::kLastFreeTurnTimeTicks, std::to_string(localTicks(runtime(), now())));
}

void FortuneWheelManager::SetNextFreeTime() {
    _timerRemainingHours = TimerMaxHours;
    _timerRemainingMinutes = TimerMaxMinutes;
    _timerRemainingSeconds = TimerMaxSeconds;
    // Counts from the last free turn, not from now, so time spent away from the menu is included.
    // With a 10 second period and a turn taken 4 seconds ago, 6 seconds remain. A turn older than
    // the period gives a time already past, which the next UpdateFreeTurnTimer turns into a ready
    // turn.
    _nextFreeTurnTime = lastFreeTurn().value_or(now()) + period();
    _isFreeTurnAvailable = false;
}

void FortuneWheelManager::UpdateFreeTurnTimer() {
    // Once a turn is ready it stays ready until SetNextFreeTime clears the flag. Leaving here also
    // keeps the subtraction below away from the Instant::min() that awake may have stored.
    if (_isFreeTurnAvailable) return;
    Instant::duration remaining = _nextFreeTurnTime - now();
    // The clock moved back while the menu was open: the wait never grows past one period.
    if (remaining > period()) {
        _nextFreeTurnTime = now() + period();
        remaining = period();
    }
    const ClockParts parts = clockParts(remaining);
    _timerRemainingHours = int(parts.hours);
    _timerRemainingMinutes = int(parts.minutes);
    _timerRemainingSeconds = int(parts.seconds);
    // A whole day left reads 00:00:00 too, since the timer shows no days; only the last second is ready.
    if (parts.allAtOrBelowZero() && remaining < std::chrono::hours{24}) {
        setText(NextFreeTurnTimerText, "Ready!");
        _isFreeTurnAvailable = true;
    } else {
        setText(NextFreeTurnTimerText, twoDigitClock(parts));
    }
}

// ---- buttons

void FortuneWheelManager::EnableButton(const Ref<ui::Button>& button) {
    if (!button) return;
    button->interactable = true;
    if (auto* img = button->gameObject().getComponent<ui::Image>()) img->color = {1, 1, 1, 1};
}

void FortuneWheelManager::DisableButton(const Ref<ui::Button>& button) {
    if (!button) return;
    button->interactable = false;
    if (auto* img = button->gameObject().getComponent<ui::Image>()) img->color = {1, 1, 1, 0.5f};
}

void FortuneWheelManager::ShowFreeTurnButton() {
    show(FreeTurnButton, true);
    show(PaidTurnButton, false);
}

void FortuneWheelManager::ShowPaidTurnButton() {
    show(PaidTurnButton, true);
    show(FreeTurnButton, false);
}

// Called on every update, so it overrides whatever visibility the click handlers set. A waiting
// free turn wins over a paid one; with neither on offer, the free button is shown greyed out.
// During a spin the paid button therefore comes back into view, but disabled, and that is what
// stops a second paid click.
void FortuneWheelManager::ShowTurnButtons() {
    if (_isFreeTurnAvailable) {
        ShowFreeTurnButton();
        EnableFreeTurnButton();
    } else if (IsPaidTurnEnabled) {
        ShowPaidTurnButton();
        if (_isStarted) DisablePaidTurnButton();
        else EnablePaidTurnButton();
    } else {
        ShowFreeTurnButton();
        DisableFreeTurnButton();
    }
}

// ---- spinning

int FortuneWheelManager::landingAngle(int k) const {
    // The division is done in whole numbers before the multiplication. Eight sectors give 45
    // degrees each, so index 2 lands at 135 and the last one, index 7, at 360.
    return Sectors.empty() ? 0 : 360 / int(Sectors.size()) * (k + 1);
}

void FortuneWheelManager::TurnWheelButtonClick() {
    auto hideControls = [this] {
        show(adBtn, false);
        show(backBnt, false);
        show(PaidTurnButton, false);
    };
    if (_isFreeTurnAvailable) {
        hideControls();
        TurnWheel(true);
    } else if (IsPaidTurnEnabled) {
        // SpinWheel leaves TurnCost at 0 after an ad turn, so the price is put back before the
        // balance is compared. This also replaces any cost set in the scene. With 499 coins the
        // click does nothing; with exactly 500 the wheel turns.
        TurnCost = 500;
        if (coins() >= TurnCost) {
            TurnWheel(false);
            hideControls();
        }
    }
}

void FortuneWheelManager::WatchAdToSpin() {
    requestRewardedAd(RewardType::WheelSpin);
}

void FortuneWheelManager::SpinWheel() {
    // An ad turn runs down the paid path at a price of zero, so neither the stored time of the
    // last free turn nor its countdown changes.
    TurnCost = 0;
    TurnWheel(false);
    show(backBnt, false);
}

// Draws the result, starts the animation and settles the cost in the same call. It takes TurnCost
// without looking at the balance; TurnWheelButtonClick makes that check before it calls.
void FortuneWheelManager::TurnWheel(bool isFree) {
    if (Sectors.empty()) return;
    _currentLerpRotationTime = 0;
    int total = 0;
    for (const FortuneWheelSector& s : Sectors) total += s.Probability;
    // The top of the range is left out, so a sector whose weight only the last unit reaches is never drawn.
    const int r = runtime().random().range(1, total);
    // Walks the running sum of weights until it reaches the drawn number. With eight sectors of
    // weight 100, a draw of 250 passes 100 and 200 and stops at 300, which is index 2.
    _finalSector = 0;
    int sum = 0;
    for (size_t k = 0; k < Sectors.size(); ++k) {
        sum += Sectors[k].Probability;
        if (sum >= r) {
            _finalSector = int(k);
            break;
        }
    }
    // Index 2 of eight sectors gives 135 + 1800 = 1935 degrees.
    _finalAngle = float(landingAngle(_finalSector)) + kFullTurns;
    _isStarted = true;
    if (isFree) {
        // The stamp has to be stored first, because SetNextFreeTime reads it back to work out the
        // next turn. In the other order the new countdown would run from the previous turn.
        storeFreeTurn();
        SetNextFreeTime();
    } else {
        addCoins(-TurnCost);
        refreshMenuCoins();
        showDelta(fmt::format("-{}", TurnCost));
        startRoutine(HideCoinsDelta());
        startRoutine(UpdateCoinsAmount());
    }
}

// Eases the angle with 6u^5 - 15u^4 + 10u^3, whose slope is zero at both ends, so the wheel starts
// and stops softly. At 2 of the 4 seconds u is 0.5 and the wheel is exactly halfway. Without a
// Circle there is nothing to turn, and the spin finishes and pays on its first update.
void FortuneWheelManager::advanceSpin() {
    _currentLerpRotationTime += float(runtime().time().deltaTime);
    if (Circle && _currentLerpRotationTime <= kSpinSeconds && Circle->transform().localEulerAngles().z != _finalAngle) {
        const float u = _currentLerpRotationTime / float(kSpinSeconds);
        const float s = std::clamp(u * u * u * (u * (6 * u - 15) + 10), 0.f, 1.f);
        Circle->transform().setLocalEulerAngles({0, 0, _startAngle + (_finalAngle - _startAngle) * s});
        return;
    }
    _currentLerpRotationTime = float(kSpinSeconds);
    _isStarted = false;
    // Dropping the full turns leaves the resting angle for the next spin: 1935 becomes 135. A
    // following spin that lands at 45 then runs from 135 to 1845, which is 1710 degrees.
    _startAngle = std::fmod(_finalAngle, 360.f);
    // The spin state is closed before the callbacks run, so they see a stopped wheel. TurnWheel
    // refuses an empty Sectors, which keeps _finalSector a valid index here. The hide routine
    // starts last, to clear the gain that a callback may have put on screen.
    ui::invokeAll(runtime(), Sectors[size_t(_finalSector)].RewardCallback);
    startRoutine(HideCoinsDelta());
}

// ---- paying

void FortuneWheelManager::RewardCoins(int awardCoins) {
    show(adBtn, true);
    show(backBnt, true);
    show(PaidTurnButton, true);
    // Kept after the payment because Claim pays from this field and Doubled pays the same amount
    // again later: a win of 200 adds 200 now and another 200 after the ad.
    addedCoins = awardCoins;
    Claim();
    showDelta(fmt::format("+{}", awardCoins));
    startRoutine(UpdateCoinsAmount());
}

// Pays at once and does not wait for the player to answer the offer in adPanel. Each call adds
// addedCoins again, so it must run once per win.
void FortuneWheelManager::Claim() {
    setText(amountText, fmt::format("You Got {} Coins Watch ad to Double your Reward!", addedCoins));
    show(adPanel, true);
    addCoins(addedCoins);
}

void FortuneWheelManager::DoubleONAd() {
    requestRewardedAd(RewardType::DoubleWheelPrize);
}

void FortuneWheelManager::Doubled() {
    show(claimPanel, true);
    addCoins(addedCoins);
    refreshMenuCoins();
}

void FortuneWheelManager::BackSpin() {
    // Scaling to zero hides the panel while its object stays active.
    if (SpinPanel) SpinPanel->transform().setLocalScale({0, 0, 0});
    if (AdsManager* ads = AdsManager::instance.get()) ads->ShowInterstitial_withTimer(1);
}

void FortuneWheelManager::ResetTimer() {
    // Only the stored time goes; a countdown already running keeps its _nextFreeTurnTime until
    // SetNextFreeTime is called.
    PlayerPrefs::DeleteKey(keys::kLastFreeTurnTimeTicks);
}

void FortuneWheelManager::showDelta(const std::string& text) {
    setText(DeltaCoinsText, text);
    show(DeltaCoinsText, true);
}

void FortuneWheelManager::refreshMenuCoins() {
    if (MainManager* mm = MainManager::instance.get()) mm->RefreshCoins();
}

Routine FortuneWheelManager::HideCoinsDelta() {
    co_await waitSeconds(1);
    show(DeltaCoinsText, false);
}

Routine FortuneWheelManager::UpdateCoinsAmount() {
    // Rereads the balance each frame for half a second, so a change made in that time still shows.
    // The write after the loop catches one made during the last wait, and the menu's own coin
    // display is refreshed once at the end.
    const double end = runtime().time().time + 0.5;
    while (runtime().time().time < end) {
        setText(CurrentCoinsText, std::to_string(coins()));
        co_await endOfFrame();
    }
    setText(CurrentCoinsText, std::to_string(coins()));
    refreshMenuCoins();
}

}  // namespace rr::game
