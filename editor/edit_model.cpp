/*
 * Keeps one world in memory with a linear history of whole-world copies. A tool call works out its
 * list of tiles, writes them through the marker rules into a copy, and commits the copy only if it
 * differs from the present world. A held stroke is the exception: it paints straight into the
 * present world and becomes one step when it ends. Outside a stroke the present world equals the
 * history entry at the current index, and undo and the saved mark rest on that.
 */
#include "editor/edit_model.h"

#include <algorithm>
#include <cstdlib>
#include <deque>

namespace editor {

namespace {

// Indexed by tile code, so the order is fixed: "start" sits at 2, "strong rival" at 4, "rival" at
// 13 and "ufo" at 18, matching the marker constants.
const char* const kTileNames[worlds::kCodes] = {
    "empty",      "wall",   "start",      "hatch",    "strong rival", "repair", "breakable wall",
    "bomb",       "magnet", "shield",     "score item", "exit",       "launcher", "rival",
    "stun emitter", "key",  "door",       "mine",     "ufo"};

const char* const kToolNames[kToolCount] = {"brush", "line", "rectangle", "filled rectangle", "fill", "picker",
                                            "eraser"};

bool Inside(int x, int y) { return x >= 0 && y >= 0 && x < worlds::kSize && y < worlds::kSize; }

// Titles and notes live on one line of the text file.
std::string OneLine(std::string s) {
  for (char& c : s)
    if (c == '\n' || c == '\r') c = ' ';
  return s;
}

}  // namespace

bool IsRivalCode(uint8_t code) { return code == kStrongRival || code == kRival; }

const char* TileName(uint8_t code) { return code < worlds::kCodes ? kTileNames[code] : "unknown"; }
const char* ToolName(Tool tool) { return kToolNames[int(tool)]; }

worlds::World EditModel::Blank() {
  worlds::World w;
  w.title = "New world";
  w.state = -100;
  w.colour = 0x3C9CFF;
  w.background = "space01.jpg";
  for (int y = 0; y < worlds::kSize; ++y)
    for (int x = 0; x < worlds::kSize; ++x)
      w.at(x, y) = (x == 0 || y == 0 || x == worlds::kSize - 1 || y == worlds::kSize - 1) ? 1 : 0;
  return w;
}

EditModel::EditModel() : EditModel(Blank()) {}

// The given world is step 0 and also the saved step, so a fresh model reads as unmodified with
// nothing to undo.
EditModel::EditModel(const worlds::World& world) : world_(world), history_{world} {}

int EditModel::Count(uint8_t code) const { return int(std::count(world_.map.begin(), world_.map.end(), code)); }

void EditModel::Commit(const worlds::World& next) {
  if (next == world_) return;
  history_.resize(at_ + 1);  // a new change drops what could have been redone
  // Say the save was step 2 and an undo went back to step 1: the new change becomes step 2 itself,
  // and without this reset it would pass for the saved one. No index equals size_t(-1), so
  // Modified stays true until the next MarkSaved.
  if (saved_ > at_) saved_ = size_t(-1);  // the saved step is gone from the history
  history_.push_back(next);
  at_ = history_.size() - 1;
  world_ = next;
}

bool EditModel::Undo() {
  // Refused during a stroke: the world then holds paint that is in no step, and EndStroke would
  // put strokeStart_ back over the undone world.
  if (!CanUndo() || inStroke_) return false;
  world_ = history_[--at_];
  return true;
}

bool EditModel::Redo() {
  if (!CanRedo() || inStroke_) return false;
  world_ = history_[++at_];
  return true;
}

bool EditModel::Place(worlds::World& w, int x, int y, uint8_t code, PlaceReport& report) const {
  if (!Inside(x, y) || code >= worlds::kCodes || w.at(x, y) == code) return false;
  // One start and one rival: placing one moves it.
  if (code == kStart || IsRivalCode(code)) {
    // Comes after the equality test above, so placing a start on the start leaves it alone. The
    // two rival codes count as one marker: a strong rival clears a plain one.
    for (uint8_t& k : w.map) {
      if (code == kStart && k == kStart) k = 0, report.movedStart = true;
      if (IsRivalCode(code) && IsRivalCode(k)) k = 0, report.movedRival = true;
    }
  } else if (code == kUfo && std::count(w.map.begin(), w.map.end(), kUfo) >= kMaxUfos) {
    // The count is taken on w as it fills, so on a map without ufos a large shape places the first
    // ten and has the rest refused.
    ++report.ufosRefused;
    return false;
  }
  w.at(x, y) = code;
  ++report.placed;
  return true;
}

PlaceReport EditModel::Paint(const std::vector<std::pair<int, int>>& tiles, uint8_t code) {
  PlaceReport report;
  worlds::World next = world_;
  // A start or a rival is one tile: a shape of them leaves it on the last tile of the shape.
  if ((code == kStart || IsRivalCode(code)) && !tiles.empty()) {
    Place(next, tiles.back().first, tiles.back().second, code, report);
  } else {
    for (auto [x, y] : tiles) Place(next, x, y, code, report);
  }
  if (report.placed > 0) next.proven.clear();
  Commit(next);
  return report;
}

PlaceReport EditModel::Apply(Tool tool, int x0, int y0, int x1, int y1, uint8_t code) {
  switch (tool) {
    case Tool::Brush:
      return Paint({{x1, y1}}, code);
    case Tool::Eraser:
      return Paint({{x1, y1}}, 0);
    case Tool::Line:
      return Paint(LineTiles(x0, y0, x1, y1), code);
    case Tool::Rect:
    case Tool::FilledRect:
      return Paint(RectTiles(x0, y0, x1, y1, tool == Tool::FilledRect), code);
    case Tool::Fill:
      return Paint(FillTiles(x1, y1), code);
    case Tool::Picker:
      break;
  }
  return {};
}

PlaceReport EditModel::BeginStroke(int x, int y, uint8_t code) {
  if (inStroke_) EndStroke();
  inStroke_ = true;
  strokeStart_ = world_;
  strokeX_ = x, strokeY_ = y;
  strokeCode_ = code;
  PlaceReport report;
  if (Place(world_, x, y, code, report)) world_.proven.clear();
  return report;
}

PlaceReport EditModel::StrokeTo(int x, int y) {
  PlaceReport report;
  if (!inStroke_) return report;
  auto tiles = LineTiles(strokeX_, strokeY_, x, y);
  if (strokeCode_ == kStart || IsRivalCode(strokeCode_)) tiles = {{x, y}};  // the marker follows the pointer
  for (auto [tx, ty] : tiles) Place(world_, tx, ty, strokeCode_, report);
  if (report.placed > 0) world_.proven.clear();
  strokeX_ = x, strokeY_ = y;
  return report;
}

void EditModel::EndStroke() {
  if (!inStroke_) return;
  inStroke_ = false;
  worlds::World painted = world_;
  // The world is put back first so that Commit compares the finished stroke with its start: one
  // that changed nothing adds no step.
  world_ = strokeStart_;
  Commit(painted);
}

std::vector<std::pair<int, int>> EditModel::LineTiles(int x0, int y0, int x1, int y1) {
  std::vector<std::pair<int, int>> out;
  const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  // Bresenham's line; both tests read the same e2, taken before either step. From (0, 0) to (3,
  // 1), err starts at 3 - 1 = 2 and the tiles are (0, 0), (1, 0), (2, 1), (3, 1). Tiles off the
  // map are walked but not returned.
  int err = dx + dy;
  for (;;) {
    if (Inside(x0, y0)) out.emplace_back(x0, y0);
    if (x0 == x1 && y0 == y1) break;
    const int e2 = 2 * err;
    if (e2 >= dy) err += dy, x0 += sx;
    if (e2 <= dx) err += dx, y0 += sy;
  }
  return out;
}

std::vector<std::pair<int, int>> EditModel::RectTiles(int x0, int y0, int x1, int y1, bool filled) {
  std::vector<std::pair<int, int>> out;
  // The loop is clamped to the map but the outline test uses the raw corners, so an edge off the
  // map is not drawn along the border: from x = -3 to 4 only column 4 gets a side.
  const int left = std::max(0, std::min(x0, x1)), right = std::min(worlds::kSize - 1, std::max(x0, x1));
  const int top = std::max(0, std::min(y0, y1)), bottom = std::min(worlds::kSize - 1, std::max(y0, y1));
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x)
      if (filled || x == std::min(x0, x1) || x == std::max(x0, x1) || y == std::min(y0, y1) || y == std::max(y0, y1))
        out.emplace_back(x, y);
  return out;
}

