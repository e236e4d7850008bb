/*
 * Plays a consent SDK from a few fields and one small file. Update settles the status and whether
 * a form is available; LoadForm then hands out a form, whose Show parks its callback in the SDK,
 * and choose ends it with the player's answer. Results are posted to the main-thread queue instead
 * of being called directly.
 */
#include "platform/consent/simulated_consent.h"

#include <fstream>
#include <system_error>

#include <nlohmann/json.hpp>

namespace rr::platform {

std::string_view consentStatusName(ConsentStatus s) {
    switch (s) {
        case ConsentStatus::Unknown: return "Unknown";
        case ConsentStatus::Required: return "Required";
        case ConsentStatus::NotRequired: return "NotRequired";
        case ConsentStatus::Obtained: return "Obtained";
    }
    return "Unknown";
}

// Holds only a reference, so the SDK must outlive the forms it hands out.
class SimulatedConsent::Form : public ConsentForm {
public:
    explicit Form(SimulatedConsent& sdk) : sdk_(sdk) {}
    void Show(std::function<void(FormErrorOrNone)> onDismissed) override { sdk_.onDismissed_ = std::move(onDismissed); }

private:
    SimulatedConsent& sdk_;
};

SimulatedConsent::SimulatedConsent(std::filesystem::path dataDir, MainThreadQueue& mainThread)
    : file_(dataDir / kStoreFile), mainThread_(mainThread) {
    std::ifstream in(file_);
    // A missing or malformed file gives a discarded value instead of an exception, and the status
    // stays Unknown.
    auto j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_object() && j.value("status", "") == "Obtained") status_ = ConsentStatus::Obtained;
}

// Only Obtained has a file; any other status removes it, so the next launch starts as Unknown.
void SimulatedConsent::store(ConsentStatus s) {
    status_ = s;
    std::error_code ec;
    if (s == ConsentStatus::Obtained) std::ofstream(file_) << nlohmann::json{{"status", "Obtained"}}.dump();
    else std::filesystem::remove(file_, ec);
}

void SimulatedConsent::Update(const ConsentRequestParameters& request, std::function<void(FormErrorOrNone)> done) {
    if (failUpdate_) {
        failUpdate_ = false;
        mainThread_.post([done] { done(FormError{1, "Error: the consent information could not be updated"}); });
        return;
    }
    if (forced_) {
        // A forced status goes through `store`, so forcing Required also deletes an earlier stored
        // consent.
        store(*forced_);
        formAvailable_ = *forced_ != ConsentStatus::NotRequired;
    } else if (status_ != ConsentStatus::Obtained) {
        bool eea = request.debugSettings.geography == DebugGeography::EEA;
        status_ = eea ? ConsentStatus::Required : ConsentStatus::NotRequired;
        formAvailable_ = eea;
    } else {
        formAvailable_ = true;  // a decision made once can be changed in the same form
    }
    mainThread_.post([done] { done(std::nullopt); });
}

void SimulatedConsent::LoadForm(std::function<void(std::shared_ptr<ConsentForm>, FormErrorOrNone)> done) {
    if (failForm_ || !formAvailable_) {
        // The provoked failure is spent even when the form was unavailable anyway.
        failForm_ = false;
        mainThread_.post([done] { done(nullptr, FormError{2, "Error: the consent form could not be loaded"}); });
        return;
    }
    auto form = std::make_shared<Form>(*this);
    mainThread_.post([done, form] { done(form, std::nullopt); });
}

void SimulatedConsent::Reset() {
    store(ConsentStatus::Unknown);
    formAvailable_ = false;
}

bool SimulatedConsent::choose(bool consent) {
    if (!onDismissed_) return false;
    if (consent) store(ConsentStatus::Obtained);
    // A moved-from function has an unspecified state, so it is cleared explicitly; `formShowing`
    // depends on that.
    auto done = std::move(onDismissed_);
    onDismissed_ = nullptr;
    mainThread_.post([done] { done(std::nullopt); });
    return true;
}

}  // namespace rr::platform
