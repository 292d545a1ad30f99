// The error message box and the game-styled modal input box.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "display/app_impl.h"
#include "display/font_impl.h"
#include "display/input_field.h"
#include "display/picture_impl.h"
#include "platform/controls.h"
#include "platform/system.h"

namespace plat {

// --- Text field rules ---

InputField::InputField(const std::string& proposed) : chars_(DecodeUtf8(proposed)) {
  if (chars_.size() > kMaxChars) chars_.resize(kMaxChars);
  selected_ = !chars_.empty();
}

InputField::Result InputField::Key(int vk) {
  switch (vk) {
    case 13:
      return Result::Accepted;
    case 27:
      return Result::Cancelled;
    case 8:
      if (selected_)
        chars_.clear();
      else if (!chars_.empty())
        chars_.pop_back();
      selected_ = false;
      break;
    case 46:  // Delete
      if (selected_) chars_.clear();
      selected_ = false;
      break;
    case 35:
    case 36:
    case 37:
    case 39:  // End, Home, Left, Right: the caret stays at the end
      selected_ = false;
      break;
    default:
      break;
  }
  return Result::Editing;
}

void InputField::Char(int code) {
  if (code < 32 || code > 255 || code == 127) return;
  if (selected_) {
    chars_.clear();
    selected_ = false;
  }
  if (chars_.size() < kMaxChars) chars_.push_back(Cp1252ToCodePoint(uint8_t(code)));
}

std::string InputField::Text() const { return EncodeUtf8(chars_); }

// --- Dialogs ---

namespace {

constexpr Rgb kErrorRed = RGB(0xD0, 0x10, 0x10), kErrorCross = RGB(255, 255, 255);
constexpr Rgb kPanel = RGB(0, 0, 0), kText = RGB(255, 255, 255), kButton = RGB(0, 0, 64), kLit = RGB(0, 0, 192),
              kLitText = RGB(255, 255, 0), kFrame = RGB(192, 192, 192);

struct Rect {
  int x, y, w, h;
  bool Contains(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};

struct BoxLayout {
  Rect panel, field, ok, cancel;
  explicit BoxLayout(int screenW, int screenH) {
    panel = {(screenW - 440) / 2, (screenH - 190) / 2, 440, 190};
    field = {panel.x + 16, panel.y + 106, panel.w - 32, 28};
    ok = {panel.x + panel.w / 2 - 165, panel.y + panel.h - 40, 155, 25};
    cancel = {panel.x + panel.w / 2 + 10, panel.y + panel.h - 40, 155, 25};
  }
};

void DrawButton(Picture& pic, const Rect& r, const std::string& caption, bool lit) {
  pic.FillBox(r.x, r.y, r.x + r.w - 1, r.y + r.h - 1, lit ? kLit : kButton);
  pic.Box(r.x, r.y, r.x + r.w - 1, r.y + r.h - 1, lit ? kLitText : kText);
  const Font& f = Font::Get({"Arial Black", 12, true});
  pic.Text(f, r.x + (r.w - f.TextWidth(caption)) / 2, r.y + (r.h - f.LineHeight()) / 2, caption,
           lit ? kLitText : kText);
}

// The boxes' panel: filled, a double frame and the title centred at its top.
void DrawPanel(Picture& pic, const Rect& p, const std::string& title) {
  pic.FillBox(p.x, p.y, p.x + p.w - 1, p.y + p.h - 1, kPanel);
  pic.Box(p.x, p.y, p.x + p.w - 1, p.y + p.h - 1, kText);
  pic.Box(p.x + 2, p.y + 2, p.x + p.w - 3, p.y + p.h - 3, kLit);
  const Font& titleFont = Font::Get({"Arial Black", 12, true});
  pic.Text(titleFont, p.x + (p.w - titleFont.TextWidth(title)) / 2, p.y + 10, title, kText);
}

// A box's words, wrapped to their place.
void DrawWords(Picture& pic, const std::string& caption, int x, int y, int width, int height) {
  Label words;
  words.caption = caption;
  words.font = {"Arial Black", 9.75, false};
  words.width = width;
  words.height = height;
  words.Draw(pic, x, y);
}

void DrawInputBox(Picture& pic, const BoxLayout& l, const std::string& prompt, const std::string& title,
                  const InputField& field, int mouseX, int mouseY) {
  const Rect& p = l.panel;
  DrawPanel(pic, p, title);

  DrawWords(pic, prompt, p.x + 16, p.y + 42, p.w - 32, 60);

  const Rect& f = l.field;
  pic.FillBox(f.x, f.y, f.x + f.w - 1, f.y + f.h - 1, kButton);
  pic.Box(f.x, f.y, f.x + f.w - 1, f.y + f.h - 1, kFrame);
  const Font& font = Font::Get({"Arial Black", 12, false});
  std::string s = field.Text();
  int tw = font.TextWidth(s), room = f.w - 12;
  int tx = f.x + 6 - std::max(0, tw - room), ty = f.y + (f.h - font.LineHeight()) / 2;
  pic.SetClip(f.x + 1, f.y + 1, f.w - 2, f.h - 2);
  if (field.Selected() && tw > 0) {
    pic.FillBox(tx - 1, ty, tx + tw, ty + font.LineHeight() - 1, kLit);
    pic.Text(font, tx, ty, s, kLitText);
  } else {
    pic.Text(font, tx, ty, s, kText);
    pic.FillBox(tx + tw + 1, ty + 2, tx + tw + 2, ty + font.LineHeight() - 3, kText);  // the caret
  }
  pic.ResetClip();

  DrawButton(pic, l.ok, "-OK-", l.ok.Contains(mouseX, mouseY));
  DrawButton(pic, l.cancel, "-CANCEL-", l.cancel.Contains(mouseX, mouseY));
}

// The error box: the error icon (a red disc with a white cross) beside the text, and OK.
struct ErrorLayout {
  Rect panel, icon, ok;
  explicit ErrorLayout(int screenW, int screenH) {
    panel = {(screenW - 420) / 2, (screenH - 150) / 2, 420, 150};
    icon = {panel.x + 20, panel.y + 46, 36, 36};
    ok = {panel.x + (panel.w - 155) / 2, panel.y + panel.h - 40, 155, 25};
  }
};

void DrawErrorIcon(Picture& pic, int x, int y, int size) {
  const double r = size / 2.0, cx = x + r - 0.5, cy = y + r - 0.5;
  for (int py = y; py < y + size; ++py)
    for (int px = x; px < x + size; ++px) {
      const double dx = px - cx, dy = py - cy;
      if (dx * dx + dy * dy <= r * r) pic.SetPixel(px, py, kErrorRed);
    }
  const int a = size / 4, b = size - 1 - size / 4;
  pic.Line(x + a, y + a, x + b, y + b, 4, kErrorCross);
  pic.Line(x + b, y + a, x + a, y + b, 4, kErrorCross);
}

void DrawErrorBox(Picture& pic, const ErrorLayout& l, const std::string& title, const std::string& text, int mouseX,
                  int mouseY) {
  const Rect& p = l.panel;
  DrawPanel(pic, p, title);
  DrawErrorIcon(pic, l.icon.x, l.icon.y, l.icon.w);
  DrawWords(pic, text, l.icon.x + l.icon.w + 16, p.y + 46, p.x + p.w - 16 - (l.icon.x + l.icon.w + 16), 60);
  DrawButton(pic, l.ok, "-OK-", l.ok.Contains(mouseX, mouseY));
}

// The question box: the text, and a row of buttons across the bottom.
struct ChoiceLayout {
  Rect panel;
  std::vector<Rect> buttons;
  ChoiceLayout(int screenW, int screenH, size_t n) {
    panel = {(screenW - 440) / 2, (screenH - 170) / 2, 440, 170};
    const int gap = 10, w = n ? std::min(155, (panel.w - 32 - gap * int(n - 1)) / int(n)) : 0;
    int x = panel.x + (panel.w - (w * int(n) + gap * int(n ? n - 1 : 0))) / 2;
    for (size_t i = 0; i < n; ++i, x += w + gap) buttons.push_back({x, panel.y + panel.h - 40, w, 25});
  }
  int At(int x, int y) const {
    for (size_t i = 0; i < buttons.size(); ++i)
      if (buttons[i].Contains(x, y)) return int(i);
    return -1;
  }
};

void DrawChoiceBox(Picture& pic, const ChoiceLayout& l, const std::string& title, const std::string& text,
                   const std::vector<std::string>& captions, int lit) {
  const Rect& p = l.panel;
  DrawPanel(pic, p, title);
  DrawWords(pic, text, p.x + 16, p.y + 42, p.w - 32, 70);
  for (size_t i = 0; i < captions.size(); ++i) DrawButton(pic, l.buttons[i], captions[i], int(i) == lit);
}

class SdlDialogs : public Dialogs {
 public:
  explicit SdlDialogs(App& app) : app_(app) {}

