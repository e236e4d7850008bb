#pragma once
// Sharing the game with a friend: the text goes to the platform's sharing (the clipboard on a desktop)
// and a short notice says so.
#include <string>

#include "engine/core/object.h"

namespace rr::game {

class ShareNetwork : public Component {
    RR_COMPONENT(ShareNetwork)
  public:
    std::string link;
    /// Shown when the text has been handed over; it hides itself.
    Ref<GameObject> notice;

    void shareText();
};

}  // namespace rr::game
