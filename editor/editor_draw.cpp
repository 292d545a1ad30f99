// Drawing the editor: the map with the game's tile images, the marks on it, the panel and the
// two lines at the bottom. Everything is drawn on the screen's own canvas after each change.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "game/form1.h"
#include "platform/font.h"
#include "shell/trans.h"

namespace editor {

namespace {

// Redraw brings a cached map picture up to date first, then copies a view of it to the canvas and
// draws the grid, marker letters, faults, proof crosses and cursor on top. Those marks never enter
// the cached picture, so they can change without any tile being painted again. TilePixels and the
// scroll offsets tie screen pixels to tiles, both for drawing and for TileAt, which the mouse
// handlers call. The panel is drawn by walking buttons_ in order; an entry's colour callback,
// empty label or height decides how it is shown.
constexpr plat::Rgb kText = plat::RGB(230, 230, 230), kDim = plat::RGB(150, 150, 150);
constexpr plat::Rgb kPanel = plat::RGB(28, 28, 36), kLit = plat::RGB(40, 90, 170), kEdge = plat::RGB(90, 90, 110);
constexpr plat::Rgb kFault = plat::RGB(255, 40, 40), kLoss = plat::RGB(255, 0, 255), kGood = plat::RGB(80, 220, 100);
constexpr plat::Rgb kMarker = plat::RGB(255, 230, 0), kGrid = plat::RGB(80, 80, 80), kCursor = plat::RGB(255, 255, 255);
constexpr plat::Rgb kViewBack = plat::RGB(64, 64, 64);  // the map view's own colour where no picture lies

const plat::Font& TextFont() { return plat::Font::Get(plat::FontSpec{"Arial", 9, false}); }
const plat::Font& BoldFont() { return plat::Font::Get(plat::FontSpec{"Arial", 9, true}); }

// The letter a marker carries on the map: the game replaces these tiles by what they stand for.
const char* MarkerLetter(uint8_t k) {
  // Null means the code is no marker, and both the map and the palette use that as their test.
  switch (k) {
    case kStart: return "S";
    case kStrongRival: return "R";
    case kRival: return "r";
    case kUfo: return "U";
    default: return nullptr;
  }
}

// The status in at most two lines of `width` pixels: broken at a space, and a part that is
// still too wide (a long path) cut in its middle, so its start and the reason at its end show.
std::vector<std::string> StatusLines(const plat::Font& font, const std::string& text, int width) {
  auto fits = [&](const std::string& t) { return font.TextWidth(t) <= width; };
  auto elide = [&](std::string t) {
    if (fits(t)) return t;
    size_t keep = t.size();
    std::string cut;
    while (keep > 8) {
      keep = keep * 9 / 10;
      cut = t.substr(0, keep / 3) + "..." + t.substr(t.size() - (keep - keep / 3));
      if (fits(cut)) return cut;
    }
    return cut;
  };
  if (fits(text)) return {text};
  size_t at = text.size();
  while ((at = text.rfind(' ', at - 1)) != std::string::npos && at > 0 && !fits(text.substr(0, at))) {
  }
  if (at == std::string::npos || at == 0) return {elide(text)};
  return {text.substr(0, at), elide(text.substr(at + 1))};
}

// Draws the text in black at the eight neighbouring offsets and then once in colour. The coloured
// copy has to come last, or the black ones would cover it.
void Outlined(plat::Picture& pic, const plat::Font& font, int x, int y, const std::string& text, plat::Rgb c) {
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy)
      if (dx || dy) pic.Text(font, x + dx, y + dy, text, plat::RGB(0, 0, 0));
  pic.Text(font, x, y, text, c);
}

// A picture shrunk (or kept) to w x h by taking the nearest source pixel; pixels of the key
// colour, when one is given, leave what lies beneath.
void BlitFitted(plat::Picture& dst, const plat::Picture& src, int sx, int sy, int sw, int sh, int dx, int dy, int w,
                int h, int64_t key = -1) {
  // The default key of -1 can never equal a 24-bit colour, so without a key every pixel is copied.
  if (src.Empty() || w <= 0 || h <= 0) return;
  const int pitchD = dst.PitchPixels(), pitchS = src.PitchPixels();
  uint32_t* d = dst.Pixels();
  const uint32_t* s = src.Pixels();
  for (int y = 0; y < h; ++y) {
    // Integer scaling picks the source row. Shrinking 45 rows to 19 takes rows 0, 2, 4, 7 and so
    // on up to 42. Rows outside either picture are skipped, as are columns below, so the
    // rectangles may overhang.
    const int ty = dy + y, fy = sy + y * sh / h;
    if (ty < 0 || ty >= dst.Height() || fy < 0 || fy >= src.Height()) continue;
    for (int x = 0; x < w; ++x) {
      const int tx = dx + x, fx = sx + x * sw / w;
      if (tx < 0 || tx >= dst.Width() || fx < 0 || fx >= src.Width()) continue;
      // The top byte is masked off so that only the colour itself is compared with the key.
      const uint32_t c = s[size_t(fy) * pitchS + fx] & 0xFFFFFFu;
      if (int64_t(c) != key) d[size_t(ty) * pitchD + tx] = c;
    }
  }
  dst.Touch();
}

}  // namespace

