/*
 * Parses a whole script into steps, then runs them in order on one session and turns the result
 * into an exit code. All steps of a run share one Context, so a value stored by one line is there
 * for the next. runScriptFile wraps this for the command line: it checks the file, builds the
 * session, ties an optional window to the session's frames and hands the text to
 * ScriptRunner::run.
 */
#include "app/script/runner.h"

#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <vector>

#include <fmt/format.h>

#include "app/script/script_window.h"
#include "app/script/sound_watch.h"

namespace rr::app::script {

namespace {

std::string trimmed(std::string_view s) {
    // The carriage return is in the set so that a line ending in CR LF is shown without it.
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string_view::npos) return {};
    size_t e = s.find_last_not_of(" \t\r");
    return std::string(s.substr(b, e - b + 1));
}

/// A part of a report, cut so that a long line is not printed again in full in the reason and the
/// expected value that quote it.
std::string shown(std::string_view text) {
    constexpr size_t kMax = 160;
    // A text of 160 stays whole. One of 161 keeps its first 140 and gains a 20-character note of
    // its length, which makes 160 again.
    if (text.size() <= kMax) return std::string(text);
    return fmt::format("{}... ({} characters)", text.substr(0, kMax - 20), text.size());
}

}  // namespace

std::optional<std::vector<ScriptLine>> parseScript(std::string_view text, const Language& lang,
                                                   ScriptLineError& error) {
    std::vector<ScriptLine> lines;
    int number = 0;
    // The `<=` allows one pass at the very end of the text, so "a\n" yields a second, empty line
    // that is skipped. Without a further newline, pos becomes size + 1 and the loop ends.
    for (size_t pos = 0; pos <= text.size();) {
        size_t nl = text.find('\n', pos);
        if (nl == std::string_view::npos) nl = text.size();
        std::string_view raw = text.substr(pos, nl - pos);
        pos = nl + 1;
        // Counted before blank lines are skipped, so reported numbers match the lines of the file.
        ++number;
        try {
            auto tokens = tokenize(raw);
            if (tokens.empty()) continue;
            lines.push_back({number, trimmed(raw), lang.parseLine(tokens)});
        } catch (const LineError& e) {
            error = {number, trimmed(raw), e.what()};
            return std::nullopt;
        }
    }
    return lines;
}

ScriptRunner::ScriptRunner(GameSession& session, std::ostream& out, std::ostream& err, Language lang)
    : session_(session), out_(out), err_(err), lang_(std::move(lang)) {}

int ScriptRunner::run(std::string_view text, std::string_view sourceName) {
    auto report = [&](int number, const std::string& line, const std::string& what) {
        err_ << fmt::format("{}:{}: {}\n  line:     {}\n", sourceName, number, shown(what), shown(line));
    };

    ScriptLineError bad;
    auto lines = parseScript(text, lang_, bad);
    if (!lines) {
        report(bad.number, bad.text, fmt::format("cannot run this line: {}", bad.reason));
        return 2;
    }

    Context ctx(session_, out_);
    // Stays empty unless setScreenshot was called before run.
    ctx.screenshot = screenshot_;
    // Counts effects from the first frame on; also after each line, for effects a call or a tap played
    // outside a frame, before a scene load can take their manager away.
    auto& sounds = session_.runtime().service<SoundWatch>();
    for (auto& l : *lines) {
        try {
            l.step(ctx);
            sounds.sample();
        } catch (const LineError& e) {
            report(l.number, l.text, fmt::format("cannot run this line: {}", e.what()));
            return 2;
        } catch (const ExpectationFailed& f) {
            // ExpectationFailed has no base class, so the std::exception handler below would not
            // catch it.
            report(l.number, l.text, "expectation failed");
            err_ << fmt::format("  expected: {}\n  actual:   {}\n", shown(f.expected), shown(f.actual));
            return 1;
        } catch (const std::exception& e) {
            report(l.number, l.text, fmt::format("the game failed while running this line: {}", e.what()));
            return 1;
        }
        // Pushes out what this line wrote before a later line can report on err_.
        out_.flush();
    }
    return 0;
}

int runScriptFile(const std::filesystem::path& file, const ScriptOptions& opts) {
    if (opts.window && !ScriptWindow::available()) {
        std::cerr << "ramprider: the front end is not built into this binary\n";
        return 2;
    }
    // The error_code overloads report trouble without throwing. A path that does not exist passes
    // this check and fails at the open below.
    std::error_code ec;
    if (std::filesystem::exists(file, ec) && !std::filesystem::is_regular_file(file, ec)) {
        std::cerr << fmt::format("ramprider: the script '{}' is not a file\n", file.string());
        return 2;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::cerr << fmt::format("ramprider: cannot read the script '{}'\n", file.string());
        return 2;
    }
    std::stringstream text;
    // An empty file leaves the text empty, which runs as zero lines and returns 0.
    text << in.rdbuf();

    SessionOptions so;
    so.seed = opts.seed;
    so.frameRate = opts.frameRate;
    so.dataDir = opts.dataDir;
    so.remoteConfigSource = opts.remoteConfigSource;
    so.devKeys = opts.devKeys;
    try {
        GameSession session(so);
        ScriptRunner runner(session, std::cout, std::cerr);
        // Declared after the session so that it is destroyed first, since the window holds
        // references into the session. Both callbacks copy `opened`, but it captures by reference,
        // so they share this one window and whichever is called first opens it.
        std::unique_ptr<ScriptWindow> window;
        if (opts.window) {
            // Opened at the first frame, so that `device screen` lines before it give its size.
            auto opened = [&]() -> ScriptWindow& {
                if (!window) window = std::make_unique<ScriptWindow>(session, opts.frameRate);
                return *window;
            };
            session.setFrameObserver([opened] {
                if (!opened().show()) throw std::runtime_error("the window was closed");
            });
            runner.setScreenshot([opened](const std::string& path) {
                std::string error;
                // As a LineError this ends the run with 2, where the closed window's
                // runtime_error, thrown during a step, ends it with 1.
                if (!opened().screenshot(path, error)) throw LineError(fmt::format("cannot write the screenshot: {}", error));
            });
        }
        return runner.run(text.str(), file.string());
    } catch (const std::exception& e) {
        // Gets what run does not handle itself, such as a session that fails to build.
        std::cerr << fmt::format("ramprider: {}\n", e.what());
        return 2;
    }
}

}  // namespace rr::app::script
