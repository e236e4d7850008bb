/*
 * Runs the remote config holder against a simulated service, inside a headless runtime. The
 * fixture hands the service and a settable reachability to the platform, and creating a holder
 * starts its fetch at once unless the network is unreachable. The fetch ends on its own thread and
 * a later frame copies the result into the holder's string fields, so a test waits for the service
 * first, then runs a frame, then reads. What a test wants the first fetch to see must therefore be
 * set before the holder is created.
 */
#include <regex>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/host.h"
#include "engine/core/runtime.h"
#include "game/core/game_platform.h"
#include "game/services/fire_base_remote_config.h"
#include "platform/remote/simulated_remote_config.h"

namespace rr::game {
namespace {

using platform::LastFetchStatus;
using platform::NetworkReachability;

class RemoteConfigHolder : public ::testing::Test {
public:
    // The body runs after the members below are built, so the runtime is already there to be given
    // the platform parts.
    RemoteConfigHolder() {
        auto& p = rt.service<GamePlatform>();
        p.setRemoteConfig(&service);
        p.setReachability(&net);
    }
    FireBaseRemoteConfig& create() {
        return rt.createObject("FireBaseRemoteConfig").addComponent<FireBaseRemoteConfig>();
    }
    /// Lets the fetch thread finish, then runs a frame so the holder takes the result on the main thread.
    void settle() {
        service.waitIdle();
        host.frame();
    }
    // Reads a field by its name through the runtime. A missing field gives a readable marker that
    // fails the comparison, instead of an empty optional being dereferenced.
    std::string field(const FireBaseRemoteConfig& h, const char* name) {
        auto v = rt.readField(h.gameObject(), name);
        return v ? std::get<std::string>(*v) : "<no field>";
    }

