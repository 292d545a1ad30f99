// The screens' visual elements: containers, labels, picture boxes and images.
#include "platform/controls.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "display/picture_impl.h"

namespace plat {

namespace {

int Round(double v) { return int(std::nearbyint(v)); }

uint64_t Mix(uint64_t h, uint64_t v) {
  // splitmix64 step over the running value: cheap and spreads small changes.
  h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  h ^= h >> 31;
  h *= 0xBF58476D1CE4E5B9ull;
  return h ^ (h >> 27);
}

uint64_t Bits(double d) {
  uint64_t u;
  static_assert(sizeof u == sizeof d);
  std::memcpy(&u, &d, sizeof u);
  return u;
}

// Keeps the drawing inside a rectangle for the lifetime of the guard, then restores.
class ClipGuard {
 public:
  ClipGuard(Picture& p, int x, int y, int w, int h) : p_(p), i_(*p.impl()) {
    x0_ = i_.clipX0;
    y0_ = i_.clipY0;
    x1_ = i_.clipX1;
    y1_ = i_.clipY1;
    int nx0 = std::max(x, x0_), ny0 = std::max(y, y0_);
    int nx1 = std::min(x + w, x1_), ny1 = std::min(y + h, y1_);
    p_.SetClip(nx0, ny0, std::max(0, nx1 - nx0), std::max(0, ny1 - ny0));
  }
  ~ClipGuard() {
    i_.clipX0 = x0_;
    i_.clipY0 = y0_;
    i_.clipX1 = x1_;
    i_.clipY1 = y1_;
  }
  bool Empty() const { return i_.clipX0 >= i_.clipX1 || i_.clipY0 >= i_.clipY1; }
  ClipGuard(const ClipGuard&) = delete;
  ClipGuard& operator=(const ClipGuard&) = delete;

 private:
  Picture& p_;
  Picture::Impl& i_;
  int x0_, y0_, x1_, y1_;
};

}  // namespace

// --- Element ---

void Element::Add(Element* child) {
  if (!child) return;
  child->parent = this;
  children.push_back(child);
  Changed();
}

int Element::ScreenLeft() const {
  double x = 0;
  for (const Element* e = this; e; e = e->parent) x += e->left + (e->parent ? e->parent->ClientInset() : 0);
  return Round(x);
}

int Element::ScreenTop() const {
  double y = 0;
  for (const Element* e = this; e; e = e->parent) y += e->top + (e->parent ? e->parent->ClientInset() : 0);
  return Round(y);
}

bool Element::Shown() const {
  for (const Element* e = this; e; e = e->parent)
    if (!e->visible) return false;
  return true;
}

void Element::DrawChildren(Picture& target, int ox, int oy) const {
  if (children.empty() || target.Empty()) return;
  int inset = ClientInset();
  ClipGuard clip(target, ox + inset, oy + inset, ShownWidth() - 2 * inset, ShownHeight() - 2 * inset);
  if (clip.Empty()) return;
  for (const Element* c : children)
    if (c->visible) c->Draw(target, ox + inset + Round(c->left), oy + inset + Round(c->top));
}

void Element::PaintUnderChildren(Picture& target, int ox, int oy, const std::function<void()>& paint) const {
  const int inset = ClientInset();
  const int cx0 = ox + inset, cy0 = oy + inset, cx1 = ox + ShownWidth() - inset, cy1 = oy + ShownHeight() - inset;
  int hx0 = 0, hy0 = 0, hx1 = 0, hy1 = 0;
  int64_t best = 0;
  for (const Element* c : children) {
    if (!c->visible || !c->Opaque()) continue;
    // Its place as DrawChildren draws it, inside the client area.
    const int x = cx0 + Round(c->left), y = cy0 + Round(c->top);
    const int x0 = std::max(cx0, x), y0 = std::max(cy0, y);
    const int x1 = std::min(cx1, x + c->width), y1 = std::min(cy1, y + c->height);
    const int64_t area = int64_t(std::max(0, x1 - x0)) * std::max(0, y1 - y0);
    if (area > best) {
      best = area;
      hx0 = x0, hy0 = y0, hx1 = x1, hy1 = y1;
    }
  }
  if (best == 0) {
    paint();
    return;
  }
  const Picture::Impl& i = *target.impl();
  const int x0 = i.clipX0, y0 = i.clipY0, x1 = i.clipX1, y1 = i.clipY1;
  // Above, below, left and right of the covered place.
  const int strips[4][4] = {{x0, y0, x1, hy0}, {x0, hy1, x1, y1}, {x0, hy0, hx0, hy1}, {hx1, hy0, x1, hy1}};
  for (const auto& r : strips) {
    if (r[2] <= r[0] || r[3] <= r[1]) continue;
    ClipGuard clip(target, r[0], r[1], r[2] - r[0], r[3] - r[1]);
    if (!clip.Empty()) paint();
  }
}

void Element::Draw(Picture& target, int ox, int oy) const { DrawChildren(target, ox, oy); }

const Element* Element::HitTest(int x, int y) const {
  if (!visible || x < 0 || y < 0 || x >= ShownWidth() || y >= ShownHeight()) return nullptr;
  int inset = ClientInset();
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    const Element* c = *it;
    if (const Element* hit = c->HitTest(x - inset - Round(c->left), y - inset - Round(c->top))) return hit;
  }
  return this;
}

