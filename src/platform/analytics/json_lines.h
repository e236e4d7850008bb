#pragma once
// A file of one JSON object a line, appended to and flushed line by line: the desktop builds' stand-ins
// of the analytics services keep their events so, for `jq`, scripts and tests.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace rr::platform {

class JsonLinesFile {
public:
    using Clock = std::function<int64_t()>;  // unix seconds
    using ErrorSink = std::function<void(std::string)>;

    /// Appends to `file`, creating its directory. A file that cannot be written is reported once to
    /// `errors`, naming `what` is lost; the game goes on.
    JsonLinesFile(std::filesystem::path file, ErrorSink errors, std::string what);

    const std::filesystem::path& path() const { return path_; }
    void append(const nlohmann::json& line) { appendLine(line.dump()); }
    /// Keys in the order they were added in.
    void append(const nlohmann::ordered_json& line) { appendLine(line.dump()); }

private:
    void appendLine(const std::string& text);

    std::filesystem::path path_;
    ErrorSink errors_;
    std::string what_;
    std::ofstream out_;
    bool failed_ = false;
};

}  // namespace rr::platform
