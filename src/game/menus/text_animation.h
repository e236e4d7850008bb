#pragma once
// A typewriter: a text shows its string one character at a time.
#include <string>

#include "engine/core/object.h"

namespace rr::ui {
class Text;
}

namespace rr::game {

class TextAnimation : public Component {
    RR_COMPONENT(TextAnimation)
  public:
    static constexpr const char* kHiddenOpen = "<Color=#00000000>";
    static constexpr const char* kHiddenClose = "</color>";

    Ref<ui::Text> uiText;
    std::string textToWrite;
    float timePerCharacter = 0.05f;
    int characterIndex = 0;
    float timer = 0;
    /// Writes the characters still to come as well, transparent, so the text's layout never moves.
    bool isInvinicible = false;

    void AddWriter(Ref<ui::Text> text, std::string toWrite, float perCharacter, bool invisibleRest);

  protected:
    void update() override;
};

}  // namespace rr::game
