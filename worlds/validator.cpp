#include "validator.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <set>

namespace worlds {

namespace {

constexpr int kMaxUfos = 10;
constexpr size_t kMaxDoorStates = 20000;  // bound on the key-and-door search

int Index(int x, int y) { return y * kSize + x; }

std::string TileName(int x, int y) { return "tile (" + std::to_string(x) + "," + std::to_string(y) + ")"; }

// Codes that stay solid for the whole world and so may form the border. Breakable walls,
// the bomb and launchers can be shot away, doors open and rival starts become empty.
bool IsPermanentSolid(uint8_t code) { return code == 1 || code == 3 || code == 8 || code == 14 || code == 17; }

// Where the vehicle can go with a given set of doors open. A breakable wall counts as open
// ground because a missile clears it; every other solid tile, mines included, blocks.
bool Passable(const World& w, const std::vector<bool>& open, int x, int y) {
  uint8_t code = w.at(x, y);
  if (code == 6) return true;
  if (code == 16) return open[size_t(Index(x, y))];
  return !IsSolidCode(code) && code < kCodes;
}

// The tiles the vehicle can cover from the start.
//
// Narrow: a flood over single tiles through their four sides.
// Wide: the vehicle (about 50 px on 45 px tiles) is modelled as a 2x2 window of tiles that
// must all be passable; the window slides one tile at a time up, down, left or right, and
// covers the tiles under it. A route for the wide model is a corridor at least two tiles
// wide everywhere, corners included.
std::vector<bool> Reach(const World& w, const std::vector<bool>& open, int sx, int sy, bool wide) {
  std::vector<bool> covered(kTiles, false);
  std::deque<std::pair<int, int>> queue;
  const int cells = wide ? kSize - 1 : kSize;
  std::vector<bool> seen(size_t(cells) * cells, false);
  auto fits = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= cells || y >= cells) return false;
    if (!wide) return Passable(w, open, x, y);
    return Passable(w, open, x, y) && Passable(w, open, x + 1, y) && Passable(w, open, x, y + 1) &&
           Passable(w, open, x + 1, y + 1);
  };
  auto push = [&](int x, int y) {
    if (!fits(x, y) || seen[size_t(y * cells + x)]) return;
    seen[size_t(y * cells + x)] = true;
    queue.emplace_back(x, y);
  };
  if (wide) {
    for (int dy = -1; dy <= 0; ++dy)
      for (int dx = -1; dx <= 0; ++dx) push(sx + dx, sy + dy);
  } else {
    push(sx, sy);
  }
  while (!queue.empty()) {
    auto [x, y] = queue.front();
    queue.pop_front();
    covered[size_t(Index(x, y))] = true;
    if (wide) {
      covered[size_t(Index(x + 1, y))] = covered[size_t(Index(x, y + 1))] = covered[size_t(Index(x + 1, y + 1))] = true;
    }
    push(x + 1, y);
    push(x - 1, y);
    push(x, y + 1);
    push(x, y - 1);
  }
  return covered;
}

struct Route {
  bool found = false;
  std::vector<bool> open;     // the doors opened on the way
  std::vector<bool> covered;  // what the vehicle reaches with them
};

// Whether opening the closed door `d` can take the single-tile flood anywhere it has not been:
// some uncovered open ground borders d or the closed doors joined to it.
bool LeadsOn(const World& w, const std::vector<bool>& open, const std::vector<bool>& covered, int d) {
  std::vector<bool> seen(kTiles, false);
  std::vector<int> todo{d};
  seen[size_t(d)] = true;
  while (!todo.empty()) {
    int i = todo.back();
    todo.pop_back();
    const int x = i % kSize, y = i / kSize;
    const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (auto& st : steps) {
      int nx = x + st[0], ny = y + st[1];
      if (nx < 0 || ny < 0 || nx >= kSize || ny >= kSize) continue;
      int n = Index(nx, ny);
      if (covered[size_t(n)] || seen[size_t(n)]) continue;
      if (w.map[size_t(n)] == 16 && !open[size_t(n)]) {
        seen[size_t(n)] = true;
        todo.push_back(n);
      } else if (Passable(w, open, nx, ny)) {
        return true;
      }
    }
  }
  return false;
}

