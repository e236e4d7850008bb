/*
 * Runs one blocking HTTP exchange on libcurl per call and reports the outcome as an HttpAnswer. A
 * Transfer on the stack ties the request to its answer, and curl hands it back to the callbacks
 * that gather the answer, feed the POST body and poll for a stop. They run inside
 * curl_easy_perform on the calling thread, so they share it without a lock. A failed request ends
 * with status 0 and an empty body.
 */
#include "platform/http/http_client.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include <curl/curl.h>
#include <fmt/format.h>

namespace rr::platform {

namespace {

// Holds references only, so it must not outlive the sendHttpRequest call whose locals it points
// at.
struct Transfer {
    const HttpRequest& request;
    HttpAnswer& answer;
    bool tooLarge = false;
    size_t bodySent = 0;  // bytes of the POST body handed to curl
};

size_t collect(char* data, size_t size, size_t n, void* out) {
    auto& t = *static_cast<Transfer*>(out);
    // Tested before appending, so the body never grows past the cap: with a cap of 1000 and 900
    // bytes held, a piece of 100 fits and one of 101 is refused whole.
    if (t.answer.body.size() + size * n > t.request.maxAnswerBytes) {
        t.tooLarge = true;
        return 0;  // anything short of `n` ends the transfer
    }
    t.answer.body.append(data, size * n);
    return size * n;
}

int keepGoing(void* out, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto& t = *static_cast<Transfer*>(out);
    t.answer.gaveUp = t.request.giveUp();
    return t.answer.gaveUp ? 1 : 0;
}

// The POST body, handed to curl piece by piece; `onSent` runs as the last piece is handed over, before
// it can have reached the server, so a request the server has is never one the caller thinks unsent.
size_t supplyBody(char* into, size_t size, size_t n, void* out) {
    auto& t = *static_cast<Transfer*>(out);
    const std::string& body = *t.request.postBody;
    // A body of 100 bytes and room for 64 gives pieces of 64, 36 and then 0, which tells curl the
    // body is over. The `piece > 0` test below keeps that last empty call from running `onSent`
    // again.
    const size_t piece = std::min(size * n, body.size() - t.bodySent);
    std::memcpy(into, body.data() + t.bodySent, piece);
    t.bodySent += piece;
    if (piece > 0 && t.bodySent == body.size()) t.request.onSent();
    return piece;
}

/// "64 KB", "4 MB": a cap as a player reads it.
std::string sizeText(size_t bytes) {
    return bytes >= (size_t(1) << 20) ? fmt::format("{} MB", bytes >> 20) : fmt::format("{} KB", bytes >> 10);
}

}  // namespace

HttpAnswer sendHttpRequest(const HttpRequest& request) {
    // Worker threads may make the first request together; the flag lets one initialise curl while
    // the others wait.
    static std::once_flag curlReady;
    std::call_once(curlReady, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    HttpAnswer answer;
    CURL* curl = curl_easy_init();
    if (!curl) {
        answer.error = answer.errorKind = "cannot start an HTTP request";
        return answer;
    }
    Transfer transfer{request, answer};
    char detail[CURL_ERROR_SIZE] = "";
    curl_slist* headers = nullptr;
    for (const auto& h : request.headers) headers = curl_slist_append(headers, h.c_str());

    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, request.followRedirects ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, request.errorStatusFails ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(request.connectTimeout.count()));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(request.timeout.count()));
    // The requests run on worker threads, where the alarm signal curl would time a lookup with is unsafe.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, detail);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    // An empty body takes the other branch, since supplyBody would have no last piece to report.
    if (request.postBody && request.onSent && !request.postBody->empty()) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, supplyBody);
        curl_easy_setopt(curl, CURLOPT_READDATA, &transfer);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.postBody->size()));
    } else if (request.postBody) {
        // curl keeps this pointer without copying, so `request` must stay unchanged until the
        // transfer ends. The explicit size lets the body contain zero bytes.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.postBody->data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.postBody->size()));
    }
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    // keepGoing calls `giveUp` unchecked, so it is installed only when there is one; curl skips it
    // unless NOPROGRESS is off.
    if (request.giveUp) {
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, keepGoing);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    }
    const CURLcode rc = curl_easy_perform(curl);
    if (rc == CURLE_OK) curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
    // curl uses the header list in place, so it is freed only after the transfer.
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);

    // Comes first because curl sees the refusal in collect as a mere write error, which would hide
    // the real reason.
    if (transfer.tooLarge) {
        answer.error = answer.errorKind =
            fmt::format("the answer is larger than {}; the rest was refused", sizeText(request.maxAnswerBytes));
    } else if (rc != CURLE_OK) {
        answer.errorKind = curl_easy_strerror(rc);
        answer.error = *detail ? detail : answer.errorKind;
    }
    if (!answer.ok()) {
        // Pieces may have arrived before the failure; a caller must not take them for an answer.
        answer.status = 0;
        answer.body.clear();
    }
    return answer;
}

}  // namespace rr::platform
