/*
 * Leads the player through the consent dialogue towards the start of the ads. start() requests the
 * consent state, and the callback either starts the ads or loads a form. A loaded form is shown
 * only while consent is required, with game time and sound stopped until it closes. Each SDK
 * callback holds a Ref and does nothing once the component is gone.
 */
#include "game/services/gdpr.h"

#include <fmt/format.h>

#include "engine/audio/audio_system.h"
#include "engine/core/runtime.h"
#include "game/ads/ads_manager.h"
#include "game/core/game_platform.h"

namespace rr::game {

namespace {
platform::ConsentSdk* sdk() { return GamePlatform::current().consent(); }
}  // namespace

RR_DESCRIBE(GDPR, Component) {
    d.op("CreateGdprMessage", &GDPR::CreateGdprMessage).op("LoadConsentForm", &GDPR::LoadConsentForm);
}

void GDPR::awake() { instance.set(this); }
void GDPR::onDestroy() { instance.clearIf(this); }
void GDPR::start() { CreateGdprMessage(); }

void GDPR::CreateGdprMessage() {
    platform::ConsentSdk* consent = sdk();
    if (!consent) return;
    platform::ConsentRequestParameters request{
        .tagForUnderAgeOfConsent = false,
        .debugSettings = {.geography = platform::DebugGeography::EEA, .testDeviceHashedIds = {kTestDeviceHashedId}}};
    consent->Update(request, [self = Ref<GDPR>(this)](const platform::FormErrorOrNone& error) {
        if (self) self->OnConsentInfoUpdated(error);
    });
}

void GDPR::OnConsentInfoUpdated(const platform::FormErrorOrNone& error) {
    if (error) {
        // The ads go first: the error is only reported.
        startAds();
        logError(*error);
        return;
    }
    if (sdk()->IsConsentFormAvailable()) LoadConsentForm();
    else startAds();
}

void GDPR::LoadConsentForm() {
    sdk()->LoadForm([self = Ref<GDPR>(this)](std::shared_ptr<platform::ConsentForm> form,
                                             const platform::FormErrorOrNone& error) {
        if (self) self->OnLoadConsentForm(std::move(form), error);
    });
}

void GDPR::OnLoadConsentForm(std::shared_ptr<platform::ConsentForm> form, const platform::FormErrorOrNone& error) {
    if (error) {
        logError(*error);
        startAds();
        return;
    }
    // Kept in a member so that the form outlives this callback while it is on screen.
    _consentForm = std::move(form);
    // Only Required puts the form on screen. With Obtained, for example, the ads start at once and
    // the loaded form stays unseen.
    if (sdk()->consentStatus() != platform::ConsentStatus::Required) {
        startAds();
        return;
    }
    // The game stands still and silent behind the form.
    runtime().setTimeScale(0);
    runtime().service<AudioSystem>().setPaused(true);
    _consentForm->Show([self = Ref<GDPR>(this)](const platform::FormErrorOrNone& e) {
        if (self) self->OnShowForm(e);
    });
}

void GDPR::OnShowForm(const platform::FormErrorOrNone& error) {
    // The pause is lifted before the error is looked at, so both outcomes leave the game running.
    // The time scale becomes 1, whatever it was before the form.
    runtime().setTimeScale(1);
    runtime().service<AudioSystem>().setPaused(false);
    if (error) {
        logError(*error);
        startAds();
        return;
    }
    // Without consent the ads' own start has already run; the flow starts nothing more.
    if (sdk()->consentStatus() == platform::ConsentStatus::Obtained) startAds();
}

void GDPR::startAds() {
    runtime().log().info("GDPR: the ads' initialisation starts");
    // The routine runs on this component, not on the ads manager. With no manager published, only
    // the log line is written.
    if (AdsManager* ads = AdsManager::instance.get()) startRoutine(ads->Initailize_Ad());
}

void GDPR::logError(const platform::FormError& e) {
    runtime().log().error(fmt::format("GDPR: consent error {}: {}", e.ErrorCode, e.Message));
}

}  // namespace rr::game