// Breadth first over the four direct neighbours, so near tiles come out first; that order decides
// which ufos a large fill keeps and, for a start or a rival, which tile gets it.
std::vector<std::pair<int, int>> EditModel::FillTiles(int x, int y) const {
  std::vector<std::pair<int, int>> out;
  if (!Inside(x, y)) return out;
  const uint8_t from = At(x, y);
  std::vector<bool> seen(worlds::kTiles, false);
  std::deque<std::pair<int, int>> queue{{x, y}};
  seen[size_t(y * worlds::kSize + x)] = true;
  while (!queue.empty()) {
    auto [cx, cy] = queue.front();
    queue.pop_front();
    out.emplace_back(cx, cy);
    const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (auto& s : steps) {
      const int nx = cx + s[0], ny = cy + s[1];
      if (!Inside(nx, ny) || seen[size_t(ny * worlds::kSize + nx)] || At(nx, ny) != from) continue;
      seen[size_t(ny * worlds::kSize + nx)] = true;
      queue.emplace_back(nx, ny);
    }
  }
  return out;
}

void EditModel::SetTitle(const std::string& title) {
  worlds::World next = world_;
  next.title = OneLine(title);
  Commit(next);
}

void EditModel::SetState(int16_t state) {
  worlds::World next = world_;
  next.state = state;
  // The state counts towards the proof as the map does; title, colour, background and narrow leave
  // proven as it is.
  if (next.state != world_.state) next.proven.clear();
  Commit(next);
}

void EditModel::SetColour(uint32_t rgb) {
  worlds::World next = world_;
  next.colour = rgb & 0xFFFFFFu;
  Commit(next);
}

void EditModel::SetBackground(const std::string& name) {
  worlds::World next = world_;
  next.background = OneLine(name);
  Commit(next);
}

void EditModel::SetNarrow(const std::string& why) {
  worlds::World next = world_;
  next.narrow = OneLine(why);
  Commit(next);
}

void EditModel::SetProven(const std::string& times) {
  worlds::World next = world_;
  next.proven = OneLine(times);
  Commit(next);
}

}  // namespace editor
