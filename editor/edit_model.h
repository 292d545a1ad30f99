#pragma once
// The world being edited and every change to it: the drawing tools, the marker limits, the
// properties, and an undo history that survives saving. No drawing and no files here, so the
// rules can be tested on their own.
#include <cstdint>
#include <string>
#include <vector>

#include "worlds/world_text.h"

namespace editor {

enum class Tool { Brush, Line, Rect, FilledRect, Fill, Picker, Eraser };
constexpr int kToolCount = 7;

// The markers of the world file: the start, the rival of either strength and the ufos.
constexpr uint8_t kStart = 2, kStrongRival = 4, kRival = 13, kUfo = 18;
constexpr int kMaxUfos = 10;
bool IsRivalCode(uint8_t code);

// The name a player reads for a tile code in the palette.
const char* TileName(uint8_t code);
const char* ToolName(Tool tool);

// What a change did to the markers, for the status line.
struct PlaceReport {
  int placed = 0;        // tiles that changed
  int ufosRefused = 0;   // ufos left out because ten are on the map
  bool movedStart = false, movedRival = false;
};

class EditModel {
 public:
  EditModel();
  explicit EditModel(const worlds::World& world);

  const worlds::World& World() const { return world_; }
  uint8_t At(int x, int y) const { return world_.at(x, y); }

  // A new, empty world: a wall border around open space, no markers.
  static worlds::World Blank();

  // ---- Tools. Each call is one change in the history (none when nothing changed).
  // A shape of tiles in `code`: the brush paints single tiles, the eraser paints 0.
  PlaceReport Paint(const std::vector<std::pair<int, int>>& tiles, uint8_t code);
  PlaceReport Apply(Tool tool, int x0, int y0, int x1, int y1, uint8_t code);
  // The code under (x, y), for the picker.
  uint8_t Pick(int x, int y) const { return At(x, y); }

  // A brush stroke made while the button is held is one change: Begin, any number of
  // StrokeTo (each paints the line from the last point), End.
  PlaceReport BeginStroke(int x, int y, uint8_t code);
  PlaceReport StrokeTo(int x, int y);
  void EndStroke();
  bool InStroke() const { return inStroke_; }

  // The tiles a tool covers from (x0, y0) to (x1, y1), in the order they are painted.
  static std::vector<std::pair<int, int>> LineTiles(int x0, int y0, int x1, int y1);
  static std::vector<std::pair<int, int>> RectTiles(int x0, int y0, int x1, int y1, bool filled);
  std::vector<std::pair<int, int>> FillTiles(int x, int y) const;

  // ---- Properties, each an undoable change.
  void SetTitle(const std::string& title);
  void SetState(int16_t state);
  void SetColour(uint32_t rgb);
  void SetBackground(const std::string& name);
  void SetNarrow(const std::string& why);
  // The proof belongs to the world as it is: every other change drops it.
  void SetProven(const std::string& times);

  // ---- History.
  bool CanUndo() const { return at_ > 0; }
  bool CanRedo() const { return at_ + 1 < history_.size(); }
  bool Undo();
  bool Redo();
  size_t Steps() const { return history_.size() - 1; }

  // Saving marks the present step as the one on disk; undo stays.
  void MarkSaved() { saved_ = at_; }
  bool Modified() const { return saved_ != at_; }

  // Counts of the markers on the map.
  int Count(uint8_t code) const;
  int Rivals() const { return Count(kStrongRival) + Count(kRival); }

 private:
  void Commit(const worlds::World& next);
  // Writes one tile with the marker rules; false when the tile did not change.
  bool Place(worlds::World& w, int x, int y, uint8_t code, PlaceReport& report) const;

  worlds::World world_;
  std::vector<worlds::World> history_;  // history_[at_] == world_
  size_t at_ = 0;
  size_t saved_ = 0;
  bool inStroke_ = false;
  int strokeX_ = 0, strokeY_ = 0;
  uint8_t strokeCode_ = 0;
  worlds::World strokeStart_;
};

}  // namespace editor