uint64_t Element::ChildrenVersion() const {
  uint64_t h = children.size();
  for (const Element* c : children) h = Mix(h, c->visible ? c->DeepVersion() : 0x1234);
  return h;
}

uint64_t Element::DeepVersion() const {
  uint64_t h = Mix(version, visible);
  h = Mix(h, Bits(left));
  h = Mix(h, Bits(top));
  h = Mix(h, uint64_t(uint32_t(ShownWidth())) << 32 | uint32_t(ShownHeight()));
  return Mix(h, ChildrenVersion());
}

// --- Label ---

namespace {

// Paragraphs split at CR LF, a single CR or a single LF.
std::vector<std::string> SplitParagraphs(const std::string& s) {
  std::vector<std::string> out(1);
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r' || s[i] == '\n') {
      if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
      out.emplace_back();
    } else {
      out.back() += s[i];
    }
  }
  return out;
}

size_t NextCharEnd(const std::string& s, size_t i) {
  ++i;
  while (i < s.size() && (uint8_t(s[i]) & 0xC0) == 0x80) ++i;
  return i;
}

// Greedy word wrap; a word wider than the whole line is broken between characters.
void WrapParagraph(const Font& f, const std::string& text, int maxWidth, std::vector<std::string>& out) {
  if (text.empty() || maxWidth <= 0 || f.TextWidth(text) <= maxWidth) {
    out.push_back(text);
    return;
  }
  std::string line;
  size_t i = 0;
  while (i < text.size()) {
    size_t wordEnd = text.find(' ', i);
    if (wordEnd == std::string::npos) wordEnd = text.size();
    std::string word = text.substr(i, wordEnd - i);
    std::string candidate = line.empty() ? word : line + " " + word;
    if (f.TextWidth(candidate) <= maxWidth) {
      line = candidate;
    } else {
      if (!line.empty()) {
        out.push_back(line);
        line.clear();
      }
      // The word alone: break it where it no longer fits.
      while (f.TextWidth(word) > maxWidth) {
        size_t cut = NextCharEnd(word, 0);
        for (size_t next = NextCharEnd(word, cut); next <= word.size() && f.TextWidth(word.substr(0, next)) <= maxWidth;
             next = NextCharEnd(word, next)) {
          cut = next;
          if (next == word.size()) break;
        }
        out.push_back(word.substr(0, cut));
        word.erase(0, cut);
      }
      line = word;
    }
    i = wordEnd;
    while (i < text.size() && text[i] == ' ') ++i;  // blanks at a break are dropped
  }
  out.push_back(line);
}

}  // namespace

const std::vector<std::string>& Label::CachedLines() const {
  std::string key = caption;
  key += '\0';
  key += font.face + '\0' + std::to_string(font.points) + (font.bold ? "b" : "n") + std::to_string(width) +
         (wordWrap ? "w" : "n") + (border ? "B" : "n");
  if (key != cacheKey_) {
    cacheKey_ = std::move(key);
    lines_.clear();
    const Font& f = Font::Get(font);
    int maxWidth = width - (border ? 2 : 0);
    for (const std::string& p : SplitParagraphs(caption)) {
      if (wordWrap)
        WrapParagraph(f, p, maxWidth, lines_);
      else
        lines_.push_back(p);
    }
  }
  return lines_;
}

std::vector<std::string> Label::Lines() const { return CachedLines(); }

