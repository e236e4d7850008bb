#include "platform/remote/desktop_remote_config.h"

#include <fstream>
#include <mutex>
#include <sstream>

#include <curl/curl.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace rr::platform {

namespace {

bool isHttp(const std::string& s) { return s.starts_with("http://") || s.starts_with("https://"); }

size_t collect(char* data, size_t size, size_t n, void* out) {
    static_cast<std::string*>(out)->append(data, size * n);
    return size * n;
}

}  // namespace

DesktopRemoteConfig::DesktopRemoteConfig(std::string source, std::function<void(std::string)> onError)
    : source_(std::move(source)), onError_(std::move(onError)) {
    static std::once_flag curlReady;
    std::call_once(curlReady, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

FetchResult DesktopRemoteConfig::parseDocument(const std::string& text, std::string& error) {
    FetchResult r;
    auto doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        error = "the answer is not a JSON object";
        return r;
    }
    std::string state = doc.value("state", doc.contains("entries") ? "UPDATE" : "EMPTY_CONFIG");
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
        error = fmt::format("unknown state \"{}\"", state);
        return r;
    }
    r.status = LastFetchStatus::Success;
    r.values = std::move(values);
    return r;
}

bool DesktopRemoteConfig::download(std::string& body, std::string& error) const {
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
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    CURLcode rc = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    if (rc != CURLE_OK) error = *detail ? detail : curl_easy_strerror(rc);
    return rc == CURLE_OK;
}

FetchResult DesktopRemoteConfig::produce() {
    std::string body, error;
    bool got;
    if (isHttp(source_)) {
        got = download(body, error);
    } else {
        std::string path = source_.starts_with("file://") ? source_.substr(7) : source_;
        std::ifstream in(path, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        got = in.good() || in.eof();
        if (!in.is_open()) got = false, error = "cannot read the file";
        body = ss.str();
    }
    FetchResult r;
    if (got) r = parseDocument(body, error);
    if (r.status != LastFetchStatus::Success && onError_)
        onError_(fmt::format("remote configuration {}: fetch failed: {}", source_, error));
    return r;
}

}  // namespace rr::platform
