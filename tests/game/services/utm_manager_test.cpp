/*
 * Checks that a promoted app's package name becomes a store link with this game as referrer, and
 * that a malformed name opens nothing. A recording opener takes the links, so the tests read back
 * what would have been opened.
 */
#include <gtest/gtest.h>

#include "engine/core/runtime.h"
#include "game/core/game_platform.h"
#include "game/services/utm_manager.h"

namespace rr::game {
namespace {

TEST(UTMManager, OpensThePromotedAppsStorePageWithThisGamesReferrer) {
    Runtime rt;
    platform::RecordingLinkOpener links;
    rt.service<GamePlatform>().setLinks(&links);
    auto& utm = rt.createObject("UTMManager").addComponent<UTMManager>();
    rt.call(utm, "UTM", Value(std::string("com.maker.other_game2")));
    ASSERT_EQ(links.opened.size(), 1u);
    // The equals sign inside the referrer is written as %3D, which keeps utm_source and its value
    // together as one parameter of the outer link.
    EXPECT_EQ(links.opened[0], "https://play.google.com/store/apps/details?id=com.maker.other_game2"
                               "&referrer=utm_source%3Dcom.ramprider.game");
}

TEST(UTMManager, RefusesAPackageNameThatIsNotOfTheStoresForm) {
    // The entries break the form in different ways: no dot, an empty part, a part that starts with
    // a digit, or a character such as a space, quote, ampersand or semicolon that would change the
    // link.
    const char* hostile[] = {
        "",
        "nodots",
        "com.maker game",
        "com.maker.\"game\"",
        "com.maker.game&id=https://evil.example/x",
        "com.maker.game https://evil.example",
        "com..maker",
        "com.1maker",
        ".com.maker",
        "com.maker.",
        "com.maker;rm -rf",
    };
    Runtime rt;
    platform::RecordingLinkOpener links;
    rt.service<GamePlatform>().setLinks(&links);
    auto& utm = rt.createObject("UTMManager").addComponent<UTMManager>();
    for (const char* p : hostile) {
        EXPECT_FALSE(UTMManager::storeLink(p)) << p;
        utm.UTM(p);
    }
    EXPECT_TRUE(links.opened.empty());
    // A refused name logs one error over both calls above, so the total equals the number of
    // entries, 11.
    EXPECT_EQ(rt.log().errors().size(), std::size(hostile));
}

}  // namespace
}  // namespace rr::game
