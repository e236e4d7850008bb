/*
 * Holds the remotely tunable settings as text. One table ties each key to its field and default,
 * and it drives registration, lookup, resetting and copying. awake() writes the defaults and, when
 * online, starts a fetch whose completion passes through the main-thread queue to FetchComplete.
 * That activates the fetched values, and a second pass through the queue reaches copyActivated,
 * which overwrites the fields. Both steps depend on update() draining the queue.
 */
#include "game/services/fire_base_remote_config.h"

#include <array>

#include <fmt/format.h>

#include "engine/core/runtime.h"
#include "game/core/game_platform.h"

namespace rr::game {

namespace {
using R = FireBaseRemoteConfig;
// The ad-unit identifiers are settings of this build; the rest are fixed defaults of the game.
const std::array<R::Key, 41> kKeys = {{
    {"adDelay", &R::adDelay, "10"},
    {"adDelay2", &R::adDelay2, "0"},
    {"openAd", &R::openAd, "1"},
    {"OnNextAd", &R::OnNextAd, "2"},
    {"Rwd2xPanel", &R::Rwd2xPanel, "0"},
    {"maxAdmobAd", &R::maxAdmobAd, "7"},
    {"bannerAd", &R::bannerAd, "3"},
    {"RectBanner", &R::RectBanner, "1"},
    {"WinLose", &R::WinLose, "1"},
    {"levelWiseAd", &R::levelWiseAd, "0"},
    {"levelWiseOpenAd", &R::levelWiseOpenAd, "0"},
    {"AppSwitch", &R::AppSwitch, "3"},
    {"resetTimer", &R::resetTimer, "0"},
    {"mainrestart", &R::mainrestart, "1"},
    {"freeitem", &R::freeitem, "0"},
    {"autoad", &R::autoad, "120"},
    {"nitro", &R::nitro, "0"},
    {"interNetwork", &R::interNetwork, "1"},
    {"rewardNetwork", &R::rewardNetwork, "1"},
    {"openAdNetwork", &R::openAdNetwork, "2"},
    {"smllBnrNetwork", &R::smllBnrNetwork, "2"},
    {"rectBnrNetwork", &R::rectBnrNetwork, "2"},
    {"versionNumber", &R::versionNumber, "6"},
    {"loadTimer", &R::loadTimer, "15"},
    {"loadTimer2", &R::loadTimer2, "20"},
    {"loadTimer3", &R::loadTimer3, "30"},
    {"rewardedState", &R::rewardedState, "0"},
    {"maxInter1", &R::maxInter1, "3f1a9c0e5b7d2468"},
    {"maxInter2", &R::maxInter2, "8b2e4d6f0a1c3579"},
    {"maxInter3", &R::maxInter3, "c7d9e1f3a5b70246"},
    {"maxOpen", &R::maxOpen, "0e2c4a6b8d1f3579"},
    {"maxRW", &R::maxRW, "5a7c9e1b3d5f7092"},
    {"maxBanner", &R::maxBanner, "d4f6a8c0e2b41357"},
    {"maxMrec", &R::maxMrec, "9b1d3f5a7c9e0468"},
    {"admobInter1", &R::admobInter1, "ca-app-pub-7310000000000000/4100000001"},
    {"admobInter2", &R::admobInter2, "ca-app-pub-7310000000000000/4100000002"},
    {"admobInter3", &R::admobInter3, "ca-app-pub-7310000000000000/4100000003"},
    {"admobOpen", &R::admobOpen, "ca-app-pub-7310000000000000/4100000004"},
    {"admobRW", &R::admobRW, "ca-app-pub-7310000000000000/4100000005"},
    {"admobBanner", &R::admobBanner, "ca-app-pub-7310000000000000/4100000006"},
    {"admobMrec", &R::admobMrec, "ca-app-pub-7310000000000000/4100000007"},
}};
}  // namespace

// Fields are registered from kKeys, so a new setting needs a member and a table row but no extra
// line here.
RR_DESCRIBE(FireBaseRemoteConfig, Component) {
    for (const auto& k : kKeys) d.field(k.name, k.field);
    d.op("DefaultRemote", &FireBaseRemoteConfig::DefaultRemote);
    d.op("CheckRemoteConfigValues", &FireBaseRemoteConfig::checkByName);
}

std::span<const FireBaseRemoteConfig::Key> FireBaseRemoteConfig::keys() { return kKeys; }

void FireBaseRemoteConfig::awake() {
    if (instance) {
        // Loading the holder's scene again makes a second copy; the published one stays in force.
        runtime().destroy(gameObject());
        return;
    }
    // Two publications are made here, and onDestroy() has to withdraw the same two.
    instance.set(this);
    current.set(this);
    runtime().scenes().dontDestroyOnLoad(gameObject());
    // The defaults go in before the fetch starts, so a reader that is offline or ahead of the
    // fetch finds "10" in adDelay rather than an empty string.
    DefaultRemote();
    if (runtime().service<GamePlatform>().reachability().online()) CheckRemoteConfigValues();
}

void FireBaseRemoteConfig::update() { mainThread_->drain(); }

// A duplicate turned away by awake() is destroyed too. Clearing is conditional on `this`, so its
// end leaves the published holder in place.
void FireBaseRemoteConfig::onDestroy() {
    instance.clearIf(this);
    current.clearIf(this);
}

// Scans the table for an exact, case-sensitive match. An unknown key gives an empty view, which a
// caller cannot tell from a known key whose field is empty. The view points into the field itself,
// so copy the text if it must outlast the next DefaultRemote() or copyActivated().
std::string_view FireBaseRemoteConfig::remoteValue(std::string_view key) const {
    for (const auto& k : kKeys)
        if (key == k.name) return this->*k.field;
    return {};
}

void FireBaseRemoteConfig::DefaultRemote() {
    for (const auto& k : kKeys) this->*k.field = k.def;
}

void FireBaseRemoteConfig::onMainThreadWhenDone(const platform::RemoteTaskPtr& task, std::function<void()> fn) {
    // The task's callback may run on another thread, so it touches only the queue; `fn` itself
    // runs later, from update(). The weak capture means a completion that arrives after the queue
    // is gone drops `fn`.
    std::weak_ptr<platform::MainThreadQueue> queue = mainThread_;
    task->then([queue, fn = std::move(fn)] {
        if (auto q = queue.lock()) q->post(fn);
    });
}

platform::RemoteTaskPtr FireBaseRemoteConfig::CheckRemoteConfigValues() {
    runtime().log().info("Fetching data...");
    auto* service = runtime().service<GamePlatform>().remoteConfig();
    if (!service) {
        runtime().log().warning("FireBaseRemoteConfig: this session has no remote-configuration service");
        return nullptr;
    }
    auto fetchTask = service->fetchAsync(std::chrono::seconds(0));
    auto continuation = std::make_shared<platform::RemoteTask>();
    // The lambda keeps fetchTask alive so FetchComplete can inspect it. The returned task
    // completes when FetchComplete returns, not when copyActivated does: after a successful fetch
    // the values are copied by a later queue entry, so a waiter can still read the old text.
    onMainThreadWhenDone(fetchTask, [self = Ref<FireBaseRemoteConfig>(this), fetchTask, continuation] {
        if (self) self->FetchComplete(fetchTask);
        continuation->complete();
    });
    return continuation;
}

void FireBaseRemoteConfig::FetchComplete(const platform::RemoteTaskPtr& fetchTask) {
    auto& log = runtime().log();
    auto* service = runtime().service<GamePlatform>().remoteConfig();
    // A null or unfinished task leaves the fields as they are; only a finished fetch with a bad
    // status puts the defaults back.
    if (!fetchTask || !fetchTask->isCompleted() || !service) {
        log.error("Retrieval hasn't finished.");
        return;
    }
    const platform::RemoteConfigInfo info = service->info();
    // The outcome is read from the service, not from the task. A failure also discards values that
    // an earlier successful fetch had copied, since every field returns to its default.
    if (info.lastFetchStatus != platform::LastFetchStatus::Success) {
        log.error(fmt::format("{0} was unsuccessful\n{1}: {2}", "FetchComplete", "LastFetchStatus",
                              platform::toString(info.lastFetchStatus)));
        DefaultRemote();
        return;
    }
    // `info` is captured by value, so the fetch time logged after activation is the one read
    // before it.
    onMainThreadWhenDone(service->activateAsync(), [self = Ref<FireBaseRemoteConfig>(this), info] {
        if (self) self->copyActivated(info);
    });
}

void FireBaseRemoteConfig::copyActivated(const platform::RemoteConfigInfo& info) {
    auto& log = runtime().log();
    auto* service = runtime().service<GamePlatform>().remoteConfig();
    if (!service) return;
    log.info(fmt::format("Remote data loaded and ready for use. Last fetch time {0}.",
                         platform::formatFetchTime(info.fetchTime)));
    // Whatever text the service gives replaces the field, a key it lacks included (it reads as "").
    for (const auto& k : kKeys) this->*k.field = service->getValue(k.name);
    // Logs whatever the service lists, whether or not a key has a row in kKeys, so the log may
    // show values that no field holds.
    for (const auto& [key, value] : service->allValues()) log.info("Key :" + key + " Value: " + value);
}

}  // namespace rr::game
