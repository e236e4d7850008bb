#pragma once
// The daily-rewards calendar: a row of numbered days, each paying its coins, one claimable every 24
// hours in a row; a gap of two days or more starts the row again at day 1, and so does the day after
// the last. The calendar keeps its own clock: the device's time when it starts, moved on by each frame's
// real time and a day ahead by each rewarded advance.
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/statics.h"
#include "game/core/local_time.h"

namespace rr::game {

/// A notification that its listeners join and leave by owner; each runtime starts with none.
template <class... A>
class StaticEvent {
  public:
    void add(const void* owner, std::function<void(A...)> fn) { list().push_back({owner, std::move(fn)}); }
    void remove(const void* owner) { std::erase_if(list(), [owner](const auto& h) { return h.first == owner; }); }
    void raise(A... a) {
        auto copy = list();  // a listener may leave while it is told
        for (auto& h : copy) h.second(a...);
    }

  private:
    using List = std::vector<std::pair<const void*, std::function<void(A...)>>>;
    List& list() {
        if (!slot_.get()) slot_ = std::make_shared<List>();
        return *slot_.get();
    }
    Static<std::shared_ptr<List>> slot_{nullptr};
};

class DailyRewards : public Component {
    RR_COMPONENT(DailyRewards)
  public:
    struct Reward {
        std::string unit;
        int reward = 0;
        std::string sprite;
    };

    static inline Published<DailyRewards> instance;
    /// Raised by a claim with the day's number (1-based) before anything is stored.
    static inline StaticEvent<int> onClaimPrize;

    static constexpr auto kPeriod = std::chrono::hours{24};

    std::vector<Reward> rewards;
    bool keepOpen = true;
    /// The world-clock service: off unless its address is set (the session's setting, see
    /// setWorldClock). The calendar starts once the answer is in; a failed or malformed answer leaves it
    /// on the device's clock, with one error logged.
    std::string worldClockUrl;

    Instant now{};
    Instant lastRewardTime{};
    int lastReward = 0;
    /// The day that can be claimed now; 0 for none.
    int availableReward = 0;
    bool isInitialized = false;

    /// Takes the calendar's start time, or asks the world clock for it; runs once, whoever asks first.
    void initialize();
    /// Which day is claimable, from the stored row and the calendar's clock.
    void CheckRewards();
    /// Claims the claimable day; one logged error and nothing else when there is none.
    void ClaimPrize();
    const Reward& GetReward(int day) const { return rewards.at(size_t(day - 1)); }
    /// The calendar's clock a day ahead: the rewarded advance.
    void AdvanceOneDay() { now += kPeriod; }
    /// Time left until the next day opens (zero or less: it is open).
    Instant::duration timeToNext() const { return lastRewardTime + kPeriod - now; }

  protected:
    void awake() override;
    void update() override;
    void onDestroy() override;

  private:
    /// Stores `now` minus its seconds as the claim time, and holds it as `lastRewardTime`.
    void stampClaim();
    void worldClockAnswered(std::optional<std::string> answer, const std::string& error);
    struct Fetched {
        std::optional<std::string> answer;
        std::string error;
    };
    std::future<Fetched> pending_;
    Instant startedAt_{};  // the device's time when the world clock was asked
    bool asked_ = false;
    void storedRowUnreadable(const std::string& what);
    bool warnedStoredRow_ = false;
};

/// What the game asks of the world-clock service: its answer to `url` as text, or nullopt with `error`
/// set. It runs off the main thread and may take seconds.
using WorldClockFetch = std::function<std::optional<std::string>(const std::string& url, std::string& error)>;
/// The session's world-clock setting: the service's address (empty: off) and how to ask it.
void setWorldClock(Runtime& rt, std::string address, WorldClockFetch fetch);
/// The address set for this runtime; empty when the calendar keeps the device's clock.
std::string worldClockAddress(Runtime& rt);
/// Reads the service's answer, {"dateTime": "<round-trip time>"}; nullopt for anything else.
std::optional<Instant> parseWorldClockAnswer(std::string_view text);

}  // namespace rr::game
