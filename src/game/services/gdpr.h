#pragma once
// The consent flow before the ads start: asks the consent SDK whether the player must decide on
// personalised ads, shows its form when they must, and then starts the ads' initialisation. Every error
// starts the ads as well: consent never keeps the game from its ads.
#include <memory>

#include "engine/core/object.h"
#include "engine/core/statics.h"
#include "platform/consent/consent_sdk.h"

namespace rr::game {

class GDPR : public Component {
    RR_COMPONENT(GDPR)
public:
    static inline Published<GDPR> instance;
    /// The hashed id of the development device the SDK treats as a test device.
    static constexpr const char* kTestDeviceHashedId = "6F1D8C2A4B9E0357A1C3E5F7092B4D6E";

    std::shared_ptr<platform::ConsentForm> _consentForm;

    void CreateGdprMessage();
    void OnConsentInfoUpdated(const platform::FormErrorOrNone& error);
    void LoadConsentForm();
    void OnLoadConsentForm(std::shared_ptr<platform::ConsentForm> form, const platform::FormErrorOrNone& error);
    void OnShowForm(const platform::FormErrorOrNone& error);

protected:
    void awake() override;
    void start() override;
    void onDestroy() override;

private:
    /// Starts the ads' timed initialisation on this component.
    void startAds();
    void logError(const platform::FormError& e);
};

}  // namespace rr::game
