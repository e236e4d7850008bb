#include <gtest/gtest.h>

#include <fstream>

#include "platform/analytics/local_event_log.h"
#include "platform/analytics/local_firebase.h"
#include "platform/analytics/local_solar_engine.h"
#include "scratch_dir.h"

using namespace rr::platform;

namespace {

// A file that doesn't exist gives an empty list, so a test fails on the number of lines and not
// here.
std::vector<std::string> lines(const std::filesystem::path& file) {
    std::vector<std::string> out;
    std::ifstream in(file);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// Names run from p0 to p(n-1) with their index as an integer value: `params(25)` ends at p24 and
// meets the limit, `params(26)` is one over.
std::vector<FirebaseParameter> params(size_t n) {
    std::vector<FirebaseParameter> p;
    for (size_t i = 0; i < n; ++i) p.push_back({"p" + std::to_string(i), int64_t(i)});
    return p;
}

// Sets names, parameter counts and text values on both sides of their limits: 40 characters are
// taken and 41 refused, 25 parameters are taken and 26 refused, a text of 100 characters is taken
// and one of 101 refused.
TEST(FirebaseRules, EachRefusalNamesTheRuleItBreaks) {
    struct Case {
        std::string name;
        std::vector<FirebaseParameter> params;
        std::string rule;  // empty: taken
    };
    const std::string forty(40, 'a');
    const Case cases[] = {
        {"ad_impression", {{"ad_platform", std::string("AppLovin")}, {"value", 0.0123}, {"n", int64_t(3)}}, ""},
        {"a", {}, ""},
        {forty, params(25), ""},
        {"Level2_done", {{forty, std::string(100, 'x')}}, ""},
        {"", {}, "must not be empty"},
        {forty + "a", {}, "at most 40 characters"},
        {"1st_ride", {}, "must start with a letter"},
        {"_ride", {}, "must start with a letter"},
        {"ride-end", {}, "only letters, digits and underscores"},
        {"ride end", {}, "only letters, digits and underscores"},
        {"r\xc3\xa9sum\xc3\xa9", {}, "only letters, digits and underscores"},
        {"firebase_x", {}, "prefix \"firebase_\" is reserved"},
        {"google_x", {}, "prefix \"google_\" is reserved"},
        {"ga_x", {}, "prefix \"ga_\" is reserved"},
        {"ride", params(26), "at most 25 parameters, not 26"},
        {"ride", {{"", 1.0}}, "parameter \"\": a name must not be empty"},
        {"ride", {{"9lives", 1.0}}, "parameter \"9lives\": a name must start with a letter"},
        {"ride", {{"ga_session", 1.0}}, "parameter \"ga_session\": the prefix \"ga_\" is reserved"},
        {"ride", {{forty + "b", 1.0}}, "at most 40 characters"},
        {"ride", {{"note", std::string(101, 'x')}}, "parameter \"note\": a text value must be at most 100 characters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto error = firebaseEventError(c.name, c.params);
        if (c.rule.empty()) {
            // The message is read only when the expectation fails, which is when there is an error
            // to read.
            EXPECT_FALSE(error) << *error;
        } else {
            ASSERT_TRUE(error);
            // Looks for a part of the message, so a case may leave out the surrounding words, as
            // the one for a parameter name of 41 characters does.
            EXPECT_NE(error->find(c.rule), std::string::npos) << *error;
        }
    }
}

// The order of the members matters. The directory, the error list and the queue are built before
// the two services that use them, and destroyed after them.
struct Services : ::testing::Test {
    rr::test::ScratchDir dir;
    std::vector<std::string> errors;
    MainThreadQueue queue;
    // Both services share one directory and one constant time; that number comes back as
    // `client_ts` in each line they write.
    LocalFirebaseAnalytics firebase{dir.path() / "state", [] { return int64_t(1767225600); },
                                    [this](std::string e) { errors.push_back(std::move(e)); }};
    LocalSolarEngine solar{dir.path() / "state", [] { return int64_t(1767225600); },
                           [this](std::string e) { errors.push_back(std::move(e)); }, queue};
};

// Logs three events of which the middle one is refused. It leaves an error and no line, so the
// file holds two.
TEST_F(Services, FirebaseWritesOneLinePerEventWithItsParametersInOrderAndRefusesBrokenOnes) {
    // Multiplied as a float and widened to double later, this becomes 12.299999237060547 and not
    // 12.3. The expected line below keeps all those digits, so a writer that rounded would fail.
    const float ecpm = 0.0123f * 1000;  // what a MAX impression's ecpm is made of
    const std::vector<FirebaseParameter> impression{{"ad_platform", std::string("AppLovin")},
                                                    {"ad_source", std::string("AppLovin")},
                                                    {"ad_unit_name", std::string("3f1a9c0e5b7d2468")},
                                                    {"ad_format", std::string("REWARDED")},
                                                    {"value", 0.0123},
                                                    {"currency", std::string("USD")},
                                                    {"ecpm", double(ecpm)},
                                                    {"count", int64_t(1) << 40}};
    firebase.logEvent("ad_impression", impression);
    firebase.logEvent("ga_session", {});
    firebase.logEvent("ad_impression", std::vector<FirebaseParameter>{{"value", 4.5}});
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Firebase Analytics refused event \"ga_session\": the prefix \"ga_\" is reserved");

    EXPECT_EQ(firebase.path(), dir.path() / "state" / "firebase.jsonl");
    auto text = lines(firebase.path());
    ASSERT_EQ(text.size(), 2u);
    // The whole line is compared, with parameters in the order they were given and not sorted. The
    // count, 1 << 40, shows that integers beyond 32 bits are written in full.
    EXPECT_EQ(text[0],
              R"({"name":"ad_impression","params":{"ad_platform":"AppLovin","ad_source":"AppLovin",)"
              R"("ad_unit_name":"3f1a9c0e5b7d2468","ad_format":"REWARDED","value":0.0123,"currency":"USD",)"
              R"("ecpm":12.299999237060547,"count":1099511627776},"client_ts":1767225600})");
    // Read back, every number is the one that was logged, to the last bit.
    auto events = readEventLog(firebase.path());
    EXPECT_EQ(events[0]["params"]["value"].get<double>(), 0.0123);
    EXPECT_EQ(events[0]["params"]["ecpm"].get<double>(), double(ecpm));
    EXPECT_EQ(events[1]["params"]["value"].get<double>(), 4.5);
}

// Initialises the service and tracks one impression, then compares both lines. The answer to the
// initialisation comes through the queue and not from inside the call.
TEST_F(Services, SolarEngineWritesEachImpressionsFieldsInOrderAndAnswersItsInitialisationLater) {
    // Neither success nor anything the test expects in the end, so it shows whether the handler
    // has run: still -1 after `initSeSdk`, 0 once the queue is drained.
    int code = -1;
    solar.preInitSeSdk("key");
    SolarEngineConfig config;
    config.logEnabled = true;
    config.initCompleted = [&](int c) { code = c; };
    solar.initSeSdk("key", config);
    EXPECT_EQ(code, -1);
    queue.drain();
    EXPECT_EQ(code, 0);

    SolarEngineImpression r;
    r.ad_platform = r.mediation_platform = "MAX";
    r.ad_id = "3f1a9c0e5b7d2468";
    r.ad_type = 1;
    r.ad_ecpm = double(0.0123f * 1000);
    r.currency_type = "USD";
    solar.trackAdImpression(r);
    auto text = lines(solar.path());
    ASSERT_EQ(text.size(), 2u);
    // The key itself isn't written, just that one was given. `pre_initialized` is true because
    // `preInitSeSdk` was called first.
    EXPECT_EQ(text[0], R"({"name":"init","app_key_given":true,"pre_initialized":true,"log_enabled":true,)"
                       R"("gdpr_area":false,"client_ts":1767225600})");
    // Fields the test left alone are written too, with their defaults: `ad_appid` and `checkId` as
    // empty texts, `is_rendered` as true.
    EXPECT_EQ(text[1], R"({"name":"impression","ad_platform":"MAX","mediation_platform":"MAX","ad_appid":"",)"
                       R"("ad_id":"3f1a9c0e5b7d2468","ad_type":1,"ad_ecpm":12.299999237060547,"currency_type":"USD",)"
                       R"("is_rendered":true,"customProperties":{},"checkId":"","client_ts":1767225600})");
    EXPECT_TRUE(errors.empty());
}

TEST(JsonLinesFile, AFileThatCannotBeWrittenIsReportedOnce) {
    rr::test::ScratchDir dir;
    // A directory of that name keeps the file from being opened for writing, whatever rights the
    // test runs with.
    std::filesystem::create_directories(dir.path() / "firebase.jsonl");  // a directory in the file's place
    std::vector<std::string> errors;
    LocalFirebaseAnalytics firebase(dir.path(), [] { return int64_t(0); },
                                    [&](std::string e) { errors.push_back(std::move(e)); });
    firebase.logEvent("a", {});
    firebase.logEvent("b", {});
    // Two events were logged and both were lost, but the second failure adds no further message.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Firebase events are not kept"), std::string::npos) << errors[0];
}

}  // namespace
