#include "platform/remote/world_clock.h"

#include <curl/curl.h>

namespace rr::platform {

namespace {

constexpr size_t kMaxAnswerBytes = 64 << 10;

struct Answer {
    std::string body;
    bool tooLarge = false;
};

size_t collect(char* data, size_t size, size_t n, void* out) {
    auto& a = *static_cast<Answer*>(out);
    if (a.body.size() + size * n > kMaxAnswerBytes) {
        a.tooLarge = true;
        return 0;
    }
    a.body.append(data, size * n);
    return size * n;
}

}  // namespace

std::optional<std::string> fetchWorldClock(const std::string& url, std::string& error) {
    if (!url.starts_with("http://") && !url.starts_with("https://")) {
        error = "not an http:// or https:// address";
        return std::nullopt;
    }
    CURL* curl = curl_easy_init();
    if (!curl) {
        error = "cannot start an HTTP request";
        return std::nullopt;
    }
    char detail[CURL_ERROR_SIZE] = "";
    Answer answer;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    // A clock that answers late is a wrong clock: the calendar keeps the device's time instead.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 3L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 5L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, detail);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
    const CURLcode rc = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    if (answer.tooLarge) {
        error = "the answer is larger than 64 KB";
        return std::nullopt;
    }
    if (rc != CURLE_OK) {
        error = *detail ? detail : curl_easy_strerror(rc);
        return std::nullopt;
    }
    return answer.body;
}

}  // namespace rr::platform