// Searches the ways of spending keys on doors. Keys are a count: a door may be opened when
// more keys are reachable than doors already opened, and only when it borders the reachable
// region. Returns the first door set that reaches a target; otherwise the largest region.
Route FindRoute(const World& w, int sx, int sy, bool wide, const std::vector<bool>& targets) {
  std::vector<int> doors;
  for (int i = 0; i < kTiles; ++i)
    if (w.map[size_t(i)] == 16) doors.push_back(i);
  Route best;
  size_t bestCount = 0;
  // A door set is one flag per door, and is queued only once: keeping whole maps on the
  // stack and comparing them made a world with many doors take minutes and gigabytes.
  std::set<std::string> queued{std::string(doors.size(), '0')};
  std::vector<std::string> stack{*queued.begin()};
  std::vector<bool> open(kTiles, false);
  while (!stack.empty()) {
    const std::string flags = std::move(stack.back());
    stack.pop_back();
    std::fill(open.begin(), open.end(), false);
    int opened = 0;
    for (size_t i = 0; i < doors.size(); ++i)
      if (flags[i] == '1') open[size_t(doors[i])] = true, ++opened;
    std::vector<bool> covered = Reach(w, open, sx, sy, wide);
    size_t count = size_t(std::count(covered.begin(), covered.end(), true));
    bool hit = false;
    for (int i = 0; i < kTiles && !hit; ++i) hit = covered[size_t(i)] && targets[size_t(i)];
    if (hit || count > bestCount || best.covered.empty()) {
      best.found = hit;
      best.open = open;
      best.covered = covered;
      bestCount = count;
      if (hit) return best;
    }
    int keys = 0;
    for (int i = 0; i < kTiles; ++i)
      if (covered[size_t(i)] && w.map[size_t(i)] == 15) ++keys;
    if (keys <= opened) continue;
    for (size_t i = 0; i < doors.size() && queued.size() < kMaxDoorStates; ++i) {
      if (flags[i] == '1') continue;
      int d = doors[i], x = d % kSize, y = d / kSize;
      bool borders = (x > 0 && covered[size_t(d - 1)]) || (x < kSize - 1 && covered[size_t(d + 1)]) ||
                     (y > 0 && covered[size_t(d - kSize)]) || (y < kSize - 1 && covered[size_t(d + kSize)]);
      if (!borders) continue;
      // For the single-tile flood, doors with nothing new behind them (through any closed
      // doors next to them) would only spend keys.
      if (!wide && !LeadsOn(w, open, covered, d)) continue;
      std::string next = flags;
      next[i] = '1';
      if (queued.insert(next).second) stack.push_back(std::move(next));
    }
  }
  return best;
}

// A shortest single-tile path from the start to a target with the given doors open.
std::vector<int> ShortestPath(const World& w, const std::vector<bool>& open, int sx, int sy,
                              const std::vector<bool>& targets) {
  std::vector<int> from(kTiles, -2);
  std::deque<int> queue{Index(sx, sy)};
  from[size_t(Index(sx, sy))] = -1;
  while (!queue.empty()) {
    int i = queue.front();
    queue.pop_front();
    if (targets[size_t(i)]) {
      std::vector<int> path;
      for (int j = i; j != -1; j = from[size_t(j)]) path.push_back(j);
      std::reverse(path.begin(), path.end());
      return path;
    }
    int x = i % kSize, y = i / kSize;
    const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (auto& s : steps) {
      int nx = x + s[0], ny = y + s[1];
      if (nx < 0 || ny < 0 || nx >= kSize || ny >= kSize || !Passable(w, open, nx, ny)) continue;
      int n = Index(nx, ny);
      if (from[size_t(n)] != -2) continue;
      from[size_t(n)] = i;
      queue.push_back(n);
    }
  }
  return {};
}

}  // namespace

std::vector<std::string> PaintedBackgrounds() {
  std::vector<std::string> names;
  for (int i = 1; i <= 18; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "space%02d.jpg", i);
    names.push_back(name);
  }
  return names;
}

bool IsPaintedBackground(const std::string& name) {
  auto names = PaintedBackgrounds();
  return std::find(names.begin(), names.end(), name) != names.end();
}

bool IsBareFileName(const std::string& name) {
  if (name.empty() || name == "." || name.find("..") != std::string::npos) return false;
  return name.find_first_of("/\\:") == std::string::npos;
}

int ShortestRouteTiles(const World& w) {
  int sx = -1, sy = -1;
  std::vector<bool> exits(kTiles, false);
  for (int i = 0; i < kTiles; ++i) {
    if (w.map[size_t(i)] == 2 && sx < 0) sx = i % kSize, sy = i / kSize;
    if (w.map[size_t(i)] == 11) exits[size_t(i)] = true;
  }
  if (sx < 0) return -1;
  std::vector<bool> open(kTiles, true);
  std::vector<int> path = ShortestPath(w, open, sx, sy, exits);
  return path.empty() ? -1 : int(path.size()) - 1;
}