// The division drops any remainder, so marks line up with the fitted map only when the view's
// width is a multiple of kSize. The result must not be 0, because TileAt divides by it.
int Editor::TilePixels() const { return wholeMap ? mapRect_.w / worlds::kSize : 45; }

// Turns a canvas point into a tile, adding the scroll offset at 1:1: a point 10 pixels into the
// view with scrollX_ at 100 gives 110 / 45, tile 2. A point outside the view returns false and
// leaves tx and ty as they were, which MouseUp relies on.
bool Editor::TileAt(int x, int y, int& tx, int& ty) const {
  if (!mapRect_.Contains(x, y)) return false;
  const int ts = TilePixels();
  const int mx = x - mapRect_.x + (wholeMap ? 0 : scrollX_), my = y - mapRect_.y + (wholeMap ? 0 : scrollY_);
  tx = mx / ts;
  ty = my / ts;
  return tx >= 0 && ty >= 0 && tx < worlds::kSize && ty < worlds::kSize;
}

void Editor::PrepareTileImages() {
  // The colour must be set before DrawTileImages, which takes no argument and works from the game
  // screen's own state. RenderTile and the palette then read the images from Temper.
  game_.worldColour = int32_t(worlds::RgbToFileColour(model.World().colour));
  game_.DrawTileImages();
}

void Editor::LoadBackground() {
  const std::string& name = model.World().background;
  background_.Reset();
  const std::string inside = plat::NameInsideFolder(name);
  if (inside.empty()) return;
  if (!background_.Load(trans_.appFolder + inside) && !background_.Load(PictureFolder() + inside)) background_.Reset();
}

void Editor::RenderTile(int x, int y) {
  const int px = 45 * x, py = 45 * y;
  // Background copies and tile images may be larger than one tile; the clip keeps them off the
  // neighbours, which may not be redrawn in this pass.
  mapPic_.SetClip(px, py, 45, 45);
  if (background_.Empty()) {
    mapPic_.FillBox(px, py, px + 44, py + 44, kViewBack);
  } else {
    const int bw = background_.Width(), bh = background_.Height();
    // Starts at the last multiple of the picture's size at or before the tile, so the pattern is
    // anchored to the map's corner and joins across tiles. For row 3 (py 135) and a picture 100
    // high it starts at 100 and stops before 200, since the tile ends at 180.
    for (int by = py / bh * bh; by < py + 45; by += bh)
      for (int bx = px / bw * bw; bx < px + 45; bx += bw) mapPic_.Blit(background_, bx, by);
  }
  const uint8_t k = model.At(x, y);
  // The rival's two codes are drawn in play as the spent hatch and launcher; here the marker
  // letter says what they are.
  if (k != 0 && k < worlds::kCodes && !IsRivalCode(k)) {
    // Code 0 is the empty tile and has no image, hence k - 1. Solid tiles cover the background
    // completely; the others leave it visible wherever the image has the key colour.
    const plat::Picture& img = game_.Temper[k - 1];
    if (worlds::IsSolidCode(k))
      mapPic_.Blit(img, px, py, 0, 0, 45, 45);
    else
      mapPic_.TransparentBlit(img, px, py, 0, 0, img.Width(), img.Height(), keyColour);
  }
  mapPic_.ResetClip();
  // Remembers the code just painted, including rival codes that got no image, so RenderMap can
  // skip this tile until its code changes.
  rendered_[size_t(y * worlds::kSize + x)] = k;
}

