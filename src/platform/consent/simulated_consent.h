#pragma once
// The consent SDK as its development build behaves: a stored decision is kept across launches (in the
// data directory, as the SDK keeps its own); without one, a request whose debug geography is the EEA
// must ask (Required, a form available) and any other needs nothing (NotRequired, no form). Tests and
// scripts can force a status, provoke an error at the next update or form load, and answer the form.
#include <filesystem>
#include <memory>
#include <optional>

#include "platform/consent/consent_sdk.h"
#include "platform/main_thread_queue.h"

namespace rr::platform {

class SimulatedConsent : public ConsentSdk {
public:
    static constexpr const char* kStoreFile = "consent.json";

    SimulatedConsent(std::filesystem::path dataDir, MainThreadQueue& mainThread);

    void Update(const ConsentRequestParameters& request, std::function<void(FormErrorOrNone)> done) override;
    bool IsConsentFormAvailable() const override { return formAvailable_; }
    ConsentStatus consentStatus() const override { return status_; }
    void LoadForm(std::function<void(std::shared_ptr<ConsentForm>, FormErrorOrNone)> done) override;
    void Reset() override;

    // ---- the test's side
    /// The answer of the next updates in place of the decision table (Obtained is stored).
    void forceStatus(std::optional<ConsentStatus> s) { forced_ = s; }
    void failNextUpdate() { failUpdate_ = true; }
    void failNextFormLoad() { failForm_ = true; }
    /// The form that is up, if any: what the window draws.
    bool formShowing() const { return bool(onDismissed_); }
    /// The player's answer to the form that is up: consent (stored as Obtained) or a close without it.
    /// False when no form is up.
    bool choose(bool consent);

private:
    class Form;
    void store(ConsentStatus s);

    std::filesystem::path file_;
    MainThreadQueue& mainThread_;
    ConsentStatus status_ = ConsentStatus::Unknown;
    bool formAvailable_ = false;
    std::optional<ConsentStatus> forced_;
    bool failUpdate_ = false, failForm_ = false;
    std::function<void(FormErrorOrNone)> onDismissed_;
};

}  // namespace rr::platform
