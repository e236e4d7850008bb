// Behaviour every preference store shares, run against each implementation.
#include <filesystem>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "platform/prefs/memory_store.h"
#include "store_fixtures.h"

namespace rr::platform {
namespace {

// store_ is declared after makers_ and so destroyed first: a file-backed store closes while its
// message list and directory still exist.
class StoreSemantics : public ::testing::TestWithParam<StoreKind> {
protected:
    void SetUp() override { store_ = makers_.make(GetParam()); }
    // The message is evaluated only on failure, so front() is not called on an empty list.
    void TearDown() override { EXPECT_TRUE(makers_.errors.empty()) << makers_.errors.front(); }
    StoreMakers makers_;
    std::unique_ptr<PreferenceStore> store_;
};

TEST_P(StoreSemantics, AbsentKeysReadAsTheReadersDefault) {
    auto& s = *store_;
    EXPECT_EQ(s.getInt("Coins"), 0);
    EXPECT_EQ(s.getInt("MusicVolume", 4), 4);
    EXPECT_EQ(s.getString("LastRewardTime"), "");
    EXPECT_EQ(s.getString("LastRewardTime", "never"), "never");
    EXPECT_FALSE(s.hasKey("Coins"));
}

TEST_P(StoreSemantics, WritesReplaceAndAreSeenAtOnce) {
    auto& s = *store_;
    s.setInt("Coins", 400);
    // The lowest int, written as a subtraction because 2147483648 doesn't fit an int literal.
    s.setInt("Coins", -2147483647 - 1);
    EXPECT_EQ(s.getInt("Coins", 7), -2147483647 - 1);
    s.setString("LastFreeTurnTimeTicks", "638000000000000000");
    EXPECT_EQ(s.getString("LastFreeTurnTimeTicks"), "638000000000000000");
    EXPECT_TRUE(s.hasKey("Coins"));
}

TEST_P(StoreSemantics, ReadingAsTheOtherTypeGivesTheDefault) {
    auto& s = *store_;
    s.setInt("Sound", 1);
    s.setString("LastRewardTime", "12");
    EXPECT_EQ(s.getString("Sound", "x"), "x");
    // Text that looks like a number is not converted: "12" still gives the default.
    EXPECT_EQ(s.getInt("LastRewardTime", -5), -5);
    // A write of the other type replaces the entry's type as well as its value.
    s.setString("Sound", "on");
    EXPECT_EQ(s.getInt("Sound", 9), 9);
    EXPECT_EQ(s.getString("Sound"), "on");
}

TEST_P(StoreSemantics, DeleteRemovesOnlyThatKey) {
    auto& s = *store_;
    s.setString("LastFreeTurnTimeTicks", "1");
    s.setInt("dailyon", 0);
    s.deleteKey("LastFreeTurnTimeTicks");
    // Deleting an absent key must do nothing and report nothing.
    s.deleteKey("NeverWritten");
    EXPECT_FALSE(s.hasKey("LastFreeTurnTimeTicks"));
    EXPECT_EQ(s.getString("LastFreeTurnTimeTicks", "gone"), "gone");
    EXPECT_TRUE(s.hasKey("dailyon"));
    s.deleteAll();
    EXPECT_TRUE(s.entries().empty());
}

TEST_P(StoreSemantics, KeysAreCaseSensitiveAndTakenByteForByte) {
    auto& s = *store_;
    s.setInt("interLoaded", 1);
    s.setInt("InterLoaded", 2);
    // The explicit length keeps the zero byte; without it the string would end after "a". A store
    // that treats values as C strings fails here.
    s.setString("Nom\xc3\xa9", std::string("a\0b", 3));
    EXPECT_EQ(s.getInt("interLoaded"), 1);
    EXPECT_EQ(s.getInt("InterLoaded"), 2);
    EXPECT_EQ(s.getString("Nom\xc3\xa9"), std::string("a\0b", 3));
    auto all = s.entries();
    ASSERT_EQ(all.size(), 3u);
    // Byte order puts capitals first: 'I' (0x49), 'N' (0x4e), then 'i' (0x69).
    EXPECT_EQ(all[0].first, "InterLoaded");  // sorted by key
}

// The lambda names each run after its kind, so results end in /Memory or /Sqlite instead of an
// index. GoogleTest needs these names to be unique.
INSTANTIATE_TEST_SUITE_P(Stores, StoreSemantics, ::testing::ValuesIn(allStoreKinds()),
                         [](const auto& info) { return std::string(storeKindName(info.param)); });

}  // namespace
}  // namespace rr::platform