void Editor::RenderMap() {
  const worlds::World& w = model.World();
  // A new colour alters the tile images and a new background lies under the whole map, so either
  // one forces a full repaint. Otherwise only tiles whose code differs from rendered_ are painted.
  if (w.colour != renderedColour_ || w.background != renderedBackground_) {
    renderedColour_ = w.colour;
    renderedBackground_ = w.background;
    renderAll_ = true;
  }
  if (renderAll_) {
    // Images and background must be ready before the loop below, because RenderTile only reads
    // them.
    PrepareTileImages();
    LoadBackground();
  }
  for (int y = 0; y < worlds::kSize; ++y)
    for (int x = 0; x < worlds::kSize; ++x)
      if (renderAll_ || rendered_[size_t(y * worlds::kSize + x)] != w.at(x, y)) RenderTile(x, y);
  renderAll_ = false;
}

void Editor::DrawMapView(plat::Picture& pic) {
  const Rect& m = mapRect_;
  const int ts = TilePixels();
  const int ox = wholeMap ? 0 : scrollX_, oy = wholeMap ? 0 : scrollY_;
  if (wholeMap)
    BlitFitted(pic, mapPic_, 0, 0, mapPic_.Width(), mapPic_.Height(), m.x, m.y, m.w, m.h);
  else
    pic.Blit(mapPic_, m.x, m.y, ox, oy, m.w, m.h);

  // At 1:1 the loops below still visit the whole map, so many marks fall outside the view. The
  // clip keeps them off the panel and the status lines.
  pic.SetClip(m.x, m.y, m.w, m.h);
  // Frames one tile. Box takes inclusive corners, hence the - 1: a 45-pixel tile with inset 0
  // spans x to x + 44. A larger inset moves the frame inwards so that several can show on one
  // tile.
  auto tileBox = [&](int tx, int ty, plat::Rgb c, int inset) {
    const int x = m.x + tx * ts - ox, y = m.y + ty * ts - oy;
    pic.Box(x + inset, y + inset, x + ts - 1 - inset, y + ts - 1 - inset, c);
  };
  if (grid) {
    for (int i = 0; i <= worlds::kSize; ++i) {
      const int x = m.x + i * ts - ox, y = m.y + i * ts - oy;
      pic.Line(x, m.y, x, m.y + m.h - 1, 1, kGrid);
      pic.Line(m.x, y, m.x + m.w - 1, y, 1, kGrid);
    }
  }
  const plat::Font& font = ts >= 30 ? plat::Font::Get(plat::FontSpec{"Arial", 14, true}) : BoldFont();
  for (int ty = 0; ty < worlds::kSize; ++ty)
    for (int tx = 0; tx < worlds::kSize; ++tx)
      if (const char* letter = MarkerLetter(model.At(tx, ty))) {
        tileBox(tx, ty, kMarker, 0);
        const int lw = font.TextWidth(letter), lh = font.LineHeight();
        Outlined(pic, font, m.x + tx * ts - ox + (ts - lw) / 2, m.y + ty * ts - oy + (ts - lh) / 2, letter, kMarker);
      }
  // The validator's faults on their tiles, and where a proof flight was lost.
  for (const worlds::Fault& f : faults)
    if (f.x >= 0 && f.y >= 0) {
      // Two frames, one inside the other, make a border two pixels thick. Faults with a negative
      // coordinate belong to no tile and appear only in the panel's list.
      tileBox(f.x, f.y, kFault, 0);
      tileBox(f.x, f.y, kFault, 1);
    }
  if (proof)
    for (const ProofRun& r : proof->runs)
      if (!r.won && r.lostX >= 0) {
        const int x = m.x + r.lostX * ts - ox, y = m.y + r.lostY * ts - oy;
        pic.Line(x, y, x + ts - 1, y + ts - 1, 2, kLoss);
        pic.Line(x + ts - 1, y, x, y + ts - 1, 2, kLoss);
        tileBox(r.lostX, r.lostY, kLoss, 0);
      }
  // A shape being drawn, and the keyboard's tile.
  const bool shape = tool == Tool::Line || tool == Tool::Rect || tool == Tool::FilledRect;
  // The far end follows the mouse while a button is held and the keyboard's tile after Space has
  // set an anchor. A negative anchorX_ means there is no anchor.
  if (shape && (pressing_ || keyAnchor_) && anchorX_ >= 0) {
    const int ex = pressing_ ? hoverX_ : cursorX, ey = pressing_ ? hoverY_ : cursorY;
    auto tiles = tool == Tool::Line ? EditModel::LineTiles(anchorX_, anchorY_, ex, ey)
                                    : EditModel::RectTiles(anchorX_, anchorY_, ex, ey, tool == Tool::FilledRect);
    for (auto [tx, ty] : tiles) tileBox(tx, ty, kCursor, 2);
  }
  // Drawn last so that the cursor stays visible over a fault or marker frame on the same tile.
  tileBox(cursorX, cursorY, kCursor, 0);
  pic.ResetClip();
}

