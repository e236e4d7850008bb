#pragma once
// Opening an outside link (the store page, the privacy policy) in the device's browser or store app.
#include <string>
#include <string_view>
#include <vector>

namespace rr::platform {

class LinkOpener {
  public:
    virtual ~LinkOpener() = default;
    /// Hands `url` to the system; false when it could not even be handed over.
    virtual bool open(std::string_view url) = 0;
};

/// Opens links with xdg-open. The link goes to the program as one argument of its own, never through
/// a shell, so no character of it can become a command.
class DesktopLinkOpener : public LinkOpener {
  public:
    bool open(std::string_view url) override;
};

/// Keeps every link it is asked to open: tests and headless sessions, where nothing may pop up.
class RecordingLinkOpener : public LinkOpener {
  public:
    bool open(std::string_view url) override {
        opened.emplace_back(url);
        return true;
    }
    std::vector<std::string> opened;
};

}  // namespace rr::platform
