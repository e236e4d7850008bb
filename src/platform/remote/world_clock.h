#pragma once
// The world-clock web service the daily calendar may take its start time from: one GET of the address,
// answered with the body's text.
#include <optional>
#include <string>

namespace rr::platform {

/// Blocks for at most a few seconds, so the caller runs it off the main thread. Only http:// and
/// https:// addresses; an answer over 64 KB, a refused connection or an error status fails with `error`
/// saying why.
std::optional<std::string> fetchWorldClock(const std::string& url, std::string& error);

}  // namespace rr::platform