void Editor::DrawPanel(plat::Picture& pic) {
  const worlds::World& w = model.World();
  const plat::Font& font = TextFont();
  const plat::Font& bold = BoldFont();
  const int px = panelRect_.x;
  std::string name = path.empty() ? "(not saved yet)" : std::filesystem::path(path).filename().string();
  pic.Text(bold, px, panelRect_.y, "Orvanto World Editor: " + name + (model.Modified() ? " *" : ""), kText);

  // Property lines carry no identity of their own: their position among the buttons with an empty
  // label selects the text. Adding or reordering them in buttons_ means changing the cases below
  // as well.
  size_t propertyLine = 0;
  for (const Button& b : buttons_) {
    const Rect& r = b.r;
    // Tested before the empty label, so a colour cell never advances propertyLine.
    if (b.colour) {
      // A cell of the colour picker; the world's own colour is framed.
      const uint32_t c = b.colour();
      pic.FillBox(r.x, r.y, r.x + r.w - 1, r.y + r.h - 1, plat::RGB(int(c >> 16), int(c >> 8), int(c)));
      if (c == w.colour) pic.Box(r.x, r.y, r.x + r.w - 1, r.y + r.h - 1, kCursor);
      continue;
    }
    if (b.label.empty()) {
      // A property line.
      char text[320];
      switch (propertyLine++) {
        case 0:
          std::snprintf(text, sizeof text, "Title: %s   (F7)", w.title.empty() ? "-" : w.title.c_str());
          break;
        case 1:
          if (w.state >= 1)
            std::snprintf(text, sizeof text, "Bomb timer: %d s   (F8)", int(w.state));
          else
            std::snprintf(text, sizeof text, "Bomb timer: none (state %d)   (F8)", int(w.state));
          break;
        case 2:
          std::snprintf(text, sizeof text, "Colour: #%06X   (F9 hex, or pick below)", unsigned(w.colour));
          break;
        case 3:
          std::snprintf(text, sizeof text, "Background: %s   (F10 next)", w.background.c_str());
          break;
        case 4:
          std::snprintf(text, sizeof text, "Narrow passages: %s   (F12)", w.narrow.empty() ? "no" : w.narrow.c_str());
          break;
        default:
          std::snprintf(text, sizeof text, "Hero for flight and proof: %s   (F4)", HeroName(hero));
          break;
      }
      pic.Text(font, r.x, r.y + 2, text, kText);
      // The counter has already moved on, so 3 means the colour line (case 1 + 1) was just
      // written. Its right end gets a swatch of the world's colour.
      if (propertyLine == 3) {
        const uint32_t c = w.colour;
        const int sx = r.x + r.w - 40;
        pic.FillBox(sx, r.y + 2, sx + 38, r.y + r.h - 2, plat::RGB(int(c >> 16), int(c >> 8), int(c)));
      }
      continue;
    }
    const bool lit = b.lit && b.lit();
    pic.FillBox(r.x, r.y, r.x + r.w - 1, r.y + r.h - 1, lit ? kLit : kPanel);
    pic.Box(r.x, r.y, r.x + r.w - 1, r.y + r.h - 1, lit ? kCursor : kEdge);
    int textX = r.x + 4;
    // A palette entry shows the tile as the map does.
    if (r.h == 21) {
      // The height of 21 alone marks a palette entry, so no other labelled button may have it. The
      // label's first character gives the tile code, and the 19-pixel image leaves one pixel of
      // border on each side.
      const uint8_t k = uint8_t(worlds::CodeOfChar(b.label[0]));
      const int is = 19;
      pic.FillBox(r.x + 1, r.y + 1, r.x + is, r.y + is, kViewBack);
      if (k != 0 && !IsRivalCode(k))
        BlitFitted(pic, game_.Temper[k - 1], 0, 0, 45, 45, r.x + 1, r.y + 1, is, is,
                   worlds::IsSolidCode(k) ? -1 : int64_t(keyColour));
      if (const char* letter = MarkerLetter(k)) {
        Outlined(pic, bold, r.x + 6, r.y + 3, letter, kMarker);
        // How many of the marker the map holds, against its limit.
        const int have = k == kStart ? model.Count(kStart) : k == kUfo ? model.Count(kUfo) : model.Rivals();
        const int limit = k == kUfo ? kMaxUfos : 1;
        const std::string count = std::to_string(have) + "/" + std::to_string(limit);
        pic.Text(font, r.x + r.w - 6 - font.TextWidth(count), r.y + (r.h - font.LineHeight()) / 2, count,
                 have >= limit ? kMarker : kDim);
      }
      textX = r.x + is + 5;
    }
    pic.Text(font, textX, r.y + (r.h - font.LineHeight()) / 2, b.label, kText);
  }

  // The faults and the proof, below the buttons.
  int y = buttons_.empty() ? panelRect_.y : buttons_.back().r.y + buttons_.back().r.h + 8;
  // The faults start under the last entry of buttons_, which therefore has to be the lowest one.
  const int bottom = panelRect_.y + panelRect_.h;
  const int lh = font.LineHeight();
  if (faults.empty()) {
    pic.Text(bold, px, y, "No faults: the world can be played", kGood);
  } else {
    pic.Text(bold, px, y, "Faults (" + std::to_string(faults.size()) + "), marked in red:", kFault);
    for (const worlds::Fault& f : faults) {
      y += lh;
      // The bottom four lines are kept for the proof and the proven times. With 14-pixel lines and
      // bottom at 700 that block starts at 644 and the last message may start at 616. Faults cut
      // off here are still counted in the heading.
      if (y + 2 * lh > bottom - 4 * lh) break;
      // The message without the world's name in front.
      std::string m = f.message;
      if (size_t c = m.find(": "); c != std::string::npos) m = m.substr(c + 2);
      pic.Text(font, px + 6, y, m, kFault);
    }
  }
  // The proof starts at a fixed height however many faults were listed. Two runs fill the first
  // two of the four lines and leave the last two for the proven times.
  y = bottom - 4 * lh;
  if (proof) {
    for (const ProofRun& r : proof->runs) {
      char text[160];
      std::snprintf(text, sizeof text, "%s: %s, %.2f s, health %d", HeroName(r.hero), r.won ? "won" : "lost",
                    r.seconds, r.health);
      pic.Text(font, px, y, text, r.won ? kGood : kLoss);
      y += lh;
    }
  }
  if (!w.proven.empty()) {
    // One hero's par time a line when both do not fit on one.
    const std::string line = "Proven: " + w.proven;
    // When the text is too wide, the first line keeps the comma and the second skips the comma and
    // space, indented by the width of "Proven: ". Text without a comma stays on one line even if
    // it is too wide.
    const size_t comma = w.proven.find(", ");
    if (bold.TextWidth(line) <= panelRect_.w || comma == std::string::npos) {
      pic.Text(bold, px, bottom - lh, line, kGood);
    } else {
      pic.Text(bold, px, bottom - 2 * lh, "Proven: " + w.proven.substr(0, comma + 1), kGood);
      pic.Text(bold, px + bold.TextWidth("Proven: "), bottom - lh, w.proven.substr(comma + 2), kGood);
    }
  }
}

