/*
 * Gives menu tests a runtime with a headless host and a hand-built object tree, wired straight
 * into the controllers' public fields. A test first stores its progress through set and may fill
 * extras, then calls start, which creates everything in one batch and runs one frame. After that
 * it reads the outcome through mm, locks, garage, prefs and active. The raw pointers are null
 * until start has run, and garage stays null unless start is called with true.
 */
#pragma once
// A main menu cut down to what its controller touches: the panels, the three graded level grids and
// the tournament list at their real sizes, the progress texts and the modes panel with its locks.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/host.h"
#include "engine/core/runtime.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/core/player_prefs.h"
#include "game/menus/garage_manager.h"
#include "game/menus/main_manager.h"

namespace rr::game::testing {

struct MenuWorld {
    Runtime rt;
    // Built from rt, so it has to stay declared after it: members are constructed in declaration
    // order and destroyed in reverse.
    HeadlessHost host{rt};
    MainManager* mm = nullptr;
    modesLock* locks = nullptr;
    GarageManager* garage = nullptr;
    GameObject* root = nullptr;
    /// Runs inside the menu's build, after the controllers exist: a test adds the few objects it needs.
    std::function<void()> extras;

    MenuWorld() {
        // The builder is empty, so loading index 2 from this menu creates no objects of its own.
        rt.scenes().registerScene(2, "Loading", [](Runtime&) {});
    }

    // Without a parent the object goes under root, which start sets as its first step. Before
    // that, a call without a parent would dereference a null pointer.
    GameObject& object(const std::string& name, GameObject* parent = nullptr) {
        return rt.createObject(name, parent ? &parent->transform() : &root->transform());
    }
    ui::Text& text(const std::string& name, GameObject* parent = nullptr) {
        GameObject& go = object(name, parent);
        go.addComponent<ui::RectTransform>();
        return go.addComponent<ui::Text>();
    }
    ui::Image& image(const std::string& name, GameObject* parent = nullptr) {
        GameObject& go = object(name, parent);
        go.addComponent<ui::RectTransform>();
        return go.addComponent<ui::Image>();
    }

    // Appends one entry per level to each of the four lists, so they stay parallel: the parts of
    // Level3 sit at index 2 in each. The parts have the same names under every button, so tests
    // tell them apart by index.
    void grid(GameObject& group, int levels, std::vector<Ref<ui::Text>>& numbers,
              std::vector<Ref<ui::Image>>& images, std::vector<Ref<ui::Image>>& lockImages,
              std::vector<Ref<GameObject>>& circles) {
        for (int i = 1; i <= levels; ++i) {
            ui::Image& button = image("Level" + std::to_string(i), &group);
            images.push_back(&button);
            numbers.push_back(&text("Number", &button.gameObject()));
            lockImages.push_back(&image("Lock", &button.gameObject()));
            circles.push_back(&object("Circle", &button.gameObject()));
        }
    }

    /// Builds the menu and runs its first frame, so awake and start have run on the stored progress.
    void start(bool withGarage = false) {
        // The controllers are added while their fields are still empty, so the wiring belongs
        // inside this lambda and the frame comes after it.
        rt.batch([&] {
            root = &rt.createObject("Menu");
            mm = &root->addComponent<MainManager>();
            // Loops over the addresses of the fields, so each field gets an object of its own.
            // They share the name "Panel" and can't be told apart by a lookup by name.
            for (auto* f :
                 {&mm->MainPanel, &mm->LevelsPanel, &mm->ModesPanel, &mm->GaragePanel, &mm->ShowCoins,
                  &mm->NotEnoughCoinsPanel, &mm->removeadsbtn, &mm->LoadingPanel, &mm->SparkParticles,
                  &mm->CampaignLevels, &mm->TimeLevels, &mm->TournamentLevels, &mm->DifficultLevels})
                *f = &object("Panel");
            mm->FirstTimePanels = {&object("Hint1"), &object("Hint2")};
            mm->LoadingPanel->setActive(false);
            mm->NotEnoughCoinsPanel->setActive(false);
            // The groups are dereferenced here, so the grids have to follow the loop that creates
            // them.
            grid(*mm->CampaignLevels, 40, mm->levelNumbersText, mm->levelsImages, mm->LevelLocks,
                 mm->currentLevelYellowCircle);
            grid(*mm->TimeLevels, 40, mm->timeNumbersText, mm->timesImages, mm->timeLocks,
                 mm->currentTimeLevelYellowCircle);
            grid(*mm->DifficultLevels, 20, mm->difficultNumbersText, mm->difficultsImages, mm->difficultLocks,
                 mm->currentDifficultLevelYellowCircle);
            for (int i = 0; i < 3; ++i) mm->TournamentLocks.push_back(&object("TournamentLock"));
            for (auto* t :
                 {&mm->campaignModeProgressText, &mm->timeModeProgressText, &mm->difficultModeProgressText,
                  &mm->tournamentModeProgressText, &mm->PercentageCompleteText, &mm->PercentageCompleteText2,
                  &mm->coinsAmount, &mm->CoinsAmountStorePannel, &mm->AdsUnlockText})
                *t = &text("Label");
            mm->CampaignPercentageFillImage = &image("Fill");
            // The field takes the RectTransform that image put on the same object, not the image
            // itself.
            mm->UnlockNextLockedLevelButton =
                image("UnlockNext").gameObject().getComponent<ui::RectTransform>();
            mm->UnlockNextLockedTimeLevelButton =
                image("UnlockNextTime").gameObject().getComponent<ui::RectTransform>();

            // The modes panel starts hidden; its locks run when it is shown.
            GameObject& modes = object("ModesLock", mm->ModesPanel.get());
            locks = &modes.addComponent<modesLock>();
            locks->TimeLock = &object("TimeLock", &modes);
            locks->TournamentLock = &object("TournamentLock", &modes);
            locks->StellOFBallLcok = &object("StellOFBallLcok", &modes);
            locks->ComapingnModeleveltext = &text("Classic", &modes);
            locks->timmeModeLevelText = &text("Time", &modes);
            locks->Tournamnentleveltext = &text("Tournament", &modes);
            locks->BallOFBALANCELEVELTEXT = &text("Difficult", &modes);

            if (withGarage) {
                GameObject& g = object("GarageManager", mm->GaragePanel.get());
                garage = &g.addComponent<GarageManager>();
                // Six entries in every list let one index address a bike in all of them. Prices
                // climb by 1000 from zero: i = 1 gives 0 and i = 6 gives 5000.
                for (int i = 1; i <= 6; ++i) {
                    garage->BikeBodies.push_back(&object("Body", &g));
                    garage->BikeTransitionBodies.push_back(&object("Transition", &g));
                    garage->BikePanels.push_back(&object("BikePanel", &g));
                    garage->BikeLocks.push_back(&object("BikeLock", &g));
                    garage->BikeTransitionMaterials.push_back(makeMaterial("Reveal", ShaderKind::Reveal));
                    garage->BikePrices.push_back(1000 * (i - 1));
                }
            }
            if (extras) extras();
        });
        host.frame();
    }

    static int prefs(std::string_view key, int def = 0) { return PlayerPrefs::GetInt(key, def); }
    static void set(std::string_view key, int v) { PlayerPrefs::SetInt(key, v); }
    // An unset reference counts as inactive, and a parent that is switched off is not taken into
    // account.
    static bool active(const Ref<GameObject>& g) { return g && g->activeSelf(); }
};

// Each test gets a fresh world, but start is left to the test so that it can store progress first.
struct MenuFixture : ::testing::Test, MenuWorld {};

}  // namespace rr::game::testing
