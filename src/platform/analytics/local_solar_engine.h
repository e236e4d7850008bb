#pragma once
// SolarEngine on a desktop: each impression as one JSON line of solarengine.jsonl in the state
// directory, {"name": "impression", ...its fields in their order..., "client_ts": ...}, and each
// initialisation as a line named "init".
#include <filesystem>

#include "platform/analytics/json_lines.h"
#include "platform/analytics/solar_engine.h"
#include "platform/main_thread_queue.h"

namespace rr::platform {

class LocalSolarEngine : public SolarEngine {
public:
    static constexpr const char* kFileName = "solarengine.jsonl";

    /// The initialisation's answer (code 0) is posted to `mainThread`.
    LocalSolarEngine(const std::filesystem::path& dir, JsonLinesFile::Clock clock, JsonLinesFile::ErrorSink errors,
                     MainThreadQueue& mainThread);

    const std::filesystem::path& path() const { return file_.path(); }
    bool preInitialized() const { return preInitialized_; }

    void preInitSeSdk(const std::string& appKey) override;
    void initSeSdk(const std::string& appKey, const SolarEngineConfig& config) override;
    void trackAdImpression(const SolarEngineImpression& impression) override;

private:
    JsonLinesFile::Clock clock_;
    JsonLinesFile file_;
    MainThreadQueue& mainThread_;
    bool preInitialized_ = false;
};

}  // namespace rr::platform
