// Input: keys, typed characters, the mouse and the window's events, and input injected by tests.
#include "platform/app.h"

#include <algorithm>
#include <cstring>

#include "display/app_impl.h"
#include "display/font_impl.h"
#include "input/gamepad.h"

namespace plat {

int VirtualKeyFromScancode(int sc) {
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return 65 + (sc - SDL_SCANCODE_A);
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return 49 + (sc - SDL_SCANCODE_1);
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return 112 + (sc - SDL_SCANCODE_F1);
  if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9) return 97 + (sc - SDL_SCANCODE_KP_1);
  switch (sc) {
    case SDL_SCANCODE_0:
      return 48;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      return 13;
    case SDL_SCANCODE_ESCAPE:
      return 27;
    case SDL_SCANCODE_BACKSPACE:
      return 8;
    case SDL_SCANCODE_TAB:
      return 9;
    case SDL_SCANCODE_SPACE:
      return 32;
    case SDL_SCANCODE_LEFT:
      return 37;
    case SDL_SCANCODE_UP:
      return 38;
    case SDL_SCANCODE_RIGHT:
      return 39;
    case SDL_SCANCODE_DOWN:
      return 40;
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT:
      return 16;
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL:
      return 17;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT:
      return 18;
    case SDL_SCANCODE_PAUSE:
      return 19;
    case SDL_SCANCODE_CAPSLOCK:
      return 20;
    case SDL_SCANCODE_PAGEUP:
      return 33;
    case SDL_SCANCODE_PAGEDOWN:
      return 34;
    case SDL_SCANCODE_END:
      return 35;
    case SDL_SCANCODE_HOME:
      return 36;
    case SDL_SCANCODE_PRINTSCREEN:
      return 44;
    case SDL_SCANCODE_INSERT:
      return 45;
    case SDL_SCANCODE_DELETE:
      return 46;
    case SDL_SCANCODE_LGUI:
      return 91;
    case SDL_SCANCODE_RGUI:
      return 92;
    case SDL_SCANCODE_APPLICATION:
      return 93;
    case SDL_SCANCODE_KP_0:
      return 96;
    case SDL_SCANCODE_KP_MULTIPLY:
      return 106;
    case SDL_SCANCODE_KP_PLUS:
      return 107;
    case SDL_SCANCODE_KP_MINUS:
      return 109;
    case SDL_SCANCODE_KP_PERIOD:
      return 110;
    case SDL_SCANCODE_KP_DIVIDE:
      return 111;
    case SDL_SCANCODE_NUMLOCKCLEAR:
      return 144;
    case SDL_SCANCODE_SCROLLLOCK:
      return 145;
    case SDL_SCANCODE_SEMICOLON:
      return 186;
    case SDL_SCANCODE_EQUALS:
      return 187;
    case SDL_SCANCODE_COMMA:
      return 188;
    case SDL_SCANCODE_MINUS:
      return 189;
    case SDL_SCANCODE_PERIOD:
      return 190;
    case SDL_SCANCODE_SLASH:
      return 191;
    case SDL_SCANCODE_GRAVE:
      return 192;
    case SDL_SCANCODE_LEFTBRACKET:
      return 219;
    case SDL_SCANCODE_BACKSLASH:
      return 220;
    case SDL_SCANCODE_RIGHTBRACKET:
      return 221;
    case SDL_SCANCODE_APOSTROPHE:
      return 222;
    case SDL_SCANCODE_NONUSBACKSLASH:
      return 226;
    default:
      return 0;
  }
}

int ScancodeFromVirtualKey(int keyCode) {
  for (int sc = 1; sc < SDL_NUM_SCANCODES; ++sc)
    if (VirtualKeyFromScancode(sc) == keyCode) return sc;
  return 0;
}

int ShiftMask(int mod) {
  return ((mod & KMOD_SHIFT) ? 1 : 0) | ((mod & KMOD_CTRL) ? 2 : 0) | ((mod & KMOD_ALT) ? 4 : 0);
}

bool App::Impl::WindowToLogical(int wx, int wy, int& lx, int& ly) const {
  return ViewToLogical(View{viewX, viewY, viewW, viewH}, logicalW, logicalH, wx, wy, lx, ly);
}

