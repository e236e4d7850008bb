#pragma once
// Runs the game's own command as a player or a script would, and keeps what it said.
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "../platform/scratch_dir.h"

namespace rr::app::test {

struct BinaryRun {
    int code = -1;  // the exit status; 128 + the signal when one ended it
    std::string out, err;

    /// The lines of standard error that contain `what`.
    int errLinesWith(const std::string& what) const {
        std::istringstream lines(err);
        int n = 0;
        for (std::string l; std::getline(lines, l);) n += l.find(what) != std::string::npos;
        return n;
    }
};

/// `ramprider ARGS`, run by the shell (so ARGS may set variables before it with `env`).
inline BinaryRun runBinary(const std::string& args, const std::string& before = "") {
    rr::test::ScratchDir scratch;
    const auto out = scratch.path() / "out", err = scratch.path() / "err";
    const std::string cmd = before + " '" + RAMPRIDER_BINARY + "' " + args + " >'" + out.string() + "' 2>'" +
                            err.string() + "' </dev/null";
    int status = std::system(cmd.c_str());
    auto slurp = [](const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    BinaryRun r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = slurp(out);
    r.err = slurp(err);
    return r;
}

}  // namespace rr::app::test
