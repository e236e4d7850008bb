#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace rr::test {

/// A fresh directory under the system's temporary directory, removed with everything in it.
class ScratchDir {
public:
    ScratchDir() {
        std::string t = (std::filesystem::temp_directory_path() / "rr-test-XXXXXX").string();
        path_ = mkdtemp(t.data()) ? std::filesystem::path(t) : std::filesystem::path();
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace rr::test