void App::Impl::Handle(App& app, const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:  // the window's close button, Alt+F4
      RequestClose();
      return;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
        if (app.onFocusChanged) app.onFocusChanged(e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED);
        return;
      }
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_EXPOSED ||
          e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN) {
        ComputeView();
        UpdateCursor();
        windowDirty = true;
      }
      if (refitOnFrame && !fullscreen && window) {
        // A window manager has framed the window: place it again so the frame fits too.
        int top = 0, left = 0, bottom = 0, right = 0;
        if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) == 0 && top + left + bottom + right > 0)
          PlaceWindow();
      }
      return;
    default:
      break;
  }
  if (e.type == SDL_MOUSEMOTION) WindowToLogical(e.motion.x, e.motion.y, mouseX, mouseY);
  bool onPicture = true;  // false over the black bars, where a click hits nothing
  if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP)
    onPicture = WindowToLogical(e.button.x, e.button.y, mouseX, mouseY);
  // A pad speaks the keyboard's keys; they take the keyboard's own way below, dialogs included.
  if (HandleGamepadEvent(e, !app.CursorVisible(), [&](const SDL_Event& key) { Handle(app, key); })) return;
  if (modal) {
    modal(e);
    return;
  }
  switch (e.type) {
    case SDL_KEYDOWN: {
      int vk = VirtualKeyFromScancode(e.key.keysym.scancode);
      int shift = ShiftMask(e.key.keysym.mod);
      if ((vk == vk::F11 && !e.key.repeat) || (vk == vk::Enter && (shift & 4))) {
        if (!e.key.repeat) app.ToggleFullscreen();
        return;
      }
      if (vk == 0) return;
      const bool fromPad = e.key.keysym.unused == kPadKeyMark;
      if (!fromPad) lastKey = e.key.keysym.scancode;
      Screen* target = app.Top();
      const int code = target && target->gameKeys && !fromPad ? keyMap.GameCode(e.key.keysym.scancode, vk) : vk;
      if (target && code) target->KeyDown(code, shift);
      // These keys type a character of their own; Space's text event is left out below.
      if ((vk == vk::Enter || vk == vk::Escape || vk == vk::Back || vk == vk::Space || vk == vk::Tab) && !(shift & 6))
        if (Screen* top = app.Top()) top->KeyPress(vk);
      return;
    }
    case SDL_KEYUP: {
      int vk = VirtualKeyFromScancode(e.key.keysym.scancode);
      if (vk == vk::F11) return;
      Screen* target = app.Top();
      if (vk == 0 || !target) return;
      const bool mapped = target->gameKeys && e.key.keysym.unused != kPadKeyMark;
      if (int code = mapped ? keyMap.GameCode(e.key.keysym.scancode, vk) : vk) target->KeyUp(code, ShiftMask(e.key.keysym.mod));
      return;
    }
    case SDL_TEXTINPUT:
      for (uint32_t cp : DecodeUtf8(e.text.text)) {
        int code = CodePointToCp1252(cp);
        if (code <= 32 || code == 127) continue;
        if (Screen* top = app.Top()) top->KeyPress(code);
      }
      return;
    case SDL_MOUSEMOTION:
      if (Screen* top = app.Top()) top->MouseMove(mouseX, mouseY);
      return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const int button = e.button.button == SDL_BUTTON_LEFT     ? 1
                         : e.button.button == SDL_BUTTON_RIGHT  ? 2
                         : e.button.button == SDL_BUTTON_MIDDLE ? 4
                                                                : 0;
      if (button && e.type == SDL_MOUSEBUTTONDOWN && onPicture) app.InjectMouseDown(button, mouseX, mouseY);
      if (button && e.type == SDL_MOUSEBUTTONUP) app.InjectMouseUp(button, mouseX, mouseY);
      return;
    }
    case SDL_MOUSEWHEEL:
      if (e.wheel.y != 0)
        if (Screen* top = app.Top())
          top->MouseWheel(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y, mouseX, mouseY);
      return;
    default:
      return;
  }
}

// --- Injected input ---

void App::SetKeyMap(const KeyMap& map) {
  impl_->keyMap = map;
  SetPadMap(map);
}

const KeyMap& App::GetKeyMap() const { return impl_->keyMap; }

int App::LastKey() const { return impl_->lastKey; }

uint64_t App::PadPresses(PadButton* last) const { return plat::PadPresses(last); }

void App::InjectKeyDown(int keyCode) {
  impl_->lastKey = ScancodeFromVirtualKey(keyCode);
  if (Screen* top = Top()) top->KeyDown(keyCode, 0);
  if (keyCode == vk::Enter || keyCode == vk::Escape || keyCode == vk::Back || keyCode == vk::Space ||
      keyCode == vk::Tab)
    if (Screen* top = Top()) top->KeyPress(keyCode);
}

void App::InjectKeyUp(int keyCode) {
  if (Screen* top = Top()) top->KeyUp(keyCode, 0);
}

void App::InjectChar(int charCode) {
  if (Screen* top = Top()) top->KeyPress(charCode);
}

void App::InjectMouseDown(int button, int x, int y) {
  impl_->mouseX = x;
  impl_->mouseY = y;
  Screen* top = Top();
  if (!top) return;
  const Element* hit = top->HitTest(x - Round(top->left), y - Round(top->top));
  top->MouseDown(button, x, y, hit);
}

void App::InjectMouseUp(int button, int x, int y) {
  impl_->mouseX = x;
  impl_->mouseY = y;
  if (Screen* top = Top()) top->MouseUp(button, x, y);
}

void App::InjectMouseMove(int x, int y) {
  impl_->mouseX = x;
  impl_->mouseY = y;
  if (Screen* top = Top()) top->MouseMove(x, y);
}

}  // namespace plat
