// The editor's keys and mouse. Every tool and command has a key; the mouse draws on the map and
// presses the panel's buttons.
#include <algorithm>

#include "editor/editor.h"
#include "shell/trans.h"

namespace editor {

namespace {
// Turns keys, typed characters and mouse events into calls on the model, followed by a redraw or,
// once a change is complete, WorldChanged. A mouse drag runs from MouseDown through MouseMove to
// MouseUp; freehand strokes stay open in the model meanwhile, while shapes only keep their anchor
// and are applied at the end. From the keyboard a shape takes two presses of Space, with
// keyAnchor_ set between them. Mouse and keyboard share the cursor tile and the anchor.
constexpr int kShift = 1, kCtrl = 2;
constexpr int kF2 = 113, kF3 = 114, kF4 = 115, kF5 = 116, kF6 = 117, kF7 = 118, kF8 = 119, kF9 = 120, kF10 = 121,
              kF12 = 123;
constexpr int kPageUp = 33, kPageDown = 34, kHome = 36, kDelete = 46;

bool IsShapeTool(Tool t) { return t == Tool::Line || t == Tool::Rect || t == Tool::FilledRect; }
}  // namespace

// Shows one message at most, refused ufos first, and leaves the status alone when there is nothing
// to tell.
void Editor::Report(const PlaceReport& r) {
  if (r.ufosRefused > 0)
    status = "At most ten ufos: " + std::to_string(r.ufosRefused) + " left out";
  else if (r.movedStart)
    status = "The start moved (a world has one start)";
  else if (r.movedRival)
    status = "The rival moved (a world has at most one rival)";
}

void Editor::ScrollToCursor() {
  if (wholeMap) return;
  const int side = mapRect_.w;
  // Scrolls just far enough to show the entire cursor tile. With a 720-pixel view at scroll 0,
  // tile 16 ends at 765, so the scroll becomes 45. The width serves both axes, which takes a
  // square view for granted.
  const int cx = cursorX * 45, cy = cursorY * 45;
  if (cx < scrollX_) scrollX_ = cx;
  if (cx + 45 > scrollX_ + side) scrollX_ = cx + 45 - side;
  if (cy < scrollY_) scrollY_ = cy;
  if (cy + 45 > scrollY_ + side) scrollY_ = cy + 45 - side;
  ScrollTo(scrollX_, scrollY_);
}

void Editor::ScrollTo(int x, int y) {
  const int full = 45 * worlds::kSize;
  // The inner max keeps the upper bound from falling below 0 when the view is larger than the map;
  // std::clamp requires ordered bounds.
  scrollX_ = std::clamp(x, 0, std::max(0, full - mapRect_.w));
  scrollY_ = std::clamp(y, 0, std::max(0, full - mapRect_.h));
}

void Editor::Finish(int x1, int y1) {
  // The anchor has to be used before it is cleared, and the report set before WorldChanged so that
  // the new status is drawn.
  Report(model.Apply(tool, anchorX_, anchorY_, x1, y1, code));
  anchorX_ = anchorY_ = -1;
  keyAnchor_ = false;
  WorldChanged(true);
}

void Editor::ApplyAtCursor() {
  const int x = cursorX, y = cursorY;
  if (tool == Tool::Picker) {
    SelectCode(model.Pick(x, y));
    return;
  }
  if (IsShapeTool(tool)) {
    // The first Space only stores the anchor and leaves the world unchanged; the second ends the
    // shape at the cursor.
    if (!keyAnchor_) {
      keyAnchor_ = true;
      anchorX_ = x, anchorY_ = y;
      status = "Move to the other end and press Space";
      Redraw();
    } else {
      Finish(x, y);
    }
    return;
  }
  Report(model.Apply(tool, x, y, x, y, code));
  WorldChanged(true);
}

void Editor::KeyUp(int keyCode, int) {
  // MouseWheel receives no modifier state, so Shift is tracked here and in KeyDown.
  if (keyCode == plat::vk::Shift) shiftHeld_ = false;
}

void Editor::KeyDown(int keyCode, int shift) {
  if (keyCode == plat::vk::Shift) {
    shiftHeld_ = true;
    return;
  }
  if (keyCode != plat::vk::Escape) {
    // Any key except Shift and Escape withdraws a pending request to leave, as does a mouse press.
    leaveAsked_ = false;
  }
  if (shift & kCtrl) {
    // Every Ctrl combination ends in this switch, so an unknown one cannot fall through to a tool
    // or cursor key.
    switch (keyCode) {
      case 'Z':
        if (shift & kShift)
          Redo();
        else
          Undo();
        return;
      case 'Y': Redo(); return;
      case 'S':
        if (shift & kShift)
          SaveAs();
        else
          Save();
        return;
      case 'O': Open(); return;
      case 'N': New(); return;
      default: return;
    }
  }
  // With Shift the digits type tile characters ('#', '%', '*'), which KeyPress takes.
  if (keyCode >= '1' && keyCode < '1' + kToolCount && !(shift & kShift)) {
    // Key 3 gives Tool(2), so the order of the Tool values is the order of the number keys.
    SelectTool(Tool(keyCode - '1'));
    return;
  }
  const int step = (shift & kShift) ? 5 : 1;
  switch (keyCode) {
    case plat::vk::Left: cursorX = std::max(0, cursorX - step); break;
    case plat::vk::Right: cursorX = std::min(worlds::kSize - 1, cursorX + step); break;
    case plat::vk::Up: cursorY = std::max(0, cursorY - step); break;
    case plat::vk::Down: cursorY = std::min(worlds::kSize - 1, cursorY + step); break;
    case kPageUp: cursorY = std::max(0, cursorY - 10); break;
    case kPageDown: cursorY = std::min(worlds::kSize - 1, cursorY + 10); break;
    case kHome: cursorX = cursorY = 0; break;
    case plat::vk::Space: ApplyAtCursor(); return;
    case kDelete:
      // Erases whatever tool is selected, without changing the selection.
      Report(model.Apply(Tool::Eraser, cursorX, cursorY, cursorX, cursorY, 0));
      WorldChanged(true);
      return;
    case plat::vk::Escape:
      // Escape first drops a shape begun with Space; only without one does it go on to Leave.
      if (keyAnchor_) {
        keyAnchor_ = false;
        anchorX_ = -1;
        status = "Shape dropped";
        Redraw();
        return;
      }
      Leave();
      return;
    case kF2: grid = !grid; break;
    case kF3: wholeMap = !wholeMap; break;
    case kF4: hero = 1 - hero; status = std::string("Hero: ") + HeroName(hero); break;
    case kF5: TestFlight(); return;
    case kF6: RunProof(); return;
    case kF7: EditTitle(); return;
    case kF8: EditBombTimer(); return;
    case kF9: EditColour(); return;
    case kF10: NextBackground((shift & kShift) ? -1 : 1); return;
    case kF12: ToggleNarrow(); return;
    default: return;
  }
  // Reached by the keys that only change the cursor or the view. Switching to 1:1 with F3 also
  // passes here, which brings the cursor's tile into sight.
  ScrollToCursor();
  Redraw();
}

void Editor::KeyPress(int charCode) {
  // The characters of the text form pick their tile; letters come as typed text, so the
  // palette follows the keyboard's layout.
  if (charCode <= 32 || charCode >= 127) return;
  // A negative result means no tile has this character, and the choice stays as it was. Space
  // never gets here, since KeyDown uses it to draw.
  const int k = worlds::CodeOfChar(char(charCode));
  if (k >= 0) SelectCode(uint8_t(k));
}

void Editor::MouseDown(int button, int x, int y, const plat::Element*) {
  leaveAsked_ = false;
  int tx = 0, ty = 0;
  if (button == 4 && !wholeMap && mapRect_.Contains(x, y)) {
    panning_ = true;
    // Pointer and scroll position are both kept from the press, so each move is measured from
    // there and clamping at an edge adds no drift.
    panFromX_ = x, panFromY_ = y, panScrollX_ = scrollX_, panScrollY_ = scrollY_;
    return;
  }
  if (TileAt(x, y, tx, ty)) {
    cursorX = tx, cursorY = ty;
    // Starting the hover on the pressed tile gives the shape preview a valid far end before the
    // mouse has moved.
    hoverX_ = tx, hoverY_ = ty;
    if (button == 2 || tool == Tool::Picker) {
      SelectCode(model.Pick(tx, ty));
      return;
    }
    if (button != 1) return;
    pressing_ = true;
    anchorX_ = tx, anchorY_ = ty;
    if (tool == Tool::Brush || tool == Tool::Eraser) {
      // Only redraws: validation waits for WorldChanged in MouseUp, so it does not run for every
      // tile of a stroke.
      Report(model.BeginStroke(tx, ty, tool == Tool::Eraser ? 0 : code));
      Redraw();
    } else if (tool == Tool::Fill) {
      // A fill is complete with the press, so MouseMove and MouseUp must not treat it as a drag.
      pressing_ = false;
      Report(model.Apply(Tool::Fill, tx, ty, tx, ty, code));
      WorldChanged(true);
    } else {
      Redraw();
    }
    return;
  }
  if (button != 1) return;
  for (const Button& b : buttons_)
    if (b.r.Contains(x, y)) {
      b.act();
      return;
    }
}

void Editor::MouseMove(int x, int y) {
  if (panning_) {
    // The map follows the pointer: pressed at 300 with scroll 200 and dragged to 260, the scroll
    // becomes 240.
    ScrollTo(panScrollX_ - (x - panFromX_), panScrollY_ - (y - panFromY_));
    Redraw();
    return;
  }
  int tx = 0, ty = 0;
  // Moves within the same tile or off the map do nothing, so a drag is redrawn only when it enters
  // another tile.
  if (!pressing_ || !TileAt(x, y, tx, ty) || (tx == hoverX_ && ty == hoverY_)) return;
  hoverX_ = tx, hoverY_ = ty;
  cursorX = tx, cursorY = ty;
  if (model.InStroke()) Report(model.StrokeTo(tx, ty));
  Redraw();
}

void Editor::MouseUp(int button, int x, int y) {
  if (button == 4) panning_ = false;
  if (button != 1 || !pressing_) return;
  pressing_ = false;
  int tx = hoverX_, ty = hoverY_;
  // The result is ignored on purpose: released outside the view, the shape or stroke ends on the
  // last hovered tile.
  TileAt(x, y, tx, ty);
  if (model.InStroke()) {
    // Covers a release on a tile that no move event reported, before the stroke is closed and the
    // world validated.
    if (tx != hoverX_ || ty != hoverY_) model.StrokeTo(tx, ty);
    model.EndStroke();
    anchorX_ = -1;
    WorldChanged(true);
  } else if (IsShapeTool(tool) && anchorX_ >= 0) {
    Finish(tx, ty);
  }
}

void Editor::MouseWheel(int dy, int x, int y) {
  if (wholeMap || !mapRect_.Contains(x, y)) return;
  // One wheel step moves three tiles, 135 pixels; a positive dy goes up, or left with Shift.
  if (shiftHeld_)
    ScrollTo(scrollX_ - dy * 45 * 3, scrollY_);
  else
    ScrollTo(scrollX_, scrollY_ - dy * 45 * 3);
  Redraw();
}

}  // namespace editor