    // The platform keeps using the service and reachability by address, so they stand before the
    // runtime: members are destroyed in reverse order and these two must outlive it.
    platform::SimulatedRemoteConfig service;
    platform::SettableReachability net{NetworkReachability::ViaWifi};
    Runtime rt;
    HeadlessHost host{rt};
};

// The fixed defaults every reader falls back on.
const std::pair<const char*, const char*> kFixedDefaults[] = {
    {"adDelay", "10"},      {"adDelay2", "0"},       {"openAd", "1"},          {"OnNextAd", "2"},
    {"Rwd2xPanel", "0"},    {"maxAdmobAd", "7"},     {"bannerAd", "3"},        {"RectBanner", "1"},
    {"WinLose", "1"},       {"levelWiseAd", "0"},    {"levelWiseOpenAd", "0"}, {"AppSwitch", "3"},
    {"resetTimer", "0"},    {"mainrestart", "1"},    {"freeitem", "0"},        {"autoad", "120"},
    {"nitro", "0"},         {"interNetwork", "1"},   {"rewardNetwork", "1"},   {"openAdNetwork", "2"},
    {"smllBnrNetwork", "2"}, {"rectBnrNetwork", "2"}, {"versionNumber", "6"},  {"loadTimer", "15"},
    {"loadTimer2", "20"},   {"loadTimer3", "30"},    {"rewardedState", "0"},
};

// Uses expectations that do not stop the test, so one run lists every default that is off, with
// its key.
void expectDefaults(RemoteConfigHolder& t, const FireBaseRemoteConfig& h) {
    for (auto [key, def] : kFixedDefaults) EXPECT_EQ(t.field(h, key), def) << key;
}

TEST_F(RemoteConfigHolder, OfflineAtCreationKeepsTheDefaultsAndMakesNoFetch) {
    net.set(NetworkReachability::NotReachable);
    auto& h = create();
    settle();
    expectDefaults(*this, h);
    // Ad unit ids are checked by form, not value. regex_match needs the whole string to fit, so
    // one extra character fails.
    const std::regex max("[0-9a-f]{16}"), admob("ca-app-pub-[0-9]+/[0-9]{10}");
    for (const char* k : {"maxInter1", "maxInter2", "maxInter3", "maxOpen", "maxRW", "maxBanner", "maxMrec"})
        EXPECT_TRUE(std::regex_match(field(h, k), max)) << k;
    for (const char* k : {"admobInter1", "admobInter2", "admobInter3", "admobOpen", "admobRW", "admobBanner", "admobMrec"})
        EXPECT_TRUE(std::regex_match(field(h, k), admob)) << k;
    // The 27 fixed defaults and the two groups of 7 ad ids above add up to 41. A new key has to be
    // added to one of these lists as well as to this number.
    EXPECT_EQ(FireBaseRemoteConfig::keys().size(), 41u);
    EXPECT_EQ(service.fetchCount(), 0);
    EXPECT_FALSE(rt.log().contains("Fetching data..."));
    EXPECT_TRUE(rt.log().errors().empty());
}

TEST_F(RemoteConfigHolder, ASuccessfulFetchCopiesEveryKeyOnTheMainThread) {
    std::map<std::string, std::string> values;
    // A different value for each key, so that two fields filled from each other's key would show.
    for (const auto& k : FireBaseRemoteConfig::keys()) values[k.name] = std::string("remote-") + k.name;
    values.erase("Rwd2xPanel");  // lacking on the service: the field still takes the service's ""
    values["notOurs"] = "x";
    service.setValues(values);
    auto& h = create();
    EXPECT_TRUE(rt.log().contains("Fetching data..."));
    // Waits without a frame: the fetch is over, but its result has not been taken yet.
    service.waitIdle();
    EXPECT_EQ(h.adDelay, "10") << "nothing is copied off the main thread";
    host.frame();
    // The member pointer reads the C++ field itself, while remoteValue looks the key up by name;
    // both routes must agree. Rwd2xPanel shows that a good fetch overwrites a default even when
    // the service has no value, turning "0" into "".
    for (const auto& k : FireBaseRemoteConfig::keys()) {
        EXPECT_EQ(h.*k.field, k.name == std::string("Rwd2xPanel") ? "" : "remote-" + std::string(k.name)) << k.name;
        EXPECT_EQ(remoteValue(k.name), h.*k.field) << "lower floors read the same value by its key";
    }
    EXPECT_EQ(remoteValue("notOurs"), "") << "a key the game does not know";
    EXPECT_TRUE(rt.log().contains("Remote data loaded and ready for use. Last fetch time "));
    EXPECT_TRUE(rt.log().contains("Key :adDelay Value: remote-adDelay"));
    // The log lists what the service returned, including the key that remoteValue answers with an
    // empty string.
    EXPECT_TRUE(rt.log().contains("Key :notOurs Value: x"));
    EXPECT_TRUE(rt.log().errors().empty());
}

// Starts each round with a good fetch that brings in "99", because a holder still on its defaults
// could not show that they were put back.
TEST_F(RemoteConfigHolder, AnUnsuccessfulFetchPutsTheDefaultsBack) {
    service.setValue("adDelay", "99");
    auto& h = create();
    for (auto status : {LastFetchStatus::Failure, LastFetchStatus::Pending}) {
        const std::string name(platform::toString(status));
        SCOPED_TRACE(name);
        service.setStatus(LastFetchStatus::Success);
        h.CheckRemoteConfigValues();
        settle();
        ASSERT_EQ(h.adDelay, "99");

        // Drops the earlier messages so that the error list below holds this round's entry alone.
        rt.log().clear();
        service.setStatus(status);
        auto done = h.CheckRemoteConfigValues();
        settle();
        // Completion and success are separate: the task is completed even when the status is
        // Failure or Pending, and it is the status that decides between copying and restoring.
        EXPECT_TRUE(done && done->isCompleted());
        expectDefaults(*this, h);
        EXPECT_THAT(rt.log().errors(), ::testing::ElementsAre("FetchComplete was unsuccessful\nLastFetchStatus: " + name));
    }
}

TEST_F(RemoteConfigHolder, AnUnfinishedTaskChangesNothing) {
    // Offline, creation starts no fetch, so nothing else can overwrite the "33" set below.
    net.set(NetworkReachability::NotReachable);
    auto& h = create();
    h.adDelay = "33";
    h.FetchComplete(std::make_shared<platform::RemoteTask>());
    EXPECT_EQ(h.adDelay, "33");
    EXPECT_THAT(rt.log().errors(), ::testing::ElementsAre("Retrieval hasn't finished."));
}

TEST_F(RemoteConfigHolder, ASecondHolderRemovesItselfAndTheFirstStaysPublished) {
    auto& first = create();
    auto& second = create();
    // The reference taken here turns false once its object is destroyed. After settle() the second
    // holder is gone and must not be touched directly.
    Ref<GameObject> secondObject(second.gameObject());
    settle();
    EXPECT_EQ(FireBaseRemoteConfig::instance.get(), &first);
    EXPECT_FALSE(secondObject);
    // The duplicate steps aside without a fetch of its own, so two creations cost one request.
    EXPECT_EQ(service.fetchCount(), 1);
    EXPECT_EQ(first.gameObject().scene(), &rt.scenes().persistentScene());

    // Destroying the published holder has to clear the static pointer too, or readers would follow
    // it to a dead object.
    rt.destroy(first.gameObject());
    host.frame();
    EXPECT_FALSE(FireBaseRemoteConfig::instance);
}

TEST_F(RemoteConfigHolder, ReadersSeeTheDefaultsUntilTheFetchEnds) {
    service.setValue("autoad", "0");
    // Must come before create(), which starts the fetch. The held fetch then spans ten frames in
    // which the default "120" stays readable.
    service.hold();
    auto& h = create();
    host.frames(10);
    EXPECT_EQ(h.autoad, "120");
    service.release();
    settle();
    EXPECT_EQ(h.autoad, "0");
}

TEST_F(RemoteConfigHolder, AHolderDestroyedBeforeTheFetchEndsIsLeftAlone) {
    service.hold();
    auto& h = create();
    // The holder dies while its fetch is still held, so the result arrives for an object that no
    // longer exists. The frames after the release give that late result its chance to run, and it
    // must log no error.
    rt.destroy(h.gameObject());
    host.frame();
    service.release();
    settle();
    host.frame();
    EXPECT_TRUE(rt.log().errors().empty());
}

TEST_F(RemoteConfigHolder, OperationsAreCallableByName) {
    net.set(NetworkReachability::NotReachable);
    auto& h = create();
    // Any value other than the default will do; it makes the reset to "10" visible.
    h.adDelay = "1";
    EXPECT_TRUE(rt.call(h.gameObject(), "DefaultRemote"));
    EXPECT_EQ(h.adDelay, "10");
    EXPECT_TRUE(rt.call(h.gameObject(), "CheckRemoteConfigValues"));
    // The network is still unreachable, so the one fetch comes from the call by name: reachability
    // holds back the fetch at creation, not this one.
    EXPECT_EQ(service.fetchCount(), 1);
}

}  // namespace
}  // namespace rr::game
