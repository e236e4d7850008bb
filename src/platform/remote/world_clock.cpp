#include "platform/remote/world_clock.h"

#include "platform/http/http_client.h"

namespace rr::platform {

std::optional<std::string> fetchWorldClock(const std::string& url, std::string& error) {
    if (!url.starts_with("http://") && !url.starts_with("https://")) {
        error = "not an http:// or https:// address";
        return std::nullopt;
    }
    // A clock that answers late is a wrong clock: the calendar keeps the device's time instead.
    HttpAnswer answer = sendHttpRequest({.url = url,
                                         .connectTimeout = std::chrono::seconds(3),
                                         .timeout = std::chrono::seconds(5),
                                         .errorStatusFails = true,
                                         .maxAnswerBytes = 64 << 10});
    if (!answer.ok()) {
        error = std::move(answer.error);
        return std::nullopt;
    }
    return std::move(answer.body);
}

}  // namespace rr::platform
