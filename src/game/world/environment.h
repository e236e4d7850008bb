#pragma once
// The grey world: one classic level starts drained of colour, under fog and without its stadium, and
// zones along it bring the colours back behind a white flash.
#include <string>

#include "engine/core/object.h"
#include "engine/core/statics.h"
#include "engine/render/camera.h"
#include "game/core/pref_keys.h"

namespace rr::ui {
class Image;
}

namespace rr::game {

/// The grey full-screen pass on a camera: the renderer draws the camera's picture through `mat`, and
/// "_Power" (1 on, 0 off) tells the shader how far to pull it toward grey.
class Greyscale : public FullScreenEffect {
    RR_COMPONENT(Greyscale)
  public:
    MaterialRef mat;

  protected:
    void onEnable() override;
    void onDisable() override;
    void start() override;

  private:
    void apply(bool on);
};

class EnvironmentManager : public Component {
    RR_COMPONENT(EnvironmentManager)
  public:
    static inline Published<EnvironmentManager> instance;
    /// The classic level whose world starts grey.
    static constexpr int kGreyLevel = 8;
    static constexpr std::string_view _CAMPIAGN_CURRENT_LEVEL_PP = PrefKeys::_CAMPIAGN_CURRENT_LEVEL_PP;

    Ref<GameObject> StadiumEnvironment;
    Ref<Greyscale> greyscale;
    Ref<Camera> MainCamera;
    Ref<GameObject> DirectionalLight;
    int cl = 0;

    /// Back to the coloured world: sky, stadium, no fog, the daylight angle.
    void ResetColors();
    /// The stadium a course built around itself: hidden at once while the world is grey.
    void AdoptStadium(GameObject& stadium);

  protected:
    void awake() override;
    void start() override;
    void onDestroy() override;

  private:
    void setGrey(bool grey);
    bool grey_ = false;
};

/// A zone that flashes white and gives the world its colours back, retexturing the ramps.
class ReturnColors : public Component {
    RR_COMPONENT(ReturnColors)
  public:
    MaterialRef rampsMaterial;
    std::string newTexture;
    Ref<ui::Image> Whitefade;

    void onTriggerEnter(Collider& other) override;
};

}  // namespace rr::game