  // Drawn in the game's style over the screen, since SDL's own box has no icon on X11. Enter,
  // Space, Esc or OK closes it.
  void ErrorBox(const std::string& title, const std::string& text) override {
    App::Impl& m = *app_.impl();
    if (!m.window || m.frame.Empty()) {
      std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
      return;
    }
    ErrorLayout layout(m.logicalW, m.logicalH);
    bool done = false, dirty = true;
    auto handle = [&](const SDL_Event& e) {
      if (e.type == SDL_KEYDOWN) {
        const int vk = VirtualKeyFromScancode(e.key.keysym.scancode);
        done = vk == vk::Enter || vk == vk::Escape || vk == vk::Space;
      } else if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT) {
        done = layout.ok.Contains(m.mouseX, m.mouseY);
      }
      dirty = dirty || e.type == SDL_MOUSEMOTION;
    };
    ShowBox(handle, [&](Picture& pic) { DrawErrorBox(pic, layout, title, text, m.mouseX, m.mouseY); },
            [&] { return done; }, dirty);
  }

  std::optional<std::string> InputBox(const std::string& prompt, const std::string& title,
                                      const std::string& proposed) override {
    App::Impl& m = *app_.impl();
    if (!m.window || m.frame.Empty()) return proposed;  // headless: the proposal is the answer
    InputField field(proposed);
    BoxLayout layout(m.logicalW, m.logicalH);
    InputField::Result result = InputField::Result::Editing;
    bool dirty = true;
    auto handle = [&](const SDL_Event& e) {
      switch (e.type) {
        case SDL_KEYDOWN:
          result = field.Key(VirtualKeyFromScancode(e.key.keysym.scancode));
          dirty = true;
          break;
        case SDL_TEXTINPUT:
          for (uint32_t cp : DecodeUtf8(e.text.text)) field.Char(CodePointToCp1252(cp));
          dirty = true;
          break;
        case SDL_MOUSEMOTION:
          dirty = true;
          break;
        case SDL_MOUSEBUTTONDOWN:
          if (e.button.button != SDL_BUTTON_LEFT) break;
          if (layout.ok.Contains(m.mouseX, m.mouseY))
            result = InputField::Result::Accepted;
          else if (layout.cancel.Contains(m.mouseX, m.mouseY))
            result = InputField::Result::Cancelled;
          break;
        default:
          break;
      }
    };
    SDL_StartTextInput();
    // Characters typed before the box opened belong to the screen, not to the field.
    SDL_PumpEvents();
    SDL_FlushEvent(SDL_TEXTINPUT);
    ShowBox(handle, [&](Picture& pic) { DrawInputBox(pic, layout, prompt, title, field, m.mouseX, m.mouseY); },
            [&] { return result != InputField::Result::Editing || m.closePending; }, dirty);
    if (result == InputField::Result::Accepted) return field.Text();
    return std::nullopt;
  }

