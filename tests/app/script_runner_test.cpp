/*
 * Runs whole scripts through ScriptRunner and checks the exit code, the printed output, the error
 * text and the number of frames played. Tests that use runScript get a new session for each
 * script, so nothing carries over unless the options name a shared store or data directory. Others
 * keep one GameSession to look inside it or to run several scripts on it, and the last test starts
 * the binary itself to check the exit codes a shell sees. Scene 99 supplies the CheckController
 * and Canvas objects that many of the scripts act on.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <functional>
#include <fstream>
#include <sstream>

#include "../platform/scratch_dir.h"
#include "app/script/runner.h"
#include "app/session.h"
#include "game/core/game_platform.h"
#include "game/core/player_prefs.h"
#include "game/scenes/sound_setup.h"
#include "platform/prefs/memory_store.h"

namespace rr::app::script {
namespace {

struct ScriptRun {
    int code;
    std::string out, err;
    int64_t frames;
};

SessionOptions seeded(uint64_t seed) {
    SessionOptions so;
    so.seed = seed;
    return so;
}

ScriptRun runScript(const std::string& text, SessionOptions so = {},
                    const std::function<void(GameSession&)>& setUp = {}) {
    GameSession session(so);
    if (setUp) setUp(session);
    std::ostringstream out, err;
    int code = ScriptRunner(session, out, err).run(text, "t.rrs");
    // The frame count has to be read here, while the session is still alive; it lets a test tell a
    // script refused up front from one that stopped part way.
    return {code, out.str(), err.str(), session.runtime().time().frameCount};
}

TEST(ScriptRunner, MalformedLinesStopWithExit2AndTheirLineNumber) {
    // Numbers that parse can still be out of range: 99999999999 does not fit a 32-bit int, and 4e7
    // seconds is too long a wait. The last group is well formed and fails only against the loaded
    // scene, so those lines need "load 99" to have run first.
    const char* bad[] = {
        // found before the first frame
        "jump 3", "frames", "frames ten", "frames -1", "frames 3 4", "wait soon", "key hold W", "key press Numpad",
        "touch down 10", "focus away", "expect field CheckController counter = 3",
        "expect feld CheckController counter == 3", "expect", "expect not", "expect scene == one",
        "until field CheckController running == true timeout soon", "prefs set Coins int 3.5",
        "until field CheckController running == true timeout 4e7", "wait 4e7", "wait -1", "clock advance 1e300",
        "clock set 4052-12-23T10:00:00Z",
        "prefs set Coins int 99999999999", "prefs set Coins float 3", "device net fiber", "device screen 0 720 96",
        "device memory-mb lots", "clock set yesterday", "clock advance", "let a-b prefs Coins", "let x nowhere Coins",
        "dump everything", "dump fields", "say \"unterminated", "expect log has \"x\"",
        "timezone", "timezone +1:00", "timezone +15:00", "timezone UTC", "timezone +01:00 now",
        // forms a later part of the game serves
        "expect sound -1", "sim ads fill", "autopilot maybe", "autopilot on now", "remote sett adDelay 3", "remote set adDelay",
        "sim max fill inter4 on", "sim admob latency all -1", "sim max init-delay soon", "sim max fill all maybe",
        "sim ad open", "sim max silent all now", "sim admob display-fail rewarded maybe", "expect ad loads inter1 yahoo == 1",
        "expect ad showing inter1", "expect ad loads all max == -1", "expect ad none now",
        "sim max reward-delay 3", "sim admob reward sometimes", "sim admob reward", "sim admob reward-delay -1",
        "sim max reward never now",
        // found when the line runs
        "expect field Nobody counter == 1", "expect field CheckController speed == 1", "call CheckController Fly",
        "call CheckController Add many", "load 7", "tap Canvas/Play",
        "expect field CheckController counter == $nothing", "expect field CheckController running == 1",
        "expect text CheckController == \"x\"", "dump fields Canvas/Nobody",
        "expect field Canvas/AddButton Button.fillAmount == 1", "remote field noSuchKey 3",
        "sim ad close",
    };
    for (const char* line : bad) {
        // The line under test is always the third, after a load and a comment, so the expected
        // "t.rrs:3" also shows that comment lines count in the numbering.
        ScriptRun r = runScript(std::string("load 99\n# a comment line\n") + line + "\nframes 1\n");
        EXPECT_EQ(r.code, 2) << line;
        EXPECT_NE(r.err.find("t.rrs:3: cannot run this line"), std::string::npos) << line << "\n" << r.err;
        EXPECT_NE(r.err.find(std::string("line:     ") + line), std::string::npos) << line << "\n" << r.err;
    }
}

TEST(ScriptRunner, ALongLineIsQuotedOnceAndCut) {
    const std::string word(10000, 'z');
    for (const std::string& line : {"frames 1 " + word, "expect scene == " + word}) {
        ScriptRun r = runScript("load 99\n" + line + "\n");
        EXPECT_NE(r.code, 0);
        EXPECT_LT(r.err.size(), 800u) << r.err.substr(0, 800);
        // The count is of the whole line, not just its long word: 9 + 10000 = 10009 characters for
        // the first and 16 + 10000 = 10016 for the second. The 800-character bound above covers
        // the entire message, so the line cannot be printed in full even once.
        EXPECT_NE(r.err.find("(" + std::to_string(line.size()) + " characters)"), std::string::npos)
            << r.err.substr(0, 800);
    }
}

TEST(ScriptRunner, AHundredThousandNotsAreReadWithoutRecursing) {
    std::string nots;
    for (int i = 0; i < 100000; ++i) nots += "not ";
    // An even number of nots cancels out, so the first line asks for scene 99. The second has one
    // more, 100001, and so asks that the scene not be 3. Reading each "not" by a nested call could
    // exhaust the stack at this depth.
    ScriptRun r = runScript("load 99\nexpect " + nots + "scene == 99\nexpect not " + nots + "scene == 3\n");
    EXPECT_EQ(r.code, 0) << r.err.substr(0, 400);
}

TEST(ScriptRunner, AMalformedLineStopsTheScriptBeforeItsFirstFrame) {
    // The first two lines are valid and would play over a hundred frames. A count of 0 shows that
    // the whole script is checked before any of it runs.
    ScriptRun r = runScript("load 99\nframes 100\nframes many\n");
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.frames, 0);
}

TEST(ScriptRunner, AFailedExpectationReportsLineExpectedAndActual) {
    ScriptRun r = runScript("load 99\ncall CheckController Add 2\nexpect field CheckController counter >= 3\nframes 1\n");
    EXPECT_EQ(r.code, 1);
    // The full text is compared here, so any change to the report's wording, indentation or order
    // must be made in this string as well. The counter starts at 0, and Add 2 leaves it one short
    // of 3.
    EXPECT_EQ(r.err,
              "t.rrs:3: expectation failed\n"
              "  line:     expect field CheckController counter >= 3\n"
              "  expected: >= 3\n"
              "  actual:   2\n");

    r = runScript("load 99\nexpect text Canvas/StatusText != \"Counter: 0\"\n");
    EXPECT_EQ(r.code, 1);
    // Text is reported in quotes, unlike the bare number above, and the operator is printed as the
    // script wrote it.
    EXPECT_NE(r.err.find("expected: != \"Counter: 0\"\n  actual:   \"Counter: 0\""), std::string::npos) << r.err;

    r = runScript("load 99\nexpect not inactive Canvas/ResultPanel\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("expected: not inactive\n  actual:   inactive"), std::string::npos) << r.err;
}

TEST(ScriptRunner, UntilRunsFramesUntilTheConditionAndFailsAfterItsTimeout) {
    ScriptRun r = runScript("load 99\ncall CheckController Begin\nuntil field CheckController running == true\n");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.frames, 1 + 120);  // the load's frame, then two seconds at 60 Hz

    // The controller needs two seconds to start running, so a one-second limit runs out first. The
    // run above gives no timeout and still passes, so the default is longer than two seconds.
    r = runScript("load 99\ncall CheckController Begin\nuntil field CheckController running == true timeout 1\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("expected: == true within 1 s\n  actual:   false"), std::string::npos) << r.err;

    // A missing object is waited for, and named when it never comes.
    r = runScript("load 99\nuntil visible Canvas/Nobody timeout 0.5\n");
    // A missing object makes a plain expect exit with 2, but until may be waiting for it to
    // appear, so running out of time is a failed expectation, 1.
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("actual:   no object at 'Canvas/Nobody'"), std::string::npos) << r.err;
}

TEST(ScriptRunner, TapFailsOnAControlThePlayerCouldNotPress) {
    struct Case {
        const char* path;
        int code;
        const char* reason;
    };
    // A control that exists but cannot be pressed is a failed expectation, 1. A path that leads to
    // no object means the line itself cannot be run, 2.
    const Case cases[] = {
        {"Canvas/LockedButton", 1, "'Canvas/LockedButton' is not interactable"},
        {"Canvas/ResultPanel", 1, "'Canvas/ResultPanel' is inactive"},
        {"Canvas/StatusText", 1, "'Canvas/StatusText' has no enabled control to click"},
        {"Canvas/NoSuchButton", 2, "no object at 'Canvas/NoSuchButton'"},
    };
    for (auto& c : cases) {
        ScriptRun r = runScript(std::string("load 99\ntap ") + c.path + "\n");
        EXPECT_EQ(r.code, c.code) << c.path;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    }
}

TEST(ScriptRunner, ExpectSoundSeesEachEffectPlayedSinceItLastLookedAcrossSceneLoads) {
    GameSession session;
    // Both scenes build their own sound manager, so loading 51 after 50 tests that an effect
    // played in the old scene is still seen from the new one.
    for (int index : {50, 51})
        session.runtime().scenes().registerScene(index, "Sound", [](Runtime& r) { game::build::soundManager(r); });
    std::ostringstream out, err;
    int code = ScriptRunner(session, out, err)
                   .run("load 50\n"
                        "expect not sound 0\n"
                        "call SoundManager PlayAudioSimple 3\n"
                        "load 51\n"
                        "expect sound 3\n"
                        "expect not sound 3\n"
                        "call SoundManager PlayAudioSimple 6\n"
                        "frames 2\n"
                        "expect not sound 3\n"
                        "expect sound 6\n"
                        "call SoundManager PlayAudioSimple 1\n"
                        "expect sound 2\n",
                        "t.rrs");
    EXPECT_EQ(code, 1);
    EXPECT_NE(err.str().find("t.rrs:12: expectation failed"), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("actual:   not played (played: 1)"), std::string::npos) << err.str();
}

TEST(ScriptRunner, RemoteValuesFromASourceRefuseRemoteSet) {
    test::ScratchDir scratch;
    auto doc = scratch.path() / "remote.json";
    std::ofstream(doc) << R"({"entries": {"adDelay": "42"}, "state": "UPDATE"})";
    SessionOptions so;
    so.remoteConfigSource = doc.string();
    // The document holds "42" as text, which compares equal to the number 42. The last line is
    // well formed, yet it exits with 2 because this session's values come from a source.
    ScriptRun r = runScript("load 99\nframes 1\nexpect field FireBaseRemoteConfig adDelay == 42\nremote set adDelay \"1\"\n", so);
    std::filesystem::remove(doc);
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("t.rrs:4: cannot run this line: remote set is refused"), std::string::npos) << r.err;
}

TEST(ScriptRunner, PreferenceCommandsAndValues) {
    platform::MemoryPreferenceStore store;
    ScriptRun r = runScript(
        "prefs set Coins int 400\n"
        "prefs set Name string \"Ann \\\"Ace\\\" Lee\"\n"
        "prefs set Old int 1\n"
        "expect prefs Coins == 400\n"
        "expect prefs Name == \"Ann \\\"Ace\\\" Lee\"\n"
        "expect prefs Missing == 0\n"
        "expect prefs MissingText == \"\"\n"
        "let before prefs Coins\n"
        "prefs set Coins int 800\n"
        "expect prefs Coins > $before\n"
        "prefs set Copy int $before\n"
        "prefs delete Old\n"
        "dump prefs\n"
        "prefs clear\n"
        "expect prefs Coins == 0\n"
        "dump prefs\n",
        [&] {
            // The options hold only a pointer, so the store must outlive the session. Keeping it
            // in the test lets its entries be checked after runScript has destroyed that session.
            SessionOptions so;
            so.store = &store;
            return so;
        }());
    EXPECT_EQ(r.code, 0) << r.err;
    // Copy is 400 because let took the value before Coins became 800. The dump is not in the order
    // of writing, as Copy comes before Name, and Old is gone. The second dump, after the clear,
    // adds nothing to the output.
    EXPECT_EQ(r.out, "Coins = 800\nCopy = 400\nName = \"Ann \\\"Ace\\\" Lee\"\n");
    EXPECT_TRUE(store.entries().empty());
}

TEST(ScriptRunner, OneSeedGivesTheSameDumpsAndAnotherSeedDoesNot) {
    const std::string script =
        "load 99\n"
        "call CheckController Begin\n"
        "key press Space\n"
        "wait 2.5\n"
        "call CheckController Complain\n"
        "dump tree\n"
        "dump fields CheckController\n"
        "dump fields Marker\n"
        "load 2\n"
        "wait 1.5\n"
        "dump tree\n"
        "dump fields fillBar\n"
        "dump log\n";
    ScriptRun a = runScript(script, seeded(7)), b = runScript(script, seeded(7)), c = runScript(script, seeded(8));
    // Checked before the dumps are compared, since two runs that failed early could also print
    // equal text.
    ASSERT_EQ(a.code, 0) << a.err;
    EXPECT_EQ(a.out, b.out);
    EXPECT_NE(a.out, c.out);  // the controller's roll comes from the seeded randomness
    // The error was logged in scene 99 but dumped after loading scene 2, so the log outlives a
    // scene change. A logged error does not fail the script either, as the exit code above is 0.
    EXPECT_NE(a.out.find("CheckController: something went wrong on purpose"), std::string::npos);
}

TEST(GameSession, TemporaryDataDirectoryGoesAwayAndAChosenOneKeepsTheStore) {
    std::filesystem::path temp;
    {
        // The inner block ends the session's life, and its destructor is what removes the
        // directory; the path is copied out so it can be checked afterwards.
        GameSession s;
        temp = s.dataDir();
        EXPECT_TRUE(std::filesystem::is_directory(temp));
    }
    EXPECT_FALSE(std::filesystem::exists(temp));

    // A chosen directory keeps the store, so a second run goes on from the first.
    test::ScratchDir scratch;
    auto chosen = scratch.path() / "data";
    SessionOptions so;
    so.dataDir = chosen;
    EXPECT_EQ(runScript("prefs set Coins int 7\n", so).code, 0);
    EXPECT_TRUE(std::filesystem::exists(chosen / "prefs.db"));
    // This is a new session with a new runner, so the 7 can only have come from the files the
    // first run left in the chosen directory.
    ScriptRun second = runScript("expect prefs Coins == 7\n", so);
    EXPECT_EQ(second.code, 0) << second.err;
    std::filesystem::remove_all(chosen);
}

TEST(GameSession, ADataDirectoryThatCannotBeMadeLeavesTheStoreInMemory) {
    SessionOptions so;
    // No directory can be created under /proc, whatever the user's rights. The script must still
    // run, with the preference readable for the rest of that session.
    so.dataDir = "/proc/no/such/dir";
    ScriptRun r = runScript("prefs set Coins int 7\nexpect prefs Coins == 7\n", so);
    EXPECT_EQ(r.code, 0) << r.err;
}

TEST(GameSession, GameCodeSeesTheSessionsStoreAndNetwork) {
    platform::MemoryPreferenceStore store;
    SessionOptions so;
    so.store = &store;
    GameSession s(so);
    // PlayerPrefs is called without naming a session, so this checks that making one connects the
    // game's global access to the store passed in its options.
    game::PlayerPrefs::SetInt("Coins", 5);
    EXPECT_EQ(store.getInt("Coins"), 5);
    EXPECT_TRUE(game::GamePlatform::current().reachability().online());

    std::ostringstream out, err;
    // Each line runs as a script of its own on the same session, so the network state has to last
    // beyond the script that set it.
    ASSERT_EQ(ScriptRunner(s, out, err).run("device net none\n"), 0) << err.str();
    EXPECT_FALSE(game::GamePlatform::current().reachability().online());
    ASSERT_EQ(ScriptRunner(s, out, err).run("device net carrier\n"), 0) << err.str();
    EXPECT_EQ(game::GamePlatform::current().reachability().reachability(), platform::NetworkReachability::ViaCarrier);
}

TEST(ScriptCommand, ExitCodesOfTheBinary) {
    test::ScratchDir scratch;  // two builds' suites may run side by side
    auto file = scratch.path() / "cli-test.rrs";
    auto exitOf = [&](const std::string& text, const std::string& extra = "") {
        // Empty text writes no file, which lets the last case below run the command on a script
        // that has been removed.
        if (!text.empty()) std::ofstream(file) << text;
        std::string cmd = std::string(RAMPRIDER_BINARY) + " script " + file.string() + extra + " >/dev/null 2>&1";
        int status = std::system(cmd.c_str());
        // A process ended by a signal gives -1, which matches none of the expected codes, so a
        // crash cannot pass for a refusal.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(exitOf("load 99\nexpect scene == 99\n"), 0);
    EXPECT_EQ(exitOf("load 99\nexpect scene == 3\n"), 1);
    EXPECT_EQ(exitOf("load 99\nfly away\n"), 2);
    EXPECT_EQ(exitOf("load 99\nscreenshot shot.png\n"), 2);  // only a run in a window has pictures
    // The script is valid here; the refused frame rate alone gives 2, the same code as a bad line.
    EXPECT_EQ(exitOf("load 99\n", " --frame-rate 0"), 2);
    std::filesystem::remove(file);
    EXPECT_EQ(exitOf(""), 2);  // the file is gone
}

}  // namespace
}  // namespace rr::app::script
