#pragma once
// The SolarEngine SDK as the game uses it: started with the application key, then told of every ad
// impression with its revenue.
#include <functional>
#include <map>
#include <string>

namespace rr::platform {

/// The options of SolarEngine's initialisation; each default is the SDK's own.
struct SolarEngineConfig {
    bool logEnabled = false;
    bool isGDPRArea = false;
    bool debugMode = false;
    bool coppaApplies = false;
    bool kidsApp = false;
    bool report2G = false;
    bool delayDeepLink = false;
    /// The attribution result, when the game asks for it (nothing by default).
    std::function<void(int code, const std::string& attribution)> attributionCallback;
    /// Called with the initialisation's result code on the main thread, never inside `initSeSdk`.
    std::function<void(int code)> initCompleted;
};

/// One ad impression, as SolarEngine's impression attributes name its fields.
struct SolarEngineImpression {
    std::string ad_platform;
    std::string mediation_platform;
    std::string ad_appid;
    std::string ad_id;
    int ad_type = 0;
    /// Revenue per thousand impressions, in `currency_type`.
    double ad_ecpm = 0;
    std::string currency_type;
    bool is_rendered = true;
    std::map<std::string, std::string> customProperties;
    std::string checkId;
};

class SolarEngine {
public:
    virtual ~SolarEngine() = default;
    virtual void preInitSeSdk(const std::string& appKey) = 0;
    virtual void initSeSdk(const std::string& appKey, const SolarEngineConfig& config) = 0;
    virtual void trackAdImpression(const SolarEngineImpression& impression) = 0;
};

}  // namespace rr::platform
