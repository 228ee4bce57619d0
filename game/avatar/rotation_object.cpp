/*
 * Turns an object by the pointer's movement between frames while the button is held. Each update
 * first checks whether a drag may start, then starts it, applies the movement and finally handles
 * release.
 */
#include "game/avatar/rotation_object.hpp"

#include "engine/core/world.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/scene/camera.hpp"

namespace hw::game {

using namespace engine;

void rotationObject::on_created() {
  if (Camera* c = Camera::main(world())) m_camera = c->ref<Camera>();
}

void rotationObject::update() {
  Input& in = world().input();
  Vec2 p = in.mouse_position();
  // The ray test is skipped once a drag is running.
  if (!touchAnywhere && !m_rotating) {
    Camera* cam = m_camera.get();
    if (!cam) return;  // no camera to aim the starting ray
    Ray ray = cam->screen_point_to_ray(Vec3(p, 0.0f));
    if (!PhysicsWorld::of(world()).raycast(ray, 10000.0f, targetLayer)) return;
  }
  if (in.mouse_button_down(0)) {
    // Storing the press position makes the first difference zero, so the object does not jump.
    m_rotating = true;
    m_previousX = p.x;
    m_previousY = p.y;
  }
  if (m_rotating && in.mouse_button(0)) {
    float dy = (p.y - m_previousY) * rotationRate;
    float dx = (p.x - m_previousX) * rotationRate;
    // Vertical movement turns about x and horizontal about y: 4 pixels right at rate 3 gives -12
    // about y, or 12 with invertX.
    float about_x = yRotation ? (invertY ? dy : -dy) : 0.0f;
    float about_y = xRotation ? (invertX ? dx : -dx) : 0.0f;
    transform().rotate(Vec3(about_x, about_y, 0.0f), Space::World);
    m_previousX = p.x;
    m_previousY = p.y;
  }
  if (in.mouse_button_up(0)) m_rotating = false;
}

}  // namespace hw::game
