/*
 * Reveals a string in a text at a steady pace: AddWriter sets the job and restarts the index, and
 * update adds at most one character per frame.
 */
#include "game/menus/text_animation.h"

#include "engine/core/runtime.h"
#include "engine/ui/graphic.h"

namespace rr::game {

RR_DESCRIBE(TextAnimation, Component) {
    d.ref("uiText", &TextAnimation::uiText)
        .field("textToWrite", &TextAnimation::textToWrite)
        .field("timePerCharacter", &TextAnimation::timePerCharacter)
        .field("characterIndex", &TextAnimation::characterIndex)
        .field("timer", &TextAnimation::timer)
        .field("isInvinicible", &TextAnimation::isInvinicible);
}

void TextAnimation::AddWriter(Ref<ui::Text> text, std::string toWrite, float perCharacter, bool invisibleRest) {
    uiText = std::move(text);
    textToWrite = std::move(toWrite);
    timePerCharacter = perCharacter;
    isInvinicible = invisibleRest;
    characterIndex = 0;
}

void TextAnimation::update() {
    if (!uiText) return;
    timer -= float(runtime().time().deltaTime);
    if (timer > 0) return;
    // Adding, not assigning, carries the overshoot on: at 0.05 per character, a timer of -0.02
    // becomes 0.03, so the next character comes sooner.
    timer += timePerCharacter;
    ++characterIndex;
    // Past the end the text is left alone, so the full string stays.
    if (size_t(characterIndex) > textToWrite.size()) return;
    std::string shown = textToWrite.substr(0, size_t(characterIndex));
    if (isInvinicible) shown += kHiddenOpen + textToWrite.substr(size_t(characterIndex)) + kHiddenClose;
    uiText->text = std::move(shown);
}

}  // namespace rr::game
