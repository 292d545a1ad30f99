#include "editor/editor.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <future>
#include <system_error>

#include "game/form1.h"
#include "platform/files.h"
#include "shell/trans.h"

namespace fs = std::filesystem;

namespace editor {

namespace {

// The test flight ends where the game would show its end-of-world panel: back in the editor.
class FlightReturn : public FrontEndScreen {
 public:
  explicit FlightReturn(Editor& editor) : editor_(editor) {}
  plat::Screen& View() override { return editor_; }
  void ApplyCaption(int, const std::string&) override {}
  void ApplyLabelCaption(const std::string&, const std::string&) override {}
  void ShowEndPanel(const std::string& label3, const std::string&, const std::string&) override {
    editor_.FlightEnded(label3);
  }
  void Uitgespeeld() override {}
  bool FirstHeroSelected() const override { return editor_.hero == 0; }

 private:
  Editor& editor_;
};

// The colour picker: a strip of hues, then a strip of shades of the hue last chosen, from
// near black through the hue itself to near white. Any other colour by its hex value.
constexpr int kHues = 24, kShades = 16;

uint32_t Pack(double r, double g, double b) {
  auto c = [](double v) { return uint32_t(std::clamp(int(v * 255 + 0.5), 0, 255)); };
  return c(r) << 16 | c(g) << 8 | c(b);
}

// Hue i of n at full brightness; the last is a neutral grey, so greys can be shaded too.
uint32_t HueColour(int i) {
  if (i == kHues - 1) return 0x808080;
  // The 23 hues share one turn of the wheel, and i = 22 stops at 5.74 of 6, short of red again.
  // For i = 4, h is 1.043, so the yellow-to-green case gives 0xF4FF00.
  const double h = 6.0 * i / (kHues - 1);
  const double f = h - std::floor(h);
  switch (int(h) % 6) {
    case 0: return Pack(1, f, 0);
    case 1: return Pack(1 - f, 1, 0);
    case 2: return Pack(0, 1, f);
    case 3: return Pack(0, 1 - f, 1);
    case 4: return Pack(f, 0, 1);
    default: return Pack(1, 0, 1 - f);
  }
}

// Shade i of n of `base`: the first half darkens it towards black, the second lightens it
// towards white; the middle one is `base` itself.
uint32_t ShadeColour(uint32_t base, int i) {
  const double r = (base >> 16 & 255) / 255.0, g = (base >> 8 & 255) / 255.0, b = (base & 255) / 255.0;
  const int mid = kShades / 2;
  if (i <= mid) {
    // With 16 shades the middle is 8. Shade 0 keeps 15 % of each channel, so 0x3C9CFF becomes
    // 0x091726, and shade 8 gives t = 1, the base unchanged.
    const double t = 0.15 + 0.85 * i / mid;
    return Pack(r * t, g * t, b * t);
  }
  // Shade 15 goes 80 % of the way to white, so even black ends at 0xCCCCCC.
  const double t = 0.8 * (i - mid) / (kShades - 1 - mid);
  return Pack(r + (1 - r) * t, g + (1 - g) * t, b + (1 - b) * t);
}

}  // namespace

// A proof flying on its own thread: the world as it was when F6 was pressed.
struct Editor::RunningProof {
  ProofControl control;
  worlds::World world;
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  std::future<Proof> result;
  std::string stopWhy;   // why it was asked to stop (Esc, the time limit)
  bool dropped = false;  // another world came in meanwhile: its result is not shown
  double Seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
};

Editor::Editor(Trans& trans, Form1& game) : trans_(trans), game_(game) {
  caption = "Orvanto World Editor";
  showInTaskbar = true;
  backColor = plat::RGB(0, 0, 0);
  mapPic_.Resize(45 * worlds::kSize, 45 * worlds::kSize, 0);
  RemoveStaleProofFolders();  // a proof cut short by a kill -9 left its folder
}

Editor::~Editor() { EndProof(); }

void Editor::Activate() {
  // Puts the real front end back after a flight. The test on flightReturn_ makes this do nothing
  // on other activations, when trans_.menu holds something else.
  if (!flying && flightReturn_ && trans_.menu == flightReturn_.get()) trans_.menu = menuDuringFlight_;
  Layout();
  Redraw();
}

std::string Editor::PictureFolder() const {
  if (!path.empty()) {
    fs::path folder = fs::path(path).parent_path();
    if (!folder.empty()) return folder.string() + "/";
  }
  return PlayerWorldsFolder();
}

void Editor::Layout() {
  const int W = trans_.sys.app ? trans_.sys.app->Width() : 1024;
  const int H = trans_.sys.app ? trans_.sys.app->Height() : 768;
  if (canvas.Width() != W || canvas.Height() != H) canvas.Resize(W, H, 0);
  width = W;
  height = H;
  // The side is rounded down to a multiple of kSize, so each tile gets the same whole number of
  // pixels. At 1024 x 768 the limit is min(668, 682) = 668, which leaves the panel at least 328
  // pixels.
  const int side = std::max(40, std::min(W - 8 - 8 - 340, H - 8 - 78) / worlds::kSize * worlds::kSize);
  mapRect_ = {8, 8, side, side};
  panelRect_ = {mapRect_.x + side + 12, 8, W - (mapRect_.x + side + 12) - 8, H - 8 - 78};
  statusRect_ = {8, H - 72, W - 16, 68};

  // Rebuilt from nothing each time, so Layout can run again at another size without leaving stale
  // rectangles behind.
  buttons_.clear();
  const int px = panelRect_.x, pw = panelRect_.w;
  int y = panelRect_.y + 22;
  // Tools, with their keys.
  const int toolW = (pw - 6) / 4;
  for (int t = 0; t < kToolCount; ++t) {
    Rect r{px + (t % 4) * (toolW + 2), y + (t / 4) * 20, toolW, 18};
    buttons_.push_back({r, std::to_string(t + 1) + " " + (Tool(t) == Tool::FilledRect ? "filled" : ToolName(Tool(t))), [this, t] { SelectTool(Tool(t)); },
                        [this, t] { return tool == Tool(t); }});
  }
  y += 44;
  // The palette: every tile code, two columns.
  const int colW = (pw - 4) / 2;
  for (int k = 0; k < worlds::kCodes; ++k) {
    Rect r{px + (k % 2) * (colW + 4), y + (k / 2) * 22, colW, 21};
    std::string label = std::string(1, worlds::CharOfCode(uint8_t(k))) + "  " + TileName(uint8_t(k));
    buttons_.push_back({r, label, [this, k] { SelectCode(uint8_t(k)); }, [this, k] { return code == k; }});
  }
  // Ten rows of two, room for 20 codes; a larger kCodes would run into the properties below.
  y += 10 * 22 + 6;
  // Properties: one line each, a click edits.
  auto line = [&](std::function<void()> act) {
    buttons_.push_back({{px, y, pw, 18}, "", std::move(act), nullptr});
    y += 19;
  };
  line([this] { EditTitle(); });
  line([this] { EditBombTimer(); });
  line([this] { EditColour(); });
  // The colour picker's two strips.
  const int hueW = pw / kHues, shadeW = pw / kShades;
  for (int i = 0; i < kHues; ++i)
    buttons_.push_back({{px + i * hueW, y, hueW, 14}, "", [this, i] {
                          // A hue becomes the base of the shade strip as well as the world's
                          // colour; the strip's colours are functions, so they follow pickerBase_
                          // without a new layout.
                          pickerBase_ = HueColour(i);
                          model.SetColour(pickerBase_);
                          WorldChanged(false);
                        },
                        nullptr, [i] { return HueColour(i); }});
  y += 16;
  for (int i = 0; i < kShades; ++i)
    buttons_.push_back({{px + i * shadeW, y, shadeW, 14}, "", [this, i] {
                          // pickerBase_ stays as it is here, so trying several shades keeps
                          // shading the same hue and does not drift darker or lighter with each
                          // click.
                          model.SetColour(ShadeColour(pickerBase_, i));
                          WorldChanged(false);
                        },
                        nullptr, [this, i] { return ShadeColour(pickerBase_, i); }});
  y += 17;
  line([this] { NextBackground(1); });
  line([this] { ToggleNarrow(); });
  line([this] { hero = 1 - hero; Redraw(); });
  y += 4;
  // Commands.
  const char* const names[10] = {"Undo", "Redo", "Grid F2", "Zoom F3", "Fly F5", "Prove F6", "Save", "Save as",
                                 "Open", "New"};
  // Paired with names by index: the two lists must keep the same order.
  const std::function<void()> acts[10] = {[this] { Undo(); },
                                          [this] { Redo(); },
                                          [this] { grid = !grid; Redraw(); },
                                          [this] { wholeMap = !wholeMap; ScrollToCursor(); Redraw(); },
                                          [this] { TestFlight(); },
                                          [this] { RunProof(); },
                                          [this] { Save(); },
                                          [this] { SaveAs(); },
                                          [this] { Open(); },
                                          [this] { New(); }};
  const int cw = (pw - 8) / 5;
  for (int i = 0; i < 10; ++i)
    buttons_.push_back({{px + (i % 5) * (cw + 2), y + (i / 5) * 21, cw, 19}, names[i], acts[i], nullptr});
}

void Editor::ShowWorld(EditModel world, const std::string& file, const std::string& said) {
  if (proving_) {
    proving_->dropped = true;
    StopProof("another world");
  }
  model = std::move(world);
  path = file;
  status = said;
  proof.reset();
  leaveAsked_ = false;
  renderAll_ = true;
  pickerBase_ = model.World().colour;
  MentionUnsaved();
  WorldChanged(true);
}

bool Editor::MayReplaceWorld() {
  if (!model.Modified()) return true;
  const int choice = trans_.sys.dialogs
                         ? trans_.sys.dialogs->ChoiceBox("Changes not saved",
                                                         "The world has changes that are not saved. Save them first?",
                                                         {"-SAVE-", "-DON'T SAVE-", "-CANCEL-"})
                         : -1;
  Redraw();
  if (choice == 0) return Save();
  if (choice == 1) return true;
  status = "The world is kept as it was, with its changes and their undo";
  Redraw();
  return false;
}

void Editor::OpenFile(const std::string& file) {
  const std::string wanted = ResolveWorldPath(file);
  std::string error;
  bool missing = false;
  auto w = LoadWorldFile(wanted, &error, &missing);
  if (!w && !missing) {
    // Nothing is lost: the world on the screen stays, and so does where it is saved.
    status = "Could not open " + wanted + ": " + error;
    WorldChanged(false);
    return;
  }
  if (!MayReplaceWorld()) return;
  ShowWorld(w ? EditModel(*w) : EditModel(), wanted,
            w ? "Opened " + wanted : "New world; Ctrl+S saves it as " + wanted);
}

void Editor::OpenGameWorld(int n) {
  std::string error;
  auto w = LoadWorldFile(trans_.appFolder + "world" + std::to_string(n) + ".wld", &error);
  if (!MayReplaceWorld()) return;
  EditModel m = w ? EditModel(*w) : EditModel();
  char name[32];
  std::snprintf(name, sizeof name, "world%02d.txt", n);
  if (w && m.World().title.empty()) {
    worlds::World titled = m.World();
    titled.title = "World " + std::to_string(n);
    m = EditModel(titled);
  }
  const std::string file = PlayerWorldsFolder() + name;
  ShowWorld(std::move(m), file,
            w ? "World " + std::to_string(n) + " of the game; Ctrl+S saves a copy as " + file
              : "World " + std::to_string(n) + " could not be read: " + error);
}

void Editor::WorldChanged(bool mapChanged) {
  // proof is the last run's result, separate from the proven text stored in the world. Edits of
  // title, colour, background or narrow pass false and keep it.
  if (mapChanged) proof.reset();
  Validate();
  Redraw();
}

void Editor::Validate() {
  std::string name = path.empty() ? "world" : fs::path(path).filename().string();
  // Backgrounds may come from the game's folder or from the world's own, so the faults depend on
  // path as well as on the model.
  faults = worlds::Validate(model.World(), name, BackgroundIn(trans_.appFolder, PictureFolder()));
}

std::optional<std::string> Editor::Ask(const std::string& prompt, const std::string& title,
                                       const std::string& proposed) {
  // With no dialogs the result is empty, which the callers below take as leaving things as they
  // are.
  if (!trans_.sys.dialogs) return std::nullopt;
  pressing_ = false;
  auto answer = trans_.sys.dialogs->InputBox(prompt, title, proposed);
  Redraw();
  return answer;
}

void Editor::SelectTool(Tool t) {
  tool = t;
  keyAnchor_ = false;
  status = std::string("Tool: ") + ToolName(t);
  Redraw();
}

void Editor::SelectCode(uint8_t c) {
  if (c >= worlds::kCodes) return;
  code = c;
  // The picker and the eraser do not paint the chosen code, so choosing one switches to the brush.
  if (tool == Tool::Picker || tool == Tool::Eraser) tool = Tool::Brush;
  status = std::string("Tile: ") + TileName(c);
  Redraw();
}

void Editor::Undo() {
  status = model.Undo() ? "Undone" : "Nothing to undo";
  WorldChanged(true);
}

void Editor::Redo() {
  status = model.Redo() ? "Redone" : "Nothing to redo";
  WorldChanged(true);
}

bool Editor::Save() {
  if (path.empty()) return SaveAs();
  std::string error;
  if (!SaveWorldFile(path, model.World(), &error)) {
    status = "Not saved: " + error;
    Redraw();
    return false;
  }
  model.MarkSaved();
  std::error_code ec;
  fs::remove(UnsavedPath(), ec);  // this save is newer than what a closed window kept
  status = "Saved " + path + (faults.empty() ? "" : " (it has faults: see the list)");
  Redraw();
  return true;
}

bool Editor::SaveAs() {
  // A name in the player's worlds folder is proposed bare: the box takes 64 characters.
  std::string proposed = path.empty() ? "myworld.txt" : path;
  if (fs::path(proposed).parent_path().string() + "/" == PlayerWorldsFolder())
    proposed = fs::path(proposed).filename().string();
  auto answer = Ask("Save the world as (.txt for text, .wld for the game's binary file):", "Save as", proposed);
  if (!answer || answer->empty()) return false;
  const std::string old = path;
  // Save writes to path, so the new one goes in first; if the write fails the old one returns and
  // the world stays tied to its former file.
  path = ResolveWorldPath(*answer);
  if (!Save()) {
    path = old;
    return false;
  }
  Validate();  // the pictures beside the new place count now
  Redraw();
  return true;
}

void Editor::Open() {
  auto answer = Ask("Open which world file (text or .wld; a bare name is in your worlds folder)?", "Open",
                    path.empty() ? std::string() : fs::path(path).filename().string());
  if (answer && !answer->empty()) OpenFile(*answer);
}

void Editor::New() {
  if (!MayReplaceWorld()) return;
  ShowWorld(EditModel(), "", "New world");
}

void Editor::EditTitle() {
  if (auto t = Ask("The world's title:", "Title", model.World().title)) {
    model.SetTitle(*t);
    WorldChanged(false);
  }
}

void Editor::EditBombTimer() {
  const int16_t s = model.World().state;
  auto t = Ask("Bomb timer in seconds, or \"none\" for no bomb (a negative number sets the state itself):",
               "Bomb timer", s >= 1 ? std::to_string(s) : "none");
  if (!t) return;
  if (*t == "none" || t->empty()) {
    model.SetState(-100);
  } else {
    char* end = nullptr;
    const long v = std::strtol(t->c_str(), &end, 10);
    // *end must be the closing null, so "30s" is refused, and the bounds are those of int16_t, so
    // the cast below cannot wrap. A value such as -5 passes and becomes the state itself.
    if (!end || *end != 0 || v < -32768 || v > 32767 || v == 0) {
      status = "The bomb timer is a number of seconds from 1, or none";
      Redraw();
      return;
    }
    model.SetState(int16_t(v));
  }
  WorldChanged(true);
}

void Editor::EditColour() {
  char hex[16];
  std::snprintf(hex, sizeof hex, "#%06X", unsigned(model.World().colour));
  auto t = Ask("The world's colour as #RRGGBB:", "Colour", hex);
  if (!t) return;
  std::string v = *t;
  if (!v.empty() && v[0] == '#') v.erase(0, 1);
  char* end = nullptr;
  const unsigned long c = std::strtoul(v.c_str(), &end, 16);
  // The "#" is optional but the length is not: "#3C9CFF" leaves six characters that parse to the
  // end, while "3C9" fails on its length.
  if (v.size() != 6 || !end || *end != 0) {
    status = "A colour is six hex digits, as #3C9CFF";
    Redraw();
    return;
  }
  model.SetColour(uint32_t(c));
  pickerBase_ = uint32_t(c);
  WorldChanged(false);
}

void Editor::NextBackground(int step) {
  backgrounds_ = BackgroundChoices(trans_.appFolder, PictureFolder());
  if (backgrounds_.empty()) return;
  int at = -1;
  for (size_t i = 0; i < backgrounds_.size(); ++i)
    if (backgrounds_[i] == model.World().background) at = int(i);
  const int n = int(backgrounds_.size());
  // A background not in the list goes to the first choice, whatever the step. Adding n handles
  // negative steps: with four choices, at 0 and a step of -1, (-1 % 4 + 4) % 4 gives 3.
  at = ((at < 0 ? 0 : at + step) % n + n) % n;
  model.SetBackground(backgrounds_[size_t(at)]);
  WorldChanged(false);
}

void Editor::ToggleNarrow() {
  if (!model.World().narrow.empty()) {
    model.SetNarrow("");
  } else {
    auto t = Ask("Why the route has passages one tile wide (a test of skill):", "Narrow passages", "yes");
    if (!t) return;
    // An empty text means the mark is off, so an empty answer is stored as "yes" to keep it on.
    model.SetNarrow(t->empty() ? "yes" : *t);
  }
  WorldChanged(false);
}

void Editor::TestFlight() {
  if (flying) return;
  if (proving_) {
    status = "The proof is flying the world: Esc stops it";
    Redraw();
    return;
  }
  if (model.Count(kStart) != 1) {
    status = "A test flight needs a start";
    Redraw();
    return;
  }
  const std::string file = PlayerWorldsFolder() + ".test-flight.wld";
  std::string error;
  if (!SaveWorldFile(file, model.World(), &error)) {
    status = "No test flight: " + error;
    Redraw();
    return;
  }
  flying = true;
  escapes_ = 0;
  pressing_ = false;
  if (!flightReturn_) flightReturn_ = std::make_unique<FlightReturn>(*this);
  menuDuringFlight_ = trans_.menu;
  trans_.menu = flightReturn_.get();
  trans_.worldPictureFolder = PictureFolder();
  game_.Begin(file, 1, uint8_t(hero), 0, 0);
  trans_.ShowCursor(false);
  trans_.ShowScreen(game_);
  trans_.HideScreen(*this);
}

void Editor::FlightEnded(const std::string& outcome) {
  flying = false;
  // The game goes on to show the front end's view, which is this screen while the flight
  // return stands in for the front end; it is put back when the editor shows again.
  std::error_code ec;
  fs::remove(PlayerWorldsFolder() + ".test-flight.wld", ec);
  fs::remove(trans_.WritePath("tempfile.tmp"), ec);  // a bomb's snapshot, as EXIT removes it
  status = "Test flight with " + std::string(HeroName(hero)) + ": " + outcome;
  // The game's tile images were drawn for the flight; the map here keeps its own look.
  renderAll_ = true;
  Redraw();
}

void Editor::RunProof() {
  if (proving_) {
    status = "The proof is running: Esc stops it";
    Redraw();
    return;
  }
  auto run = std::make_unique<RunningProof>();
  run->world = model.World();
  RunningProof* r = run.get();
  const std::string gameFolder = trans_.appFolder;
  try {
    run->result = std::async(std::launch::async,
                             [r, gameFolder] { return ProveWorldOnThread(r->world, gameFolder, &r->control); });
  } catch (const std::system_error& e) {
    status = std::string("The proof could not start: ") + e.what();
    Redraw();
    return;
  }
  proving_ = std::move(run);
  plat::App* app = trans_.sys.app;
  if (!app) {  // no loop to look in on it
    proving_->result.wait();
    ProofDone();
    return;
  }
  if (proofTimer_ < 0)
    proofTimer_ = app->AddTimer(0.1, [this] { PollProof(); });
  else
    app->SetTimerEnabled(proofTimer_, true);
  PollProof();
}

void Editor::PollProof() {
  if (!proving_) {
    if (trans_.sys.app && proofTimer_ >= 0) trans_.sys.app->SetTimerEnabled(proofTimer_, false);
    return;
  }
  if (proving_->result.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
    ProofDone();
    return;
  }
  const double seconds = proving_->Seconds();
  if (seconds > kProofSeconds && proving_->stopWhy.empty())
    StopProof("it took longer than " + std::to_string(int(kProofSeconds)) + " s");
  const std::string said =
      proving_->stopWhy.empty()
          ? "Proving: the autopilot and the novice pilot fly the world with both heroes, flight " +
                std::to_string(std::min(proving_->control.flights.load() + 1, kProofFlights)) + " of " +
                std::to_string(kProofFlights) + ", " + std::to_string(int(seconds)) + " s (Esc stops it)"
          : "Stopping the proof...";
  if (said != status) {
    status = said;
    Redraw();
  }
}

void Editor::StopProof(const std::string& why) {
  if (!proving_) return;
  if (proving_->stopWhy.empty()) proving_->stopWhy = why;
  proving_->control.stop = true;
}

void Editor::EndProof() {
  if (!proving_) return;
  proving_->dropped = true;
  StopProof("the editor closes");
  proving_->result.wait();
  proving_.reset();
  if (trans_.sys.app && proofTimer_ >= 0) trans_.sys.app->SetTimerEnabled(proofTimer_, false);
}

void Editor::ProofDone() {
  std::unique_ptr<RunningProof> run = std::move(proving_);
  if (trans_.sys.app && proofTimer_ >= 0) trans_.sys.app->SetTimerEnabled(proofTimer_, false);
  Proof p = run->result.get();
  if (run->dropped) return;
  const worlds::World& now = model.World();
  if (p.stopped) {
    status = "Proof stopped (" + (run->stopWhy.empty() ? std::string("no folder for its flights") : run->stopWhy) +
             ") before the autopilot had flown the world with both heroes: nothing is proven";
  } else if (now.map != run->world.map || now.state != run->world.state) {
    status = "The proof was of the world before the last changes: F6 proves it again";
  } else {
    if (p.Proven()) {
      model.SetProven(p.ParTimes());
      status = "Proven: " + p.ParTimes() + ". Save to keep the proof in the file.";
    } else {
      status = "Not proven:";
      for (const ProofRun& r : p.runs)
        status += " " + std::string(HeroName(r.hero)) + (r.won ? " won" : " lost (" + r.reason + ")");
    }
    if (p.noviceRuns > 0)
      status += " Novice pilot: " + std::string(HeroName(0)) + " " + std::to_string(p.noviceWins[0]) + "/" +
                std::to_string(p.noviceRuns) + ", " + HeroName(1) + " " + std::to_string(p.noviceWins[1]) + "/" +
                std::to_string(p.noviceRuns) + " won.";
    if (p.noviceRuns < kNoviceRuns && !run->stopWhy.empty())
      status += " The novice pilot's flights were cut short (" + run->stopWhy + ").";
    proof = p;
  }
  Validate();
  Redraw();
}

std::string Editor::UnsavedPath() const {
  // For "a.txt" this is "a.txt.unsaved" in the same folder. Save, KeepUnsaved and MentionUnsaved
  // share the name, so it must depend on path in the same way for all three.
  return (path.empty() ? PlayerWorldsFolder() + "untitled.txt" : path) + ".unsaved";
}

void Editor::KeepUnsaved() {
  plat::CloseSignalHold hold;  // a second close signal waits until the copy is written
  std::error_code ec;
  if (flying) fs::remove(PlayerWorldsFolder() + ".test-flight.wld", ec);
  if (model.Modified()) {
    std::string kept = UnsavedPath(), error;
    bool ok = SaveWorldFile(kept, model.World(), &error);
    if (const std::string fallback = PlayerWorldsFolder() + "untitled.txt.unsaved"; !ok && kept != fallback) {
      std::fprintf(stderr, "orvanto: %s\n", error.c_str());
      kept = fallback;
      ok = SaveWorldFile(kept, model.World(), &error);
    }
    if (ok)
      std::fprintf(stderr, "orvanto: the changes not saved are kept in %s\n", kept.c_str());
    else
      std::fprintf(stderr, "orvanto: the changes not saved are lost: %s\n", error.c_str());
  }
  EndProof();
}

// After a world is opened or begun: a copy a closed window kept is pointed out.
void Editor::MentionUnsaved() {
  std::error_code ec;
  if (fs::exists(UnsavedPath(), ec))
    status += "; changes not saved at the last close are in " + fs::path(UnsavedPath()).filename().string() +
              " (Ctrl+O)";
}

void Editor::Leave() {
  if (proving_) {
    StopProof("Esc");
    PollProof();
    return;
  }
  if (model.Modified() && !leaveAsked_) {
    leaveAsked_ = true;
    status = "The world has changes that are not saved: Esc again leaves and keeps them in " +
             fs::path(UnsavedPath()).filename().string() + ", Ctrl+S saves";
    Redraw();
    return;
  }
  KeepUnsaved();
  if (trans_.sys.app) trans_.sys.app->Quit();
}

}  // namespace editor
