#pragma once
// Crash reporting: started once the reporter's dependencies are confirmed; from then on an uncaught
// exception or a fatal signal is recorded, and the next start reports it.
#include <memory>

#include "engine/core/object.h"
#include "platform/main_thread_queue.h"

namespace rr::game {

class FireBaseCrashlytic : public Component {
    RR_COMPONENT(FireBaseCrashlytic)
protected:
    void start() override;
    void update() override;

private:
    // The check's continuation runs on the reporter's thread; what it has for the game's log waits here.
    std::shared_ptr<platform::MainThreadQueue> mainThread_ = std::make_shared<platform::MainThreadQueue>();
};

}  // namespace rr::game
