/*
 * Appends SolarEngine calls as JSON lines and answers the initialisation itself. preInitSeSdk only
 * sets a flag, which the line of a later initSeSdk records, so the file shows whether the two came
 * in that order. Impressions are written as they come, whether or not an initialisation took
 * place.
 */
#include "platform/analytics/local_solar_engine.h"

namespace rr::platform {

// The queue is held by reference and must outlive this object.
LocalSolarEngine::LocalSolarEngine(const std::filesystem::path& dir, JsonLinesFile::Clock clock,
                                   JsonLinesFile::ErrorSink errors, MainThreadQueue& mainThread)
    : clock_(std::move(clock)), file_(dir / kFileName, std::move(errors), "SolarEngine records"),
      mainThread_(mainThread) {}

void LocalSolarEngine::preInitSeSdk(const std::string&) { preInitialized_ = true; }

void LocalSolarEngine::initSeSdk(const std::string& appKey, const SolarEngineConfig& config) {
    // The key stays out of the file: only whether one was given.
    file_.append(nlohmann::ordered_json{{"name", "init"},
                  {"app_key_given", !appKey.empty()},
                  {"pre_initialized", preInitialized_},
                  {"log_enabled", config.logEnabled},
                  {"gdpr_area", config.isGDPRArea},
                  {"client_ts", clock_()}});
    // The callback is copied into the task, as `config` may be gone when the queue runs it; code 0
    // is posted whatever became of the line above.
    if (config.initCompleted) mainThread_.post([done = config.initCompleted] { done(0); });
}

void LocalSolarEngine::trackAdImpression(const SolarEngineImpression& r) {
    file_.append(nlohmann::ordered_json{{"name", "impression"},
                  {"ad_platform", r.ad_platform},
                  {"mediation_platform", r.mediation_platform},
                  {"ad_appid", r.ad_appid},
                  {"ad_id", r.ad_id},
                  {"ad_type", r.ad_type},
                  {"ad_ecpm", r.ad_ecpm},
                  {"currency_type", r.currency_type},
                  {"is_rendered", r.is_rendered},
                  {"customProperties", r.customProperties},
                  {"checkId", r.checkId},
                  {"client_ts", clock_()}});
}

}  // namespace rr::platform
