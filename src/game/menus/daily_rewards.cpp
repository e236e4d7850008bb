/*
 * Runs the calendar's clock and decides from it, together with two stored preferences (the last
 * day claimed and when), which day may be claimed. The clock starts at the device's time, may be
 * replaced once by a world-clock answer fetched on another thread, and moves on with each frame.
 * CheckRewards turns clock and stored values into `availableReward`; ClaimPrize acts on that
 * result, stores the claim and checks again, so a check has to come before the first claim.
 */
#include "game/menus/daily_rewards.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/core/runtime.h"
#include "game/content/data_file.h"
#include "game/core/player_prefs.h"
#include "game/core/pref_keys.h"
#include "game/menus/main_manager.h"

namespace rr::game {

RR_DESCRIBE(DailyRewards, Component) {
    d.field("keepOpen", &DailyRewards::keepOpen)
        .field("worldClockUrl", &DailyRewards::worldClockUrl)
        .field("lastReward", &DailyRewards::lastReward)
        .field("availableReward", &DailyRewards::availableReward)
        .field("isInitialized", &DailyRewards::isInitialized)
        .get("now", [](const DailyRewards& c) { return WallClock::formatIso8601(c.now); })
        .get("rewardCount", [](const DailyRewards& c) { return int(c.rewards.size()); })
        .get("secondsToNext", [](const DailyRewards& c) {
            return float(std::chrono::duration<double>(c.timeToNext()).count());
        });
    d.op("CheckRewards", &DailyRewards::CheckRewards)
        .op("AdvanceOneDay", &DailyRewards::AdvanceOneDay)
        .op("ClaimPrize", &DailyRewards::ClaimPrize);
}

namespace {

struct WorldClock : RuntimeService {
    explicit WorldClock(Runtime&) {}
    std::string address;
    WorldClockFetch fetch;
};

}  // namespace

// Has to be called before a calendar with an address initializes, as that looks for `fetch` only
// once.
void setWorldClock(Runtime& rt, std::string address, WorldClockFetch fetch) {
    auto& w = rt.service<WorldClock>();
    w.address = std::move(address);
    w.fetch = std::move(fetch);
}

std::string worldClockAddress(Runtime& rt) {
    auto* w = rt.findService<WorldClock>();
    return w ? w->address : std::string();
}

std::optional<Instant> parseWorldClockAnswer(std::string_view text) {
    JsonSyntaxError syntax;
    auto j = parseJsonText(text, syntax);
    if (!j || !j->is_object()) return std::nullopt;
    auto it = j->find("dateTime");
    if (it == j->end() || !it->is_string()) return std::nullopt;
    return parseRoundTrip(it->get<std::string>());
}

void DailyRewards::awake() {
    instance.set(this);
    initialize();
}

void DailyRewards::onDestroy() {
    instance.clearIf(this);
}

void DailyRewards::update() {
    // Unscaled time keeps the calendar running while the game is paused or slowed.
    now += std::chrono::duration_cast<Instant::duration>(
        std::chrono::duration<double>(runtime().time().unscaledDeltaTime));
    // A zero wait polls without holding up the frame, and get() leaves the future invalid, so an
    // answer is handled once.
    if (pending_.valid() && pending_.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
        Fetched f = pending_.get();
        worldClockAnswered(std::move(f.answer), f.error);
    }
}

void DailyRewards::initialize() {
    if (asked_) return;
    asked_ = true;
    now = runtime().clock().now();
    if (worldClockUrl.empty()) {
        isInitialized = true;
        return;
    }
    auto* service = runtime().findService<WorldClock>();
    if (!service || !service->fetch) {
        worldClockAnswered(std::nullopt, "no world-clock service in this session");
        return;
    }
    // The calendar's clock runs on from the device's time meanwhile, so the served time is moved on by
    // the frames it took to come, as `now` has been.
    startedAt_ = now;
    // Address and function are copied into the task, so the other thread touches no member of the
    // component.
    pending_ = std::async(std::launch::async, [fetch = service->fetch, url = worldClockUrl] {
        Fetched f;
        f.answer = fetch(url, f.error);
        return f;
    });
}

void DailyRewards::worldClockAnswered(std::optional<std::string> answer, const std::string& error) {
    std::optional<Instant> served = answer ? parseWorldClockAnswer(*answer) : std::nullopt;
    if (served) {
        // If the device said 10:00:00 at the request and 3 seconds of frames have passed, a served
        // 12:00:00 becomes 12:00:03. A day advanced meanwhile is carried over the same way.
        now = *served + (now - startedAt_);
    } else {
        runtime().log().error(fmt::format("Error Loading World Clock: {}: {}; the calendar keeps the device's clock",
                                          worldClockUrl, answer ? "the answer holds no round-trip dateTime" : error));
    }
    // Set after a failure too, or the interface would go on waiting for the calendar to start.
    isInitialized = true;
}

void DailyRewards::storedRowUnreadable(const std::string& what) {
    if (!warnedStoredRow_)
        runtime().log().warning(fmt::format("DailyRewards: {}; the row starts again at day 1", what));
    warnedStoredRow_ = true;
}

// Drops the whole seconds of the local minute and keeps the fraction: 14:05:37.4 is stamped
// 14:05:00.4. The stamp is therefore never later than `now`, and the next day opens up to 59
// seconds sooner than a full period after the claim.
void DailyRewards::stampClaim() {
    const auto local = now + utcOffset(runtime(), now);
    const auto seconds = std::chrono::floor<std::chrono::seconds>(local - std::chrono::floor<std::chrono::minutes>(local));
    lastRewardTime = now - seconds;
    PlayerPrefs::SetString(keys::kLastRewardTime, roundTripText(runtime(), lastRewardTime));
}

void DailyRewards::CheckRewards() {
    lastReward = PlayerPrefs::GetInt(keys::kLastReward, 0);
    const std::string text = PlayerPrefs::GetString(keys::kLastRewardTime);
    std::optional<Instant> stamp;
    if (!text.empty()) {
        stamp = parseRoundTrip(text);
        if (!stamp) storedRowUnreadable(fmt::format("stored {} '{}' is no time", keys::kLastRewardTime, text.substr(0, 40)));
    }
    // Valid days run from 0, nothing claimed, to the row's length. Dropping the stamp sends a bad
    // number down the fresh-row path.
    if (lastReward < 0 || size_t(lastReward) > rewards.size()) {
        storedRowUnreadable(fmt::format("stored {} {} is no day of the {}", keys::kLastReward, lastReward, rewards.size()));
        stamp.reset();
    }
    if (!stamp) {
        // Absent, or unreadable and taken as absent: a fresh row.
        if (!text.empty() || lastReward < 0 || size_t(lastReward) > rewards.size()) lastReward = 0;
        availableReward = 1;
        return;
    }
    lastRewardTime = *stamp;
    // A claim later than the calendar's clock is the clock moved back. Counting from the claim would hold
    // the calendar for as long as the clock went back, and the row's rule, which counts whole days either
    // way, would open a day at once; the claim counts from now instead, so the next day opens one period
    // later and going forward again opens no more than that one day.
    if (lastRewardTime > now) {
        runtime().log().warning(fmt::format("DailyRewards: the last claim ({}) is later than the clock; it counts "
                                            "from now",
                                            text));
        stampClaim();
        availableReward = 0;
        return;
    }
    const double hours = std::chrono::duration<double, std::ratio<3600>>(now - lastRewardTime).count();
    // Truncation gives 0 below 24 hours, 1 from 24 up to 48, and 2 or more after that: 47.9 hours
    // still continue the row, 48 break it.
    const int days = int(std::abs(hours) / 24);
    if (days == 0) {
        availableReward = 0;
    } else if (days == 1) {
        // In a row of 7, day 3 is followed by 4, while day 7 is followed by 1 with `lastReward`
        // cleared so that no tile counts as claimed. Only the field changes here; the stored day
        // stays until the next claim.
        if (size_t(lastReward) == rewards.size()) {
            availableReward = 1;
            lastReward = 0;
        } else {
            availableReward = lastReward + 1;
        }
    } else {
        availableReward = 1;
        lastReward = 0;
    }
}

void DailyRewards::ClaimPrize() {
    // An empty row can still have `availableReward` at 1, and GetReward would throw for it.
    if (availableReward <= 0 || rewards.empty()) {
        runtime().log().error("Error! The player is trying to claim the same reward twice.");
        return;
    }
    const int day = availableReward;
    onClaimPrize.raise(day);
    PlayerPrefs::SetInt(keys::kLastReward, day);
    stampClaim();
    if (MainManager* mm = MainManager::instance.get()) mm->GiveCoins(GetReward(day).reward);
    // With the fresh stamp no full day has passed, so this brings `availableReward` to 0 and a
    // second claim is refused.
    CheckRewards();
}

}  // namespace rr::game
