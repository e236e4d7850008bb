#pragma once
// The one way the platform talks HTTP: a blocking request on libcurl, with TLS verification on,
// http:// and https:// only (redirects included), a cap on the answer's size and a way to give up
// while the transfer is under way. Proxies come from the environment (http_proxy, https_proxy,
// no_proxy) as libcurl reads it.
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace rr::platform {

struct HttpRequest {
    std::string url;
    /// Extra header lines, "Name: value" each.
    std::vector<std::string> headers = {};
    /// A POST of these bytes; a GET without.
    std::optional<std::string> postBody = {};
    std::chrono::milliseconds connectTimeout{5000};
    /// The whole transfer, connection included.
    std::chrono::milliseconds timeout{15000};
    bool followRedirects = false;
    /// An answer of HTTP 400 or more fails like no answer, with the status in `error`.
    bool errorStatusFails = false;
    /// A longer answer is cut off there and fails.
    size_t maxAnswerBytes = size_t(1) << 20;
    /// Asked while the transfer runs; true ends it.
    std::function<bool()> giveUp = {};
    /// Called as the last of a non-empty POST body is handed to the connection, before the server can
    /// have the whole request: from then on it may have it, whatever becomes of the answer.
    std::function<void()> onSent = {};
};

struct HttpAnswer {
    /// The answer's HTTP status; 0 when no answer came (`error` says why).
    long status = 0;
    std::string body;
    /// Why the request failed, in libcurl's words for this transfer (the host, the port, the time it
    /// waited); empty when it did not.
    std::string error;
    /// The kind of failure in the same words every time, for a message that is reported once however
    /// often it repeats; empty when the request did not fail.
    std::string errorKind;
    /// `giveUp` ended the transfer.
    bool gaveUp = false;

    bool ok() const { return error.empty(); }
};

/// Blocks until the answer is in, the timeout passes or `giveUp` says so: run it off the main thread.
HttpAnswer sendHttpRequest(const HttpRequest& request);

}  // namespace rr::platform
