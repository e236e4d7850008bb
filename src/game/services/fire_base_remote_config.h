#pragma once
#include <memory>
#include <span>
#include <string>

#include "game/core/remote_values.h"
#include "platform/main_thread_queue.h"
#include "platform/remote/remote_config_service.h"

namespace rr::game {

/// The one holder of the game's remotely tunable values: one text field per remote key, the in-code
/// defaults from the moment it exists, and the fetched values once a fetch has been activated. Readers
/// take the fields at the moment they decide; nothing waits for a fetch.
class FireBaseRemoteConfig : public RemoteValues {
    RR_COMPONENT(FireBaseRemoteConfig)
public:
    static inline Published<FireBaseRemoteConfig> instance;

    std::string adDelay, adDelay2, openAd, OnNextAd, Rwd2xPanel, maxAdmobAd, bannerAd, RectBanner, WinLose,
        levelWiseAd, levelWiseOpenAd, AppSwitch, resetTimer, mainrestart, freeitem, autoad, nitro, interNetwork,
        rewardNetwork, openAdNetwork, smllBnrNetwork, rectBnrNetwork, versionNumber, loadTimer, loadTimer2,
        loadTimer3, rewardedState;
    std::string maxInter1, maxInter2, maxInter3, maxOpen, maxRW, maxBanner, maxMrec;
    std::string admobInter1, admobInter2, admobInter3, admobOpen, admobRW, admobBanner, admobMrec;

    /// A remote key, the field that holds it and its in-code default, in the order fetched values are
    /// copied.
    struct Key {
        const char* name;
        std::string FireBaseRemoteConfig::*field;
        const char* def;
    };
    static std::span<const Key> keys();

    std::string_view remoteValue(std::string_view key) const override;

    /// Writes the in-code default into every field.
    void DefaultRemote();
    /// Asks the service for fresh values (never a cached copy) and arranges for FetchComplete to run on
    /// the main thread when the fetch ends. The returned task completes after FetchComplete has run; null
    /// when the session has no remote-configuration service.
    platform::RemoteTaskPtr CheckRemoteConfigValues();
    /// The fetch's continuation: activates and copies a successful fetch, puts the defaults back otherwise.
    void FetchComplete(const platform::RemoteTaskPtr& fetchTask);

protected:
    void awake() override;
    void update() override;
    void onDestroy() override;

private:
    void checkByName() { CheckRemoteConfigValues(); }
    void copyActivated(const platform::RemoteConfigInfo& info);
    /// Posts `fn` to this holder's main-thread queue when `task` completes, wherever that happens.
    void onMainThreadWhenDone(const platform::RemoteTaskPtr& task, std::function<void()> fn);

    std::shared_ptr<platform::MainThreadQueue> mainThread_ = std::make_shared<platform::MainThreadQueue>();
};

}  // namespace rr::game
