#pragma once
// The world editor: a screen of its own in the game's window. The map is drawn with the game
// screen's own tile images in the world's colour; the palette, the tools, the properties, the
// validator's faults and the proof sit beside it. A test flight hands the world to the game
// screen and comes back here when the world ends.
//   editor.cpp         set-up, layout, files, validation, test flight and proof
//   editor_draw.cpp    drawing the map, the panel and the lines at the bottom
//   editor_input.cpp   keys and mouse
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/edit_model.h"
#include "editor/world_files.h"
#include "platform/app.h"
#include "shell/screens.h"
#include "worlds/validator.h"

class Form1;
class Trans;

namespace editor {

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  bool Contains(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};

class Editor : public plat::Screen {
 public:
  Editor(Trans& trans, Form1& game);
  ~Editor() override;

  // A file to open (text or .wld); a missing one starts a new world that will be saved there.
  // One that cannot be read leaves the world as it was and says why on the status line.
  void OpenFile(const std::string& path);
  // World N of the game folder; saving goes to the player's worlds folder.
  void OpenGameWorld(int n);

  // plat::Screen
  void KeyDown(int keyCode, int shift) override;
  void KeyUp(int keyCode, int shift) override;
  void KeyPress(int charCode) override;
  void MouseDown(int button, int x, int y, const plat::Element* hit) override;
  void MouseMove(int x, int y) override;
  void MouseUp(int button, int x, int y) override;
  void MouseWheel(int dy, int x, int y) override;
  void Activate() override;

  // ---- What the tests look at.
  EditModel model;
  std::string path;  // where Save writes; empty until chosen
  Tool tool = Tool::Brush;
  uint8_t code = 1;  // the palette's choice
  int hero = 0;
  bool grid = true;
  bool wholeMap = true;  // the whole map in the view, or 1:1 at the game's tile size
  int cursorX = 1, cursorY = 1;  // the keyboard's tile
  std::vector<worlds::Fault> faults;
  std::optional<Proof> proof;
  std::string status;
  bool flying = false;

  // ---- Actions (keys, buttons and tests).
  void SelectTool(Tool t);
  void SelectCode(uint8_t c);
  void Undo();
  void Redo();
  bool Save();    // to `path`, asking for a name when there is none
  bool SaveAs();  // asks for a name (.txt text, .wld binary)
  void Open();    // asks for a name
  void New();
  void TestFlight();
  void FlightEnded(const std::string& outcome);
  // The proof flies on a thread of its own while the editor stays live: Esc stops it, and it
  // stops by itself after kProofSeconds.
  void RunProof();
  bool Proving() const { return proving_ != nullptr; }
  // Stops a running proof and waits for it to end (its folder removed): the editor closing.
  void EndProof();
  static constexpr double kProofSeconds = 60;
  void EditTitle();
  void EditBombTimer();
  void EditColour();
  void NextBackground(int step);
  void ToggleNarrow();
  // Esc: with changes not saved, a first Esc says what a second one does: leave, keeping them
  // as NAME.unsaved.
  void Leave();
  // The window closed, the desktop logging out, a close signal or Esc Esc: changes not saved
  // are kept beside the world as NAME.unsaved (a text world; in the player's worlds folder as
  // untitled.txt.unsaved when they cannot be written there), which opening the world mentions
  // and saving it removes. A running proof is stopped.
  void KeepUnsaved();
  std::string UnsavedPath() const;

 private:
  struct Button {
    Rect r;
    std::string label;
    std::function<void()> act;
    std::function<bool()> lit;  // drawn highlighted
    std::function<uint32_t()> colour = nullptr;  // a cell of the colour picker, drawn in its colour
  };

  void Layout();
  void WorldChanged(bool mapChanged = true);  // after every change of the world: validate, redraw
  void Validate();
  void Redraw();
  void RenderMap();                      // the 1800 x 1800 map picture, only what changed
  void RenderTile(int x, int y);
  void DrawMapView(plat::Picture& pic);
  void DrawPanel(plat::Picture& pic);
  void PrepareTileImages();              // the game screen's images in this world's colour
  void LoadBackground();
  int TilePixels() const;                // the size of a tile in the view
  bool TileAt(int x, int y, int& tx, int& ty) const;
  void ScrollToCursor();
  void ScrollTo(int x, int y);           // the 1:1 view's top-left, kept on the map
  void ApplyAtCursor();                  // Space: the keyboard's press
  void Finish(int x1, int y1);           // ends a shape from the anchor
  void Report(const PlaceReport& r);
  void MentionUnsaved();
  // Before the world is replaced (Ctrl+N, Ctrl+O): changes not saved are asked about in a box
  // (save, drop or keep editing). True when the world may go.
  bool MayReplaceWorld();
  // The world replaced by another, with its file and what the status line says.
  void ShowWorld(EditModel world, const std::string& file, const std::string& said);
  struct RunningProof;
  void PollProof();
  void StopProof(const std::string& why);  // asks it to stop; PollProof takes the end
  void ProofDone();
  std::optional<std::string> Ask(const std::string& prompt, const std::string& title, const std::string& proposed);
  std::string PictureFolder() const;     // the player's pictures: beside the world file

  Trans& trans_;
  Form1& game_;
  FrontEndScreen* menuDuringFlight_ = nullptr;
  std::unique_ptr<FrontEndScreen> flightReturn_;

  // Layout.
  Rect mapRect_, panelRect_, statusRect_;
  std::vector<Button> buttons_;
  std::vector<std::string> backgrounds_;

  // The map as the game draws it, at the game's tile size.
  plat::Picture mapPic_;
  plat::Picture background_;
  std::array<uint8_t, worlds::kTiles> rendered_{};
  bool renderAll_ = true;
  uint32_t renderedColour_ = 0xFFFFFFFF;
  std::string renderedBackground_ = "\n";
  int scrollX_ = 0, scrollY_ = 0;  // top-left of the 1:1 view, map pixels
  uint32_t pickerBase_ = 0x3C9CFF;  // the colour the picker's shades are of

  // A press on the map: the anchor of a shape.
  bool pressing_ = false;
  int anchorX_ = -1, anchorY_ = -1, hoverX_ = -1, hoverY_ = -1;
  bool keyAnchor_ = false;  // Space set an anchor for a shape
  // The 1:1 view: Shift turns the wheel's scrolling across; a middle-button drag pans.
  bool shiftHeld_ = false;
  bool panning_ = false;
  int panFromX_ = 0, panFromY_ = 0, panScrollX_ = 0, panScrollY_ = 0;
  bool leaveAsked_ = false;
  int escapes_ = 0;

  std::unique_ptr<RunningProof> proving_;
  int proofTimer_ = -1;
};

}  // namespace editor
