#pragma once
// The consent SDK used with the ad networks, shaped as the game calls it: update the consent
// information for a request, ask whether a form is available and what the status is, load the form and
// show it. Callbacks come on the game's main thread.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rr::platform {

enum class ConsentStatus { Unknown, Required, NotRequired, Obtained };
enum class DebugGeography { Disabled, EEA, NotEEA };

std::string_view consentStatusName(ConsentStatus s);

struct ConsentDebugSettings {
    DebugGeography geography = DebugGeography::Disabled;
    std::vector<std::string> testDeviceHashedIds;
};

struct ConsentRequestParameters {
    bool tagForUnderAgeOfConsent = false;
    ConsentDebugSettings debugSettings;
};

struct FormError {
    int ErrorCode = 0;
    std::string Message;
};
using FormErrorOrNone = std::optional<FormError>;

class ConsentForm {
public:
    virtual ~ConsentForm() = default;
    /// Puts the form up; `onDismissed` runs when the player has closed it, with or without consent.
    virtual void Show(std::function<void(FormErrorOrNone)> onDismissed) = 0;
};

class ConsentSdk {
public:
    virtual ~ConsentSdk() = default;
    virtual void Update(const ConsentRequestParameters& request, std::function<void(FormErrorOrNone)> done) = 0;
    virtual bool IsConsentFormAvailable() const = 0;
    virtual ConsentStatus consentStatus() const = 0;
    virtual void LoadForm(std::function<void(std::shared_ptr<ConsentForm>, FormErrorOrNone)> done) = 0;
    /// Forgets the stored decision.
    virtual void Reset() = 0;
};

}  // namespace rr::platform