void Label::Draw(Picture& target, int ox, int oy) const {
  ClipGuard clip(target, ox, oy, width, height);
  if (clip.Empty()) return;
  if (!transparent) target.FillBox(ox, oy, ox + width - 1, oy + height - 1, backColor);
  int b = border ? 1 : 0;
  if (border) target.Box(ox, oy, ox + width - 1, oy + height - 1, foreColor);
  const Font& f = Font::Get(font);
  // Each line's baseline where the named face would put it, so the text sits in the label as
  // the layout intends (a caption centred in its button).
  int y = oy + b + std::max(0, f.LayoutAscent() - f.Ascent());
  for (const std::string& line : CachedLines()) {
    int tw = f.TextWidth(line), x = ox + b;
    if (align == Align::Center)
      x = ox + (width - tw) / 2;
    else if (align == Align::Right)
      x = ox + width - b - tw;
    target.Text(f, x, y, line, foreColor);
    y += layoutLines ? f.LayoutLineHeight() : f.LineHeight();
    if (y >= oy + height) break;
  }
  DrawChildren(target, ox, oy);
}

uint64_t Label::DeepVersion() const {
  uint64_t h = Mix(Element::DeepVersion(), std::hash<std::string>{}(caption));
  h = Mix(h, uint64_t(foreColor) << 32 | backColor);
  h = Mix(h, uint64_t(transparent) | uint64_t(align) << 1 | uint64_t(wordWrap) << 4 | uint64_t(border) << 5 |
                 uint64_t(layoutLines) << 6);
  return Mix(h, std::hash<std::string>{}(font.face) ^ Bits(font.points) ^ uint64_t(font.bold));
}

// --- PictureBox ---

void PictureBox::SetSize(int w, int h) {
  width = w;
  height = h;
  int b = BorderWidth();
  pic.Resize(std::max(0, w - 2 * b), std::max(0, h - 2 * b), backColor);
  currentX = currentY = 0;
  Changed();
}

void PictureBox::Print(const std::string& text) {
  const Font& f = Font::Get(font);
  for (const std::string& line : SplitParagraphs(text)) {
    pic.Text(f, Round(currentX), Round(currentY), line, foreColor);
    currentX = 0;
    currentY += f.LineHeight();
  }
}

void PictureBox::Draw(Picture& target, int ox, int oy) const {
  ClipGuard clip(target, ox, oy, width, height);
  if (clip.Empty()) return;
  int w = width, h = height;
  if (borderStyle == 2) {
    // Sunken edge: shadow above and left, light below and right, two rings.
    target.FillBox(ox, oy, ox + w - 1, oy, RGB(128, 128, 128));
    target.FillBox(ox, oy, ox, oy + h - 1, RGB(128, 128, 128));
    target.FillBox(ox, oy + h - 1, ox + w - 1, oy + h - 1, RGB(255, 255, 255));
    target.FillBox(ox + w - 1, oy, ox + w - 1, oy + h - 1, RGB(255, 255, 255));
    target.FillBox(ox + 1, oy + 1, ox + w - 2, oy + 1, RGB(64, 64, 64));
    target.FillBox(ox + 1, oy + 1, ox + 1, oy + h - 2, RGB(64, 64, 64));
    target.FillBox(ox + 1, oy + h - 2, ox + w - 2, oy + h - 2, RGB(192, 192, 192));
    target.FillBox(ox + w - 2, oy + 1, ox + w - 2, oy + h - 2, RGB(192, 192, 192));
  } else if (borderStyle == 1) {
    target.Box(ox, oy, ox + w - 1, oy + h - 1, RGB(0, 0, 0));
  }
  int b = BorderWidth();
  PaintUnderChildren(target, ox, oy, [&] { target.Blit(pic, ox + b, oy + b); });
  DrawChildren(target, ox, oy);
}

uint64_t PictureBox::DeepVersion() const {
  return Mix(Mix(Element::DeepVersion(), pic.Version()), uint64_t(borderStyle) << 32 | uint64_t(uint32_t(pic.Width())));
}

// --- ImageBox ---

void ImageBox::Draw(Picture& target, int ox, int oy) const {
  const Picture& p = source ? *source : pic;
  ClipGuard clip(target, ox, oy, ShownWidth(), ShownHeight());
  if (clip.Empty()) return;
  target.Blit(p, ox, oy);
  DrawChildren(target, ox, oy);
}

uint64_t ImageBox::DeepVersion() const {
  const Picture& p = source ? *source : pic;
  return Mix(Mix(Element::DeepVersion(), p.Version()), reinterpret_cast<uintptr_t>(source));
}

}  // namespace plat