  int ChoiceBox(const std::string& title, const std::string& text, const std::vector<std::string>& buttons) override {
    App::Impl& m = *app_.impl();
    if (!m.window || m.frame.Empty() || buttons.empty()) return -1;
    ChoiceLayout layout(m.logicalW, m.logicalH, buttons.size());
    const int n = int(buttons.size());
    int lit = 0, pressed = -1;
    bool done = false, dirty = true;
    auto handle = [&](const SDL_Event& e) {
      if (e.type == SDL_KEYDOWN) {
        const int vk = VirtualKeyFromScancode(e.key.keysym.scancode);
        if (vk == vk::Escape) done = true;
        else if (vk == vk::Enter || vk == vk::Space) pressed = lit, done = true;
        else if (vk == vk::Left) lit = (lit + n - 1) % n;
        else if (vk == vk::Right || vk == vk::Tab) lit = (lit + 1) % n;
        dirty = true;
      } else if (e.type == SDL_MOUSEMOTION) {
        if (int at = layout.At(m.mouseX, m.mouseY); at >= 0) lit = at;
        dirty = true;
      } else if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT) {
        if (int at = layout.At(m.mouseX, m.mouseY); at >= 0) pressed = at, done = true;
      }
    };
    ShowBox(handle, [&](Picture& pic) { DrawChoiceBox(pic, layout, title, text, buttons, lit); },
            [&] { return done || m.closePending; }, dirty);
    return done ? pressed : -1;
  }

 private:
  // Runs a box until `finished`: `handle` takes the window's events and sets `dirty` when the
  // box must be drawn again; `draw` draws it. The screens stay as they were: the box is drawn
  // over a copy of what is shown.
  void ShowBox(std::function<void(const SDL_Event&)> handle, const std::function<void(Picture&)>& draw,
               const std::function<bool()>& finished, bool& dirty) {
    App::Impl& m = *app_.impl();
    auto previous = std::move(m.modal);
    m.modal = std::move(handle);
    const Picture base = m.frame.Clone();
    while (!finished() && !m.quit) {
      if (dirty || m.windowDirty) {
        Picture pic = base.Clone();
        draw(pic);
        m.ToWindow(pic, true);
        dirty = false;
      }
      m.WaitEvents(app_, 0.5);
    }
    m.modal = std::move(previous);
    m.windowDirty = true;
    app_.Present(true);
  }

  App& app_;
};

}  // namespace

std::unique_ptr<Dialogs> MakeDialogs(App& app) { return std::make_unique<SdlDialogs>(app); }

}  // namespace plat
