#pragma once
// How the event system decides which object hears a pointer event.
//
// The element hit is the topmost raycast target under the pointer (an image or a text
// that blocks rays). The event then goes to the nearest object, from the hit upwards,
// that has a component wanting that kind of event. Visual-only parts (rect transforms,
// canvases, groups, images, texts) derive from PassiveElement and want nothing, so a
// click on a button's caption reaches the button. Any other component wants every kind
// unless it derives from EventFilter and says otherwise (a button ignores drags, so a
// drag that starts on a button inside a scroll view moves the scroll view).
namespace hw::engine::ui {

enum class EventKind { Enter, Exit, Down, Up, Click, BeginDrag, Drag, EndDrag, Scroll };

class PassiveElement {
 public:
  virtual ~PassiveElement() = default;
};

class EventFilter {
 public:
  virtual ~EventFilter() = default;
  virtual bool wants(EventKind kind) const = 0;
};

}  // namespace hw::engine::ui
