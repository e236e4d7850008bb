#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/script/language.h"
#include "app/session.h"

namespace rr::app::script {

/// One line of a script that does something, parsed.
struct ScriptLine {
    int number;
    std::string text;
    Step step;
};

/// Where a script stopped being read: the line's number and text, and why it cannot run.
struct ScriptLineError {
    int number = 0;
    std::string text;
    std::string reason;
};

/// Reads every line of `text` before anything runs; nullopt, with `error` set, at the first line that
/// cannot run. Blank lines and comments are left out.
std::optional<std::vector<ScriptLine>> parseScript(std::string_view text, const Language& lang,
                                                   ScriptLineError& error);

/// Runs a scenario script against a session, line by line: 0 when every expectation held, 1 at the
/// first that failed, 2 at the first line that cannot run. The whole text is parsed before the first
/// frame, so a malformed line stops the script before it has changed anything. Reports go to `err`
/// with the line number, the line, and the expected and actual values; dumps go to `out`.
class ScriptRunner {
public:
    ScriptRunner(GameSession& session, std::ostream& out, std::ostream& err, Language lang = Language::standard());
    int run(std::string_view text, std::string_view sourceName = "script");
    /// How `screenshot FILE` writes its picture; a LineError from it stops the script.
    void setScreenshot(std::function<void(const std::string&)> f) { screenshot_ = std::move(f); }

private:
    GameSession& session_;
    std::ostream& out_;
    std::ostream& err_;
    Language lang_;
    std::function<void(const std::string&)> screenshot_;
};

struct ScriptOptions {
    uint64_t seed = 1;
    double frameRate = 60;
    std::optional<std::filesystem::path> dataDir;
    std::optional<std::string> remoteConfigSource;
    bool window = false;
    bool devKeys = false;
};

/// `ramprider script FILE`: a fresh session on the options, then the file.
int runScriptFile(const std::filesystem::path& file, const ScriptOptions& opts);

}  // namespace rr::app::script
