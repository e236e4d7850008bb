#pragma once
// The cross-promotion link: opens another app's store page with a referrer that names this game, so
// the store can tell where the install came from.
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/object.h"

namespace rr::game {

class UTMManager : public Component {
    RR_COMPONENT(UTMManager)
public:
    /// Bound to the controls of a cross-promotion panel; the argument is the promoted app's package.
    void UTM(std::string CossPromoPackageName);
    void CloseUTMCrossPromotion() {}

    /// The store's details page of `package` with this game's referrer; nullopt when `package` is not
    /// of the store's package-name form (two or more dot-separated parts, each a letter followed by
    /// letters, digits or underscores; 150 characters at most).
    static std::optional<std::string> storeLink(std::string_view package);
};

}  // namespace rr::game
