/*
 * Runs the tournament side of the gameplay scene. start reads the stored tournament and mode and
 * sets up the track and the result board; StartRace lets the ghosts go, and update shows the
 * player's live place. Finishers fill the board through SetRecersPosition, the player through
 * ShowResult, which also decides hasQualified. FinishRace only reads that verdict, so ShowResult
 * has to come first. NextTournament stores the next number and reloads the scene, whose start
 * picks it up.
 */
#include "game/race/tournament_manager.h"

#include <fmt/format.h>

#include "engine/core/runtime.h"
#include "engine/ui/ui_tween.h"
#include "game/core/ad_requests.h"
#include "game/core/funnel.h"
#include "game/core/player_prefs.h"
#include "game/core/show.h"
#include "game/race/animation_manager.h"
#include "game/race/ghost_manager.h"
#include "game/race/level_manager.h"
#include "game/riding/player_body.h"

namespace rr::game {

RR_DESCRIBE(TournamentManager, Component) {
    d.field("currentTournamentLevel", &TournamentManager::currentTournamentLevel)
        .field("isTorunamentMode", &TournamentManager::isTorunamentMode)
        .field("hasShownResult", &TournamentManager::hasShownResult)
        .field("hasQualified", &TournamentManager::hasQualified)
        .field("tul", &TournamentManager::tul)
        .get("tournaments", [](const TournamentManager& t) { return int(t.eliminationCriteria.size()); })
        .ref("AllTournamentLevels", &TournamentManager::AllTournamentLevels)
        .ref("TournamentLevels", &TournamentManager::TournamentLevels)
        .ref("AllLevels", &TournamentManager::AllLevels)
        .ref("ResultBoard", &TournamentManager::ResultBoard)
        .ref("ResultBoardRect", &TournamentManager::ResultBoardRect)
        .ref("MedalBar", &TournamentManager::MedalBar)
        .ref("NextTournamentButton", &TournamentManager::NextTournamentButton)
        .ref("SkipLevelButton", &TournamentManager::SkipLevelButton)
        .ref("TournamentConditionText", &TournamentManager::TournamentConditionText)
        .ref("TournamentPositionText", &TournamentManager::TournamentPositionText)
        .ref("playerBike", &TournamentManager::playerBike)
        .get("livePosition", [](const TournamentManager& t) { return t.livePosition(); })
        .ref("ghostManagers", &TournamentManager::ghostManagers)
        .ref("raceResult", &TournamentManager::raceResult)
        .ref("racerNames", &TournamentManager::racerNames)
        .ref("racerPosition", &TournamentManager::racerPosition)
        .ref("racerCompletionTime", &TournamentManager::racerCompletionTime)
        .ref("eliminationLine", &TournamentManager::eliminationLine)
        .op("StartRace", &TournamentManager::StartRace)
        .op("ShowResult", &TournamentManager::ShowResult)
        .op("FinishRace", &TournamentManager::FinishRace)
        .op("NextTournament", &TournamentManager::NextTournament)
        .op("_UnlockNextTorunamentLevel", &TournamentManager::_UnlockNextTorunamentLevel)
        .op("SetTournamentLevel", &TournamentManager::SetTournamentLevel)
        .op("SetNumberOfRacers", &TournamentManager::SetNumberOfRacers);
}

namespace {

/// Row `index` of one of the board's arrays; null past the rows the scene has.
template <class T>
T* row(const std::vector<Ref<T>>& list, int index) {
    // The sign is tested before the cast, since a negative index would turn into a huge size_t.
    // Callers pass position - 1, so position 0 ends here as well. The result can also be null for
    // a row that exists but has no object set, so callers test it each time.
    if (index < 0 || size_t(index) >= list.size()) return nullptr;
    return list[size_t(index)].get();
}

// The race clock at the moment of the call, not a stored finish time: a row has to be filled just
// as its racer finishes. Without a level manager it reads 0.00.
std::string raceTime() {
    LevelManager* lm = LevelManager::instance.get();
    return fmt::format("{:.2f}", lm ? lm->timeTook : 0.f);
}

void hideSkipButtons() {
    if (LevelManager* lm = LevelManager::instance.get()) {
        show(lm->skipbtn1, false);
        show(lm->skipbtn2, false);
    }
}

}  // namespace

// Tournaments count from 1 and the list from 0: with three rules, tournament 3 uses entry 2, while
// 0 and 4 have no rule and give null.
const EliminationCriteria* TournamentManager::current() const {
    if (currentTournamentLevel < 1 || size_t(currentTournamentLevel) > eliminationCriteria.size()) return nullptr;
    return &eliminationCriteria[size_t(currentTournamentLevel - 1)];
}

// Without a rule this is 0, which shows no board rows and makes every position from 1 on count as
// eliminated.
int TournamentManager::finishingCriteria() const {
    const EliminationCriteria* c = current();
    return c ? c->finishingCriteria : 0;
}

void TournamentManager::start() {
    hasShownResult = false;
    hasQualified = false;
    // Read first, because the track, the number of rows, the condition text and the skip rule
    // below all depend on it.
    currentTournamentLevel = PlayerPrefs::GetInt(_CURRENT_TOURNAMENT_PP, 1);
    SetTournamentLevel();
    SetNumberOfRacers();
    show(NextTournamentButton, false);
    if (TournamentConditionText) TournamentConditionText->text = fmt::format("Reach Position {}", finishingCriteria());
    // The third tournament is the last one that can be skipped to; this holds in every mode.
    if (currentTournamentLevel == 3) hideSkipButtons();

    isTorunamentMode = PlayerPrefs::GetInt(_TOURNAMENT_MODE_PP, 0);
    // A stored tournament the scene has no rule for (an edited store, a shortened list) leaves the board
    // empty instead of reading past the list; outside tournaments nobody sees the board.
    if (isTorunamentMode > 0 && !current())
        runtime().log().error(fmt::format("TournamentManager: no qualifying rule for CurrentTournament {} ({} known)",
                                          currentTournamentLevel, eliminationCriteria.size()));
    // The track and rows chosen above do no harm here, as the objects that hold them, the
    // tournament levels and the board, are switched off.
    if (isTorunamentMode <= 0) {
        show(AllLevels, true);
        show(AllTournamentLevels, false);
        show(ResultBoard, false);
        show(MedalBar, true);
        return;
    }
    show(AllLevels, false);
    show(AllTournamentLevels, true);
    show(SkipLevelButton, false);
    show(ResultBoard, true);
    show(MedalBar, false);
}

int TournamentManager::livePosition() const {
    // After the result the place is fixed, so ghosts that ride on past the player's bike do not
    // change it.
    if (hasShownResult) return shownPosition_;
    if (!playerBike) return 1;
    // The courses run along +z.
    const float playerZ = playerBike->transform().position().z;
    // Place is one more than the number of ghosts strictly further along: two ahead makes third,
    // and a ghost exactly level with the player does not count as ahead.
    int ahead = 0;
    for (const auto& g : ghostManagers)
        if (g && g->GhostBike && g->GhostBike->transform().position().z > playerZ) ++ahead;
    return 1 + ahead;
}

void TournamentManager::update() {
    if (isTorunamentMode <= 0 || !TournamentPositionText) return;
    // The player is added to the ghosts, so with three ghosts and one of them ahead this reads 2 /
    // 4. The total counts every entry of the list, while the place skips entries without a bike.
    const std::string place = fmt::format("{} / {}", livePosition(), ghostManagers.size() + 1);
    // The text is assigned only when the place has changed, not on every frame.
    if (TournamentPositionText->text != place) TournamentPositionText->text = place;
}

void TournamentManager::SetTournamentLevel() {
    runtime().log().info("SetTournamentLevel CALLED");
    // All tracks go off before one goes on, so exactly the chosen one is left. A number outside
    // the list leaves none showing.
    for (auto& track : TournamentLevels) show(track, false);
    if (currentTournamentLevel >= 1 && size_t(currentTournamentLevel) <= TournamentLevels.size())
        show(TournamentLevels[size_t(currentTournamentLevel - 1)], true);
}

void TournamentManager::SetNumberOfRacers() {
    for (auto& r : raceResult) show(r, false);
    // The board has twice as many rows as riders who qualify: a criterion of 2 shows four rows,
    // the lower half for the eliminated. Rows the scene lacks are skipped by row().
    const int shown = 2 * finishingCriteria();
    for (int i = 0; i < shown; ++i)
        if (ui::Image* r = row(raceResult, i)) r->gameObject().setActive(true);
}

void TournamentManager::StartRace() {
    runtime().log().info("StartRace CALLED");
    for (auto& g : ghostManagers)
        if (g) g->playing = true;
}

// The criterion itself still qualifies: with 3, third place goes through and fourth is out.
bool TournamentManager::iseliminated(int position) const { return position > finishingCriteria(); }

// Fills the row of a racer who has just finished; position counts from 1. The position text is
// only animated, its number is left as it is, and the player's own result is not touched.
void TournamentManager::SetRecersPosition(int position, const std::string& name) {
    const int i = position - 1;
    ui::Text* nameText = row(racerNames, i);
    ui::Text* positionText = row(racerPosition, i);
    ui::Text* timeText = row(racerCompletionTime, i);
    if (nameText) nameText->text = name;
    if (timeText) timeText->text = raceTime();
    if (iseliminated(position)) {
        if (ui::Image* bg = row(raceResult, i)) bg->color = redColor;
        if (ui::Image* line = row(eliminationLine, i)) ui::doFillAmount(*line, 1, 0.5f);
    }
    // The row pops: the three texts shrink together, then spring back.
    auto seq = runtime().tweens().sequence(this);
    // The first text present is appended and the others join it, so they move together. Choosing
    // it by flag and not by index keeps this working when a text is missing.
    bool first = true;
    for (ui::Text* t : {nameText, positionText, timeText}) {
        if (!t) continue;
        Tween shrink = doScale(t->transform(), 0.2f, 0.25f);
        if (first) seq.append(shrink);
        else seq.join(shrink);
        first = false;
    }
    // Reset so that the first grow is appended again and waits for the shrink to end: 0.25 s down,
    // then 0.5 s up. Without it the grow would join the shrink, and both would pull at the same
    // scale.
    first = true;
    for (ui::Text* t : {nameText, positionText, timeText}) {
        if (!t) continue;
        Tween grow = doScale(t->transform(), Vec3{1, 1, 0}, 0.5f).setEase(Ease::OutBack);
        if (first) seq.append(grow);
        else seq.join(grow);
        first = false;
    }
}

void TournamentManager::ShowResult(int position) {
    // Only the first call counts; a second would replay the animation and could overturn the
    // verdict FinishRace reads.
    if (hasShownResult) return;
    const int i = position - 1;
    ui::Image* bg = row(raceResult, i);
    ui::Text* nameText = row(racerNames, i);
    ui::Text* positionText = row(racerPosition, i);
    ui::Text* timeText = row(racerCompletionTime, i);

    auto seq = runtime().tweens().sequence(this);
    // The board slides in while the medal bar fades and the player's row widens, all over the same
    // half second.
    if (ResultBoardRect) seq.append(ui::doAnchorPos(*ResultBoardRect, Vec2{0, 0}, 0.5f));
    if (MedalBar) seq.join(ui::doFade(*MedalBar, 0.55f, 0.5f));
    if (bg) seq.join(doScale(bg->transform(), Vec3{1.2f, 1, 1}, 0.5f));

    // Yellow with black text is the look of a qualified player. The eliminated branch below
    // repaints it red with white text, so it has to come after this.
    if (bg) bg->color = yellowcolor;
    if (nameText) nameText->text = "YOU";
    // livePosition returns this value as soon as hasShownResult is set below.
    shownPosition_ = position;
    for (ui::Text* t : {positionText, nameText, timeText})
        if (t) t->color = Color{0, 0, 0, 1};
    if (timeText) timeText->text = raceTime();
    hasShownResult = true;

    if (iseliminated(position)) {
        if (bg) bg->color = redColor;
        if (ui::Image* line = row(eliminationLine, i)) ui::doFillAmount(*line, 1, 0.5f);
        for (ui::Text* t : {positionText, nameText, timeText})
            if (t) t->color = Color{1, 1, 1, 1};
        hasQualified = false;
        // An eliminated rider cannot skip ahead: the tournament has to be won.
        hideSkipButtons();
    } else {
        if (positionText)
            if (auto* shadow = positionText->gameObject().getComponent<ui::Shadow>()) shadow->setEnabled(false);
        hasQualified = true;
    }
}

void TournamentManager::FinishRace() {
    AdRequests* ads = adRequests();
    if (ads) ads->HideSmallBanner();
    LevelManager* lm = LevelManager::instance.get();
    AnimationManager* screens = AnimationManager::instance.get();
    // False from start until ShowResult grants it, so a race finished without a shown result takes
    // the failed path.
    if (hasQualified) {
        if (lm) show(lm->ClearPanel, true);
        if (screens) {
            show(screens->NextButton, false);
            screens->isTournmanet = true;
            screens->ShowLevelClearAnimation();
        }
        show(ResultBoard, false);
        // The last tournament has no next one to offer: with five rules, winning the fifth leaves
        // the button hidden.
        if (size_t(currentTournamentLevel) != eliminationCriteria.size()) show(NextTournamentButton, true);
        // Stored as soon as the race is won, so the next tournament stays open even if the player
        // leaves without pressing the button.
        _UnlockNextTorunamentLevel();
        return;
    }
    if (lm) {
        // The reason is set before the panel is shown and the failed animations start, so it is
        // already there for whatever they read.
        lm->failReason = FailReason::Eliminated;
        show(lm->FailedPanel, true);
    }
    if (ads && lm) ads->showInterstitialAd(2, lm->storedCurrentLevel());
    if (lm) reportLevelProgress(runtime(), false, lm->Current_Mode, lm->cl);
    if (PlayerBody* body = PlayerBody::instance.get()) body->gameObject().setActive(false);
    show(NextTournamentButton, false);
    if (screens) screens->ShowLevelFailedAnimations();
    show(ResultBoard, false);
}

void TournamentManager::_UnlockNextTorunamentLevel() {
    // With 2 stored, winning tournament 2 stores 3, and winning 1 again changes nothing. A
    // repeated call after the same win is harmless too, since the stored number has then moved
    // past the current one.
    tul = PlayerPrefs::GetInt(_UNLOCKED_TOURNAMENT_PP, 1);
    // Only a win in the newest open tournament opens another; replaying an older one opens nothing.
    if (tul == currentTournamentLevel) PlayerPrefs::SetInt(_UNLOCKED_TOURNAMENT_PP, tul + 1);
}

void TournamentManager::NextTournament() {
    // The routine waits five seconds before it reloads the scene, so the new number set below is
    // stored by the time the next start reads it.
    startRoutine(ShowLoadingAd_Admob_With_Large_Banner_Next_Tournamnet());
    currentTournamentLevel += 1;
    PlayerPrefs::SetInt(_CURRENT_TOURNAMENT_PP, currentTournamentLevel);
}

Routine TournamentManager::ShowLoadingAd_Admob_With_Large_Banner_Next_Tournamnet() {
    if (AdRequests* ads = adRequests()) ads->HideSmallBanner();
    LevelManager* lm = LevelManager::instance.get();
    if (lm) show(lm->loadingPanel, true);
    // Real seconds, so the wait ends even when game time is stopped.
    co_await waitRealSeconds(5);
    // Looked up again and not reused from above, because the level manager may have gone during
    // the wait.
    if (LevelManager* now = LevelManager::instance.get()) show(now->ClearPanel, false);
    // Loads the same scene anew; what changes is the stored tournament that its start reads.
    runtime().scenes().loadScene(runtime().scenes().activeScene().buildIndex());
}

}  // namespace rr::game
