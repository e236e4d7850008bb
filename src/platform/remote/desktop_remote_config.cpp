#include "platform/remote/desktop_remote_config.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include <curl/curl.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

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

struct Download {
    std::function<bool()> closing;
    std::string body;
    bool tooLarge = false;
};

size_t collect(char* data, size_t size, size_t n, void* out) {
    auto* d = static_cast<Download*>(out);
    if (d->body.size() + size * n > kMaxAnswerBytes) {
        d->tooLarge = true;
        return 0;  // anything short of `n` ends the transfer
    }
    d->body.append(data, size * n);
    return size * n;
}

int keepGoing(void* download, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Download*>(download)->closing() ? 1 : 0;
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
    : source_(std::move(source)), onError_(std::move(onError)) {
    static std::once_flag curlReady;
    std::call_once(curlReady, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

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
    CURL* curl = curl_easy_init();
    if (!curl) {
        error = "cannot start an HTTP request";
        return false;
    }
    char detail[CURL_ERROR_SIZE] = "";
    curl_easy_setopt(curl, CURLOPT_URL, source_.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 5L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 15L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, detail);
    Download d;
    d.closing = [this] { return closing(); };
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &d);
    // A closing game does not wait for a slow server.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, keepGoing);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &d);
    CURLcode rc = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    if (d.tooLarge)
        error = fmt::format("the answer is larger than {} MB; the rest was refused", kMaxAnswerBytes >> 20);
    else if (rc == CURLE_ABORTED_BY_CALLBACK) error = "given up: the game is closing";
    else if (rc != CURLE_OK) error = *detail ? detail : curl_easy_strerror(rc);
    body = std::move(d.body);
    return rc == CURLE_OK;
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
