#pragma once
#include <functional>
#include <string>

#include "platform/remote/remote_config_base.h"

namespace rr::platform {

/// Remote configuration on the desktop: a JSON document read from a file or fetched over HTTP(S), in the
/// shape of the remote-configuration REST answer, {"entries": {"key": "value", ...}, "state": "UPDATE"},
/// so a real endpoint can serve it. An answer over 4 MB, a source that is no regular file and a value
/// nested more than 32 deep fail the fetch.
class DesktopRemoteConfig : public ThreadedRemoteConfig {
public:
    /// `source` is a file path, a file:// URL or an http:// or https:// URL. `onError` gets one line per
    /// failed fetch, on the fetch's thread.
    explicit DesktopRemoteConfig(std::string source, std::function<void(std::string)> onError = {});
    ~DesktopRemoteConfig() override { stopThreads(); }

    /// Reads a fetch answer; `error` says what is wrong when it fails.
    static FetchResult parseDocument(const std::string& text, std::string& error);

protected:
    FetchResult produce() override;

private:
    bool download(std::string& body, std::string& error);

    std::string source_;
    std::function<void(std::string)> onError_;
};

}  // namespace rr::platform
