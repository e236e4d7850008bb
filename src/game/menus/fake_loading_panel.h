#pragma once
#include <string>

#include "engine/core/object.h"
#include "engine/ui/graphic.h"

namespace rr::game {

/// Shows how far a loading panel's bar has filled, as a whole percentage.
class FakeLoadingPanel : public Component {
    RR_COMPONENT(FakeLoadingPanel)
public:
    Ref<ui::Image> fillBar;
    Ref<ui::Text> percentText;
    Ref<GameObject> topBar;
    Ref<GameObject> fakeImage;

    void killThis();

    /// The fill as the panel prints it: a fill of 0.125 reads "12 %", 0.375 reads "38 %" (halves go to
    /// the even neighbour).
    static std::string percentLabel(float fillAmount);

protected:
    void update() override;
};

}  // namespace rr::game
