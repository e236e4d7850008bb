#pragma once
// What GameAnalytics' REST API (v2) asks of a request's body: gzip, and an Authorization header that
// signs the bytes sent with the game's secret key.
#include <string>
#include <string_view>

namespace rr::platform {

/// base64(HMAC-SHA256(key, bytes)).
std::string hmacSha256Base64(std::string_view key, std::string_view bytes);

/// `bytes` as one gzip member.
std::string gzipBytes(std::string_view bytes);

/// A random version-4 UUID in its lower-case text form.
std::string randomUuid();

}  // namespace rr::platform
