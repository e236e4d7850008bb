#include "platform/remote/desktop_remote_config.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/http/http_client.h"

namespace rr::platform {

namespace {

bool isHttp(const std::string& s) { return s.starts_with("http://") || s.starts_with("https://"); }

/// The scheme of a URL ("ftp" of "ftp://host/x"); empty for a path.
std::string_view schemeOf(std::string_view source) {
    size_t end = source.find("://");
    if (end == std::string_view::npos || end == 0 || !std::isalpha(static_cast<unsigned char>(source[0])))
        return {};
    for (char c : source.substr(0, end))
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return {};
    return source.substr(0, end);
}

// The game's answer is a few kilobytes; anything near this is a broken or hostile server.
constexpr size_t kMaxAnswerBytes = size_t(4) << 20;
// The service's values are text; a value nested deeper than this is no configuration of ours, and
// would cost the recursive steps after the parse (the dump of a value) a stack frame per level.
constexpr int kMaxDepth = 32;

/// `text` as it goes into a message, cut to 40 characters.
std::string brief(std::string_view text) {
    return text.size() <= 40 ? std::string(text) : std::string(text.substr(0, 37)) + "...";
}

/// Reads a local answer file, refusing what is no file (a FIFO would block the fetch forever) and
/// what is too large to be one.
bool readAnswerFile(const std::string& path, std::string& body, std::string& error) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (!std::filesystem::exists(status)) {
        error = "cannot read the file";
        return false;
    }
    if (!std::filesystem::is_regular_file(status)) {
        error = "not a regular file";
        return false;
    }
    if (std::filesystem::file_size(path, ec) > kMaxAnswerBytes) {
        error = fmt::format("the file is larger than {} MB", kMaxAnswerBytes >> 20);
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    if (!in.is_open() || !(in.good() || in.eof())) {
        error = "cannot read the file";
        return false;
    }
    body = ss.str();
    return true;
}

}  // namespace

DesktopRemoteConfig::DesktopRemoteConfig(std::string source, std::function<void(std::string)> onError)
    : source_(std::move(source)), onError_(std::move(onError)) {}

FetchResult DesktopRemoteConfig::parseDocument(const std::string& text, std::string& error) {
    FetchResult r;
    bool tooDeep = false;
    auto doc = nlohmann::json::parse(
        text,
        [&tooDeep](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
            tooDeep = tooDeep || depth > kMaxDepth;
            return !tooDeep;
        },
        false);
    if (tooDeep) {
        error = fmt::format("the answer nests values more than {} deep", kMaxDepth);
        return r;
    }
    if (doc.is_discarded() || !doc.is_object()) {
        error = "the answer is not a JSON object";
        return r;
    }
    std::string state = doc.contains("entries") ? "UPDATE" : "EMPTY_CONFIG";
    if (auto it = doc.find("state"); it != doc.end()) {
        if (!it->is_string()) {
            error = fmt::format("\"state\" must be text, not {}", it->type_name());
            return r;
        }
        state = it->get<std::string>();
    }
    if (state == "NO_CHANGE") {
        r.status = LastFetchStatus::Success;
        return r;
    }
    std::map<std::string, std::string> values;
    if (state == "UPDATE") {
        auto it = doc.find("entries");
        if (it == doc.end() || !it->is_object()) {
            error = "\"entries\" is missing or not an object";
            return r;
        }
        // The service sends every value as text; anything else is taken in its JSON spelling.
        for (auto& [k, v] : it->items()) values[k] = v.is_string() ? v.get<std::string>() : v.dump();
    } else if (state != "EMPTY_CONFIG" && state != "NO_TEMPLATE") {
        error = fmt::format("unknown state \"{}\"", brief(state));
        return r;
    }
    r.status = LastFetchStatus::Success;
    r.values = std::move(values);
    return r;
}

bool DesktopRemoteConfig::download(std::string& body, std::string& error) {
    // A closing game does not wait for a slow server.
    HttpAnswer answer = sendHttpRequest({.url = source_,
                                         .connectTimeout = std::chrono::seconds(5),
                                         .timeout = std::chrono::seconds(15),
                                         .followRedirects = true,
                                         .errorStatusFails = true,
                                         .maxAnswerBytes = kMaxAnswerBytes,
                                         .giveUp = [this] { return closing(); }});
    if (!answer.ok()) {
        error = answer.gaveUp ? "given up: the game is closing" : std::move(answer.error);
        return false;
    }
    body = std::move(answer.body);
    return true;
}

FetchResult DesktopRemoteConfig::produce() {
    std::string body, error;
    bool got;
    if (isHttp(source_)) {
        got = download(body, error);
    } else if (std::string_view scheme = schemeOf(source_); !scheme.empty() && scheme != "file") {
        got = false;
        error = fmt::format("{}:// is not a source the game reads (http://, https://, file:// or a path)",
                            brief(scheme));
    } else {
        got = readAnswerFile(source_.starts_with("file://") ? source_.substr(7) : source_, body, error);
    }
    FetchResult r;
    if (got) r = parseDocument(body, error);
    if (r.status != LastFetchStatus::Success && onError_)
        onError_(fmt::format("remote configuration {}: fetch failed: {}", source_, error));
    return r;
}

}  // namespace rr::platform