void Editor::Redraw() {
  if (canvas.Empty()) Layout();
  RenderMap();
  canvas.Clear(plat::RGB(0, 0, 0));
  canvas.FillBox(panelRect_.x - 4, panelRect_.y - 4, panelRect_.x + panelRect_.w + 3, panelRect_.y + panelRect_.h + 3,
                 plat::RGB(16, 16, 22));
  DrawMapView(canvas);
  DrawPanel(canvas);
  const plat::Font& font = TextFont();
  // A status of two lines takes the first help line's place.
  const std::vector<std::string> said = StatusLines(BoldFont(), status, statusRect_.w);
  for (size_t i = 0; i < said.size(); ++i) canvas.Text(BoldFont(), statusRect_.x, statusRect_.y + 16 * int(i), said[i], kText);
  const char* const help[] = {
      "Tools 1 brush 2 line 3 rectangle 4 filled 5 fill 6 picker 7 eraser; type a tile's character (# . E S ...) "
      "to take it; right click picks",
      "The mouse draws on the map; the arrows move the white frame and Space draws there; at 1:1 the wheel scrolls "
      "(Shift+wheel across) and the middle button drags",
      "Ctrl+Z undo  Ctrl+Y redo  Ctrl+S save  Ctrl+Shift+S save as  Ctrl+O open  Ctrl+N new  F2 grid  F3 zoom  "
      "F4 hero  F5 test flight (Esc Esc returns)  F6 prove  Esc leave"};
  for (int i = int(said.size()) - 1; i < 3; ++i) canvas.Text(font, statusRect_.x, statusRect_.y + 18 + 16 * i, help[i], kDim);
}

}  // namespace editor
