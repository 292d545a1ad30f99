// The editing model: what each tool paints, the marker limits, and undo and redo.
#include "editor/edit_model.h"

#include <gtest/gtest.h>

#include "worlds/validator.h"

#include <string>
#include <vector>

namespace {

using editor::EditModel;
using editor::Tool;

// An empty 40 x 40 map (no border), so shapes can be read off plainly.
worlds::World Empty() {
  worlds::World w;
  w.background = "space01.jpg";
  return w;
}

// The top-left w x h tiles of the map in the text form's characters, one row per string.
std::vector<std::string> Corner(const EditModel& m, int w, int h) {
  std::vector<std::string> rows;
  for (int y = 0; y < h; ++y) {
    std::string row;
    for (int x = 0; x < w; ++x) row += worlds::CharOfCode(m.At(x, y));
    rows.push_back(row);
  }
  return rows;
}

struct ShapeCase {
  const char* name;
  Tool tool;
  int x0, y0, x1, y1;
  std::vector<std::string> want;  // the 6 x 4 corner afterwards
};

TEST(EditTools, EachToolPaintsItsShape) {
  const ShapeCase cases[] = {
      {"brush paints the end tile", Tool::Brush, 0, 0, 2, 1, {"......", "..#...", "......", "......"}},
      {"line joins both ends", Tool::Line, 0, 0, 5, 2, {"##....", "..##..", "....##", "......"}},
      {"line backwards is the same", Tool::Line, 5, 2, 0, 0, {"##....", "..##..", "....##", "......"}},
      {"outlined rectangle", Tool::Rect, 1, 0, 4, 3, {".####.", ".#..#.", ".#..#.", ".####."}},
      {"filled rectangle from any corner", Tool::FilledRect, 4, 2, 1, 1, {"......", ".####.", ".####.", "......"}},
      {"picker changes nothing", Tool::Picker, 0, 0, 3, 3, {"......", "......", "......", "......"}},
  };
  for (const ShapeCase& c : cases) {
    EditModel m(Empty());
    m.Apply(c.tool, c.x0, c.y0, c.x1, c.y1, 1);
    EXPECT_EQ(Corner(m, 6, 4), c.want) << c.name;
  }
}

TEST(EditTools, FillTakesTheFourConnectedRegionOnly) {
  EditModel m(Empty());
  // A closed box of walls with a diagonal gap that a four-way fill must not leak through.
  m.Apply(Tool::Rect, 0, 0, 4, 3, 1);
  m.Apply(Tool::Brush, 4, 3, 4, 3, 0);  // the corner opened: only diagonal neighbours outside
  m.Apply(Tool::Fill, 2, 1, 2, 1, 10);
  EXPECT_EQ(Corner(m, 6, 5), (std::vector<std::string>{"#####.", "#***#.", "#***#.", "####..", "......"}));
  // Filling the open outside reaches everything else but not the inside.
  m.Apply(Tool::Fill, 5, 5, 5, 5, 6);
  EXPECT_EQ(m.Count(6), worlds::kTiles - 13 - 6);
  EXPECT_EQ(m.Count(10), 6);
}

TEST(EditTools, EraserClearsAndRightClickPicks) {
  EditModel m(Empty());
  m.Apply(Tool::Brush, 3, 3, 3, 3, 16);
  EXPECT_EQ(m.Pick(3, 3), 16);
  m.Apply(Tool::Eraser, 3, 3, 3, 3, 16);
  EXPECT_EQ(m.At(3, 3), 0);
}

TEST(EditTools, ShapesOutsideTheMapAreCut) {
  EditModel m(Empty());
  m.Apply(Tool::Line, -5, 0, 2, 0, 1);
  m.Apply(Tool::FilledRect, 38, 38, 45, 45, 1);
  EXPECT_EQ(m.Count(1), 3 + 4);
}

TEST(MarkerLimits, OneStartOneRivalTenUfos) {
  EditModel m(Empty());
  m.Apply(Tool::Brush, 2, 2, 2, 2, editor::kStart);
  auto moved = m.Apply(Tool::Brush, 7, 7, 7, 7, editor::kStart);
  EXPECT_TRUE(moved.movedStart);
  EXPECT_EQ(m.Count(editor::kStart), 1);
  EXPECT_EQ(m.At(7, 7), editor::kStart);
  EXPECT_EQ(m.At(2, 2), 0);

  // Either strength counts as the one rival.
  m.Apply(Tool::Brush, 10, 10, 10, 10, editor::kRival);
  m.Apply(Tool::Brush, 12, 10, 12, 10, editor::kStrongRival);
  EXPECT_EQ(m.Rivals(), 1);
  EXPECT_EQ(m.At(12, 10), editor::kStrongRival);

  // A rectangle of twelve ufos places ten and reports the rest.
  auto ufos = m.Apply(Tool::FilledRect, 0, 20, 5, 21, editor::kUfo);
  EXPECT_EQ(ufos.placed, 10);
  EXPECT_EQ(ufos.ufosRefused, 2);
  EXPECT_EQ(m.Count(editor::kUfo), 10);
  // Once ten are there the brush places none, but moving one by erasing first works.
  EXPECT_EQ(m.Apply(Tool::Brush, 30, 30, 30, 30, editor::kUfo).ufosRefused, 1);
  m.Apply(Tool::Eraser, 0, 20, 0, 20, 0);
  EXPECT_EQ(m.Apply(Tool::Brush, 30, 30, 30, 30, editor::kUfo).placed, 1);
}

TEST(MarkerLimits, AShapeOfStartsLeavesOneAtItsEnd) {
  EditModel m(Empty());
  m.Apply(Tool::Line, 0, 0, 6, 0, editor::kStart);
  EXPECT_EQ(m.Count(editor::kStart), 1);
  EXPECT_EQ(m.At(6, 0), editor::kStart);
  m.Apply(Tool::Fill, 20, 20, 20, 20, editor::kRival);
  EXPECT_EQ(m.Rivals(), 1);
}

TEST(MarkerLimits, ABrushStrokeOfUfosStopsAtTen) {
  EditModel m(Empty());
  EXPECT_EQ(m.BeginStroke(0, 5, editor::kUfo).placed, 1);
  EXPECT_EQ(m.StrokeTo(15, 5).ufosRefused, 6);
  m.EndStroke();
  EXPECT_EQ(m.Count(editor::kUfo), 10);
  EXPECT_EQ(m.Steps(), 1u);
  // A click of the brush on an eleventh tile is refused, and says so.
  EXPECT_EQ(m.BeginStroke(0, 7, editor::kUfo).ufosRefused, 1);
  m.EndStroke();
  EXPECT_EQ(m.Count(editor::kUfo), 10);
}

TEST(History, UndoAndRedoEveryKindOfChange) {
  EditModel m(Empty());
  const worlds::World start = m.World();
  m.Apply(Tool::FilledRect, 0, 0, 3, 3, 1);
  m.SetTitle("Gate");
  m.SetState(90);
  m.SetColour(0xFF0000);
  m.SetBackground("space02.jpg");
  m.SetNarrow("yes");
  const worlds::World end = m.World();
  EXPECT_EQ(m.Steps(), 6u);
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(m.Undo());
  EXPECT_FALSE(m.Undo());
  EXPECT_EQ(m.World(), start);
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(m.Redo());
  EXPECT_FALSE(m.Redo());
  EXPECT_EQ(m.World(), end);
}

TEST(History, ANewChangeAfterUndoDropsTheRedo) {
  EditModel m(Empty());
  m.Apply(Tool::Brush, 1, 1, 1, 1, 1);
  m.Apply(Tool::Brush, 2, 2, 2, 2, 1);
  m.Undo();
  m.Apply(Tool::Brush, 3, 3, 3, 3, 6);
  EXPECT_FALSE(m.CanRedo());
  EXPECT_EQ(m.At(2, 2), 0);
  EXPECT_EQ(m.At(3, 3), 6);
}

TEST(History, NothingChangedIsNoStep) {
  EditModel m(Empty());
  m.Apply(Tool::Brush, 1, 1, 1, 1, 0);  // already empty
  m.Apply(Tool::Picker, 1, 1, 1, 1, 5);
  m.SetTitle(m.World().title);
  EXPECT_EQ(m.Steps(), 0u);
  EXPECT_FALSE(m.CanUndo());
}

TEST(History, AStrokeIsOneStep) {
  EditModel m(Empty());
  m.BeginStroke(0, 0, 1);
  m.StrokeTo(4, 0);
  m.StrokeTo(4, 3);
  m.EndStroke();
  EXPECT_EQ(m.Count(1), 8);
  EXPECT_EQ(m.Steps(), 1u);
  m.Undo();
  EXPECT_EQ(m.Count(1), 0);
}

TEST(History, UndoGoesOnAfterSavingAndTellsWhatIsOnDisk) {
  EditModel m(Empty());
  m.Apply(Tool::Brush, 1, 1, 1, 1, 1);
  m.MarkSaved();
  EXPECT_FALSE(m.Modified());
  m.Apply(Tool::Brush, 2, 1, 2, 1, 1);
  EXPECT_TRUE(m.Modified());
  m.Undo();
  EXPECT_FALSE(m.Modified());  // back at the saved step
  m.Undo();
  EXPECT_TRUE(m.Modified());
  EXPECT_EQ(m.Count(1), 0);
  // Redone to the saved step and then changed on another branch: the saved step is gone.
  m.Apply(Tool::Brush, 9, 9, 9, 9, 6);
  m.Undo();
  EXPECT_TRUE(m.Modified());
}

TEST(Proof, AChangeToThePlayDropsTheProofButNotToTheLook) {
  EditModel m(Empty());
  m.SetProven("Mr Zarvell 10.00 s health 100, Quillon 9.00 s health 100");
  m.SetColour(0x00FF00);
  m.SetTitle("Renamed");
  m.SetBackground("space03.jpg");
  EXPECT_FALSE(m.World().proven.empty());
  m.Apply(Tool::Brush, 5, 5, 5, 5, 1);
  EXPECT_TRUE(m.World().proven.empty());
  m.Undo();  // the proof comes back with the world it was made for
  EXPECT_FALSE(m.World().proven.empty());
  m.SetState(30);
  EXPECT_TRUE(m.World().proven.empty());
}

TEST(Properties, TextsStayOnOneLine) {
  EditModel m(Empty());
  m.SetTitle("two\nlines");
  m.SetNarrow("a\r\nb");
  EXPECT_EQ(m.World().title, "two lines");
  EXPECT_EQ(m.World().narrow, "a  b");
  // What the text form writes reads back as the same world.
  auto back = worlds::ParseText(worlds::ToText(m.World()));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, m.World());
}

TEST(Blank, ANewWorldHasASolidBorderAndNoMarkers) {
  EditModel m;
  const auto faults = worlds::Validate(m.World(), "new");
  for (const auto& f : faults) EXPECT_NE(f.kind, worlds::FaultKind::OpenBorder) << f.message;
  EXPECT_EQ(m.Count(editor::kStart), 0);
  EXPECT_EQ(m.Count(1), 4 * 39);
}

}  // namespace
