#pragma once
// canvasdie, on the death panel "CanvasDie": revival by a rewarded video.
//
// When it starts it initialises the video service (no location check, this panel as the
// receiver, videos muted while the phone's call audio is, the game's application key).
// vozrojdenie() (the revival button) shows a video if one is loaded; a video watched to the
// end grants the revival ("vozrd" 1), which the avatar's diepanel then carries out. A failed
// load initialises again, so a later press can succeed. ClosePanel() hides the panel and
// leaves the second revival button, which stays on screen, in its place.
#include "engine/ads/rewarded_video.hpp"
#include "engine/core/component.hpp"
#include "engine/core/ref.hpp"

namespace hw::engine {
class GameObject;
class MethodTable;
namespace ui {
class Canvas;
}
}  // namespace hw::engine

namespace hw::game {

class canvasdie : public engine::Component, public engine::ads::RewardedVideoCallbacks {
 public:
  engine::Ref<engine::ui::Canvas> canvas;
  engine::Ref<engine::GameObject> buttonReward;
  engine::Ref<engine::GameObject> buttonReward2;

  void vozrojdenie();
  void ClosePanel();
  static void declare_methods(engine::MethodTable& t);

  void on_rewarded_video_loaded() override;
  void on_rewarded_video_failed_to_load() override;
  void on_rewarded_video_show_failed() override;
  void on_rewarded_video_shown() override;
  void on_rewarded_video_clicked() override;
  void on_rewarded_video_closed(bool finished) override;
  void on_rewarded_video_finished() override;
  void on_rewarded_video_expired() override;

 protected:
  void on_first_active() override;

 private:
  void initialise();
};

}  // namespace hw::game