std::vector<Fault> Validate(const World& w, const std::string& name, const BackgroundCheck& backgroundExists) {
  std::vector<Fault> faults;
  auto add = [&](FaultKind kind, int x, int y, const std::string& what) {
    std::string where = x >= 0 ? TileName(x, y) + ": " : "";
    faults.push_back({kind, x, y, name + ": " + where + what});
  };

  int starts = 0, ufos = 0, rivals = 0, bombs = 0, sx = -1, sy = -1;
  std::vector<bool> exits(kTiles, false);
  bool anyExit = false;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      uint8_t code = w.at(x, y);
      if (code >= kCodes) {
        add(FaultKind::BadCode, x, y, "tile code " + std::to_string(code) + " is not a tile (0..18)");
        continue;
      }
      bool border = x == 0 || y == 0 || x == kSize - 1 || y == kSize - 1;
      if (border && !IsPermanentSolid(code))
        add(FaultKind::OpenBorder, x, y, std::string("the border must be solid, found '") + CharOfCode(code) + "'");
      if (code == 2) {
        if (++starts == 1) {
          sx = x;
          sy = y;
        } else {
          add(FaultKind::StartCount, x, y, "a second start");
        }
      }
      if (code == 18 && ++ufos == kMaxUfos + 1) add(FaultKind::TooManyUfos, x, y, "more than ten ufos");
      if ((code == 4 || code == 13) && ++rivals == 2) add(FaultKind::TooManyRivals, x, y, "a second rival start");
      if (code == 7) ++bombs;
      if (code == 11) exits[size_t(Index(x, y))] = anyExit = true;
    }
  }
  if (starts == 0) add(FaultKind::StartCount, -1, -1, "no start");

  // Initial states: a bomb timer, or a static no-bomb value. The blast, destroyed and
  // completed sequences are not a way to begin.
  const int state = w.state;
  bool bombTimer = state >= 1, noBomb = state <= -7 && state >= -293;
  if (!bombTimer && !noBomb)
    add(FaultKind::BadState, -1, -1, "state " + std::to_string(state) + " is neither bomb seconds nor a no-bomb value");
  if (bombTimer && bombs == 0) add(FaultKind::NoBombTile, -1, -1, "a bomb timer but no bomb tile");
  bool duel = noBomb && state < -126;
  if (duel && rivals == 0) add(FaultKind::DuelWithoutRival, -1, -1, "state below -126 can only be won against a rival, and there is none");

  if (!IsBareFileName(w.background))
    add(FaultKind::MissingBackground, -1, -1, "background '" + w.background + "' is not a bare file name");
  else if (!(backgroundExists ? backgroundExists(w.background) : IsPaintedBackground(w.background)))
    add(FaultKind::MissingBackground, -1, -1, "background '" + w.background + "' does not exist");

  // A duel is won by beating the rival; every other world needs a way out.
  if (starts == 0 || (duel && rivals > 0)) return faults;
  if (!anyExit) {
    add(FaultKind::NoExit, -1, -1, "no exit");
    return faults;
  }
  Route narrow = FindRoute(w, sx, sy, false, exits);
  if (!narrow.found) {
    int ex = -1, ey = -1;
    for (int i = 0; i < kTiles && ex < 0; ++i)
      if (exits[size_t(i)]) ex = i % kSize, ey = i / kSize;
    add(FaultKind::ExitUnreachable, ex, ey, "the exit cannot be reached from the start");
    return faults;
  }
  if (!w.narrow.empty()) return faults;
  Route wide = FindRoute(w, sx, sy, true, exits);
  if (!wide.found) {
    // Blame the first tile of a shortest route that the two-tile-wide vehicle cannot cover.
    std::vector<int> path = ShortestPath(w, narrow.open, sx, sy, exits);
    int blame = path.empty() ? Index(sx, sy) : path.back();
    for (int i : path)
      if (!wide.covered[size_t(i)]) {
        blame = i;
        break;
      }
    add(FaultKind::NarrowPassage, blame % kSize, blame / kSize,
        "the route to the exit narrows to one tile here (mark the world 'narrow:' if that is meant)");
  }
  return faults;
}

}  // namespace worlds
