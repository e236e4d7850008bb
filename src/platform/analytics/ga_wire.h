#pragma once
// What GameAnalytics' REST API (v2) asks of a request's body: gzip, and an Authorization header that
// signs the bytes sent with the game's secret key.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rr::platform {

/// base64(HMAC-SHA256(key, bytes)).
std::string hmacSha256Base64(std::string_view key, std::string_view bytes);

/// `bytes` as one gzip member.
std::string gzipBytes(std::string_view bytes);

/// What the answer to the init request tells the game.
struct InitAnswer {
    /// False when the service has switched event collection off: only "enabled": false says so.
    bool enabled = true;
    /// The server's clock minus the device's (`deviceNow`, unix seconds); 0 when the answer has no
    /// "server_ts" of a date from 1970 to 9999.
    int64_t serverOffset = 0;
};

/// The init answer's body ({"enabled": ..., "server_ts": ..., ...}); nullopt for one that is no JSON
/// object.
std::optional<InitAnswer> readInitAnswer(std::string_view body, int64_t deviceNow);

/// A random version-4 UUID in its lower-case text form.
std::string randomUuid();

}  // namespace rr::platform
