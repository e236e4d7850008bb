#pragma once
// The tournament controller of the gameplay scene: shows the chosen tournament's track, the rivals'
// result board and the qualifying position; ranks the rivals and the player as they cross the finish
// line; ends the race as qualified (clear screen, next tournament unlocked) or eliminated (failed
// screen). It is in the scene in every mode, and stays out of sight outside tournaments.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/statics.h"
#include "game/core/pref_keys.h"

namespace rr::ui {
class Image;
class Text;
class RectTransform;
}  // namespace rr::ui

namespace rr::game {

class GhostManager;

/// The qualifying rule of one tournament.
struct EliminationCriteria {
    int level = 0;              // the tournament's number; records are found by list position
    int finishingCriteria = 1;  // positions 1 to this qualify
};

class TournamentManager : public Component {
    RR_COMPONENT(TournamentManager)
public:
    static inline Published<TournamentManager> instance;

    static constexpr std::string_view _TOURNAMENT_MODE_PP = PrefKeys::_TOURNAMENT_MODE_PP;
    static constexpr std::string_view _CURRENT_TOURNAMENT_PP = PrefKeys::_TOURNAMENT_CURRENT_LEVEL_PP;
    static constexpr std::string_view _UNLOCKED_TOURNAMENT_PP = PrefKeys::_TOURNAMENT_UNLOCKED_LEVELS_PP;

    /// Entry n - 1 is tournament n.
    std::vector<EliminationCriteria> eliminationCriteria;

    int currentTournamentLevel = 0;
    int isTorunamentMode = 0;
    bool hasShownResult = false;
    bool hasQualified = false;
    int tul = 0;

    Ref<GameObject> AllTournamentLevels, AllLevels, ResultBoard, NextTournamentButton, SkipLevelButton;
    std::vector<Ref<GameObject>> TournamentLevels;
    Ref<ui::RectTransform> ResultBoardRect;
    Ref<ui::Image> MedalBar;
    Ref<ui::Text> TournamentConditionText;
    /// The rider's place in the race as it stands ("2 / 4"), beside the qualifying position.
    Ref<ui::Text> TournamentPositionText;
    Ref<GameObject> playerBike;
    std::vector<Ref<GhostManager>> ghostManagers;
    Color yellowcolor{1, 0.85f, 0.2f, 1};
    Color redColor{0.85f, 0.15f, 0.15f, 1};
    // Row i of the board shows finishing position i + 1.
    std::vector<Ref<ui::Image>> raceResult;
    std::vector<Ref<ui::Text>> racerNames, racerPosition, racerCompletionTime;
    std::vector<Ref<ui::Image>> eliminationLine;

    void StartRace();
    void SetRecersPosition(int position, const std::string& name);
    void ShowResult(int position);
    bool iseliminated(int position) const;
    /// 1 plus the rivals further along the course than the player, until the player's place is final.
    int livePosition() const;
    void FinishRace();
    void NextTournament();
    void _UnlockNextTorunamentLevel();
    void SetTournamentLevel();
    void SetNumberOfRacers();

protected:
    void awake() override { instance.set(this); }
    void start() override;
    void update() override;
    void onDestroy() override { instance.clearIf(this); }

private:
    Routine ShowLoadingAd_Admob_With_Large_Banner_Next_Tournamnet();
    const EliminationCriteria* current() const;
    int finishingCriteria() const;
    int shownPosition_ = 0;  // the place the finish line gave the player
};

}  // namespace rr::game
