// The editor screen without a window: files that cannot be opened or written never cost the
// drawing, a new or opened world asks before changes go, a running proof stops when asked, and
// leaving keeps what was not saved. The game folder gives the tile images and the pilot's masks.
#include "editor/editor.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>

#include "editor/world_files.h"
#include "game/form1.h"
#include "platform/font.h"
#include "platform/picture.h"
#include "shell/trans.h"
#include "support/fakes.h"
#include "tests/editor/scratch.h"

namespace fs = std::filesystem;

namespace {

// The made game folder; ORVANTO_GAME_DIR names another (a sanitizer build without data).
std::string GameDir() {
  const char* dir = std::getenv("ORVANTO_GAME_DIR");
  return dir && *dir ? std::string(dir) + "/" : std::string(ORVANTO_GAME_DIR);
}

class EditorScreen : public Scratch {
 protected:
  void SetUp() override {
    Scratch::SetUp();
    trans.sys = services.System();
    trans.appFolder = GameDir();
    trans.dataFolder = dir;
    form1 = std::make_unique<Form1>(trans);
    trans.form1 = form1.get();
    form1->Load();
    editor = std::make_unique<editor::Editor>(trans, *form1);
    editor->New();
  }
  void TearDown() override {
    editor.reset();
    Scratch::TearDown();
  }
  // A wall drawn with the brush at (10, 10): the change every case must keep.
  void Draw() {
    editor->SelectCode(1);
    editor->model.Apply(editor::Tool::Brush, 10, 10, 10, 10, 1);
    ASSERT_TRUE(editor->model.Modified());
  }
  std::string WorldsFolder() const { return dir + "data/orvanto/worlds/"; }

  fake::Services services;
  Trans trans;
  std::unique_ptr<Form1> form1;
  std::unique_ptr<editor::Editor> editor;
};

TEST_F(EditorScreen, OpeningWhatCannotBeReadKeepsTheDrawingAndSaysWhy) {
  std::ofstream(dir + "plain") << "x";
  fs::create_symlink(dir + "loop-b", dir + "loop-a");
  fs::create_symlink(dir + "loop-a", dir + "loop-b");
  fs::create_symlink(dir + "nowhere.txt", dir + "dangling.txt");
  ASSERT_EQ(mkfifo((dir + "pipe.txt").c_str(), 0600), 0);
  fs::create_directory(dir + "folder.txt");
  const std::string longName = dir + std::string(300, 'a') + ".txt";
  struct Case {
    std::string path, reason;
  };
  std::vector<Case> cases = {
      {dir + "plain/world.txt", "Not a directory"},
      {dir + "loop-a", "is a loop of symbolic links"},
      {longName, "has a name too long for the file system"},
      {dir + "pipe.txt", "is a FIFO (named pipe), not a file"},
      {dir + "folder.txt", "is a folder, not a file"},
      {dir + "dangling.txt", "is a link to nothing"},
  };
  // A folder that may not be read (root reads every folder: no case then).
  fs::create_directory(dir + "closed");
  fs::permissions(dir + "closed", fs::perms::none);
  if (::geteuid() != 0) cases.push_back({dir + "closed/world.txt", "Permission denied"});
  Draw();
  const size_t steps = editor->model.Steps();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.substr(0, 80));
    services.dialogs.answers = {c.path};
    editor->Open();
    EXPECT_EQ(editor->status, "Could not open " + c.path + ": " + c.reason);
    EXPECT_EQ(editor->model.At(10, 10), 1);
    EXPECT_EQ(editor->model.Steps(), steps);
    EXPECT_TRUE(editor->model.Modified());
    EXPECT_EQ(editor->path, "");
  }
  EXPECT_TRUE(services.dialogs.questions.empty()) << "nothing was to be replaced, so nothing was asked";
  editor->Undo();
  EXPECT_EQ(editor->status, "Undone");
  fs::permissions(dir + "closed", fs::perms::owner_all);
}

TEST_F(EditorScreen, TheCommandLinesBadPathsStartANewWorldWithTheMessage) {
  fs::create_symlink(dir + "loop-b", dir + "loop-a");
  fs::create_symlink(dir + "loop-a", dir + "loop-b");
  for (const std::string& path : {dir + "loop-a", dir + std::string(300, 'b') + ".txt"}) {
    editor::Editor fresh(trans, *form1);
    fresh.OpenFile(path);
    EXPECT_EQ(fresh.status.rfind("Could not open " + path + ": ", 0), 0u) << fresh.status;
    EXPECT_EQ(fresh.path, "");
    EXPECT_FALSE(fresh.model.Modified());
  }
}

TEST_F(EditorScreen, ANewOrOpenedWorldAsksBeforeChangesGo) {
  std::string error;
  ASSERT_TRUE(editor::SaveWorldFile(dir + "other.txt", editor::EditModel::Blank(), &error)) << error;
  Draw();
  // Cancel (Esc) keeps the world and its undo, for Ctrl+N and for Ctrl+O.
  services.dialogs.choices = {-1};
  editor->New();
  services.dialogs.answers = {dir + "other.txt"};
  services.dialogs.choices = {2};
  editor->Open();
  ASSERT_EQ(services.dialogs.questions.size(), 2u);
  EXPECT_EQ(services.dialogs.questions[0], "Changes not saved: The world has changes that are not saved. Save them first?");
  EXPECT_EQ(editor->model.At(10, 10), 1);
  EXPECT_TRUE(editor->model.Modified());
  editor->Undo();
  EXPECT_EQ(editor->model.At(10, 10), 0);
  editor->Redo();

  // Save writes the world first (a bare name asked for), then the other one opens.
  services.dialogs.choices = {0};
  services.dialogs.answers = {dir + "other.txt", dir + "mine.txt"};
  editor->Open();
  EXPECT_EQ(editor->path, dir + "other.txt");
  auto saved = editor::LoadWorldFile(dir + "mine.txt", &error);
  ASSERT_TRUE(saved) << error;
  EXPECT_EQ(saved->at(10, 10), 1);

  // Don't save lets the changes go.
  Draw();
  services.dialogs.choices = {1};
  editor->New();
  EXPECT_EQ(editor->path, "");
  EXPECT_FALSE(editor->model.Modified());
  EXPECT_EQ(editor->model.At(10, 10), 0);
}

TEST_F(EditorScreen, AFailedSaveNamesThePathAndKeepsTheWorldAndWhatWasThere) {
  std::ofstream(dir + "plain") << "x";
  fs::create_symlink(dir + "loop-b", dir + "loop-a.txt");
  fs::create_symlink(dir + "loop-a.txt", dir + "loop-b");
  ASSERT_EQ(mkfifo((dir + "pipe.txt").c_str(), 0600), 0);
  fs::create_directory(dir + "folder.txt");
  const struct {
    std::string path, reason;
  } cases[] = {
      {dir + "plain/mine.txt", "Not a directory"},
      {dir + "loop-a.txt", "is a loop of symbolic links"},
      {dir + "pipe.txt", "is a FIFO (named pipe), not a file"},
      {dir + "folder.txt", "is a folder, not a file"},
      {dir + std::string(300, 'd') + ".txt", "has a name too long for the file system"},
  };
  Draw();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.substr(0, 80));
    services.dialogs.answers = {c.path};
    EXPECT_FALSE(editor->SaveAs());
    EXPECT_EQ(editor->status, "Not saved: " + c.path + ": " + c.reason);
    EXPECT_EQ(editor->path, "");
    EXPECT_TRUE(editor->model.Modified());
  }
  EXPECT_TRUE(fs::is_symlink(dir + "loop-a.txt"));
  EXPECT_TRUE(fs::is_fifo(dir + "pipe.txt"));
  EXPECT_TRUE(fs::is_directory(dir + "folder.txt"));
  // A link to a file still to come is written through.
  fs::create_symlink(dir + "target.txt", dir + "link.txt");
  services.dialogs.answers = {dir + "link.txt"};
  EXPECT_TRUE(editor->SaveAs()) << editor->status;
  EXPECT_TRUE(fs::is_symlink(dir + "link.txt"));
  EXPECT_TRUE(fs::is_regular_file(dir + "target.txt"));
}

TEST_F(EditorScreen, ChangesKeptWhereTheWorldCannotTakeThem) {
  // A new world whose copy cannot be written beside it (its name would be too long): the copy
  // goes to the player's worlds folder.
  const std::string place = dir + std::string(250, 'c') + ".txt";
  editor->OpenFile(place);
  ASSERT_EQ(editor->path, place);
  Draw();
  editor->KeepUnsaved();
  std::string error;
  auto kept = editor::LoadWorldFile(WorldsFolder() + "untitled.txt.unsaved", &error);
  ASSERT_TRUE(kept) << error;
  EXPECT_EQ(kept->at(10, 10), 1);
}

TEST_F(EditorScreen, EscEscLeavesAndKeepsTheChanges) {
  editor->OpenFile(dir + "mine.txt");
  Draw();
  editor->Leave();
  EXPECT_FALSE(fs::exists(dir + "mine.txt.unsaved"));
  EXPECT_NE(editor->status.find("Esc again leaves and keeps them in mine.txt.unsaved"), std::string::npos);
  editor->Leave();
  std::string error;
  auto kept = editor::LoadWorldFile(dir + "mine.txt.unsaved", &error);
  ASSERT_TRUE(kept) << error;
  EXPECT_EQ(kept->at(10, 10), 1);
  EXPECT_FALSE(fs::exists(dir + "mine.txt"));
}

// A world the pilot can never win: the exit walled in. Its proof would fly every flight to
// the frame limit.
worlds::World WalledIn() {
  worlds::World w = editor::EditModel::Blank();
  w.at(5, 5) = editor::kStart;
  w.at(30, 30) = 11;
  for (int x = 29; x <= 31; ++x)
    for (int y = 29; y <= 31; ++y)
      if (x != 30 || y != 30) w.at(x, y) = 1;
  return w;
}

std::vector<std::string> ProofFolders() {
  std::vector<std::string> found;
  std::error_code ec;
  const std::string mine = "orvanto-proof-" + std::to_string(::getpid()) + "-";
  for (const auto& e : fs::directory_iterator("/tmp", ec))
    if (e.path().filename().string().starts_with(mine)) found.push_back(e.path());
  return found;
}

TEST(ProofControl, AStoppedProofEndsAtOnceAndLeavesNoFolder) {
  editor::ProofControl control;
  auto running =
      std::async(std::launch::async, [&] { return editor::ProveWorldOnThread(WalledIn(), GameDir(), &control); });
  // Its folder carries the process number while it flies.
  for (int i = 0; i < 200 && ProofFolders().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(ProofFolders().size(), 1u);
  control.stop = true;
  ASSERT_EQ(running.wait_for(std::chrono::seconds(30)), std::future_status::ready) << "the proof did not stop";
  const editor::Proof p = running.get();
  EXPECT_TRUE(p.stopped);
  EXPECT_FALSE(p.Proven());
  EXPECT_TRUE(ProofFolders().empty());
}

// The proof's flights draw text (each world's exit tile) with the fonts the window draws with
// at the same time: the fonts' caches are shared, and must hold.
TEST(ProofControl, TheProofAndTheWindowDrawTextAtOnce) {
  worlds::World hop = editor::EditModel::Blank();
  hop.at(5, 5) = editor::kStart;
  hop.at(8, 5) = 11;
  editor::ProofControl control;
  auto running = std::async(std::launch::async, [&] { return editor::ProveWorldOnThread(hop, GameDir(), &control); });
  plat::Picture pic;
  pic.Resize(200, 40, 0);
  const plat::Font& font = plat::Font::Get(plat::FontSpec{"MS Sans Serif", 10, true});
  int drawn = 0;
  while (running.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
    pic.Text(font, 2, 2, "EXIT", plat::RGB(255, 255, 255));
    pic.Text(plat::Font::Get(plat::FontSpec{"Arial", 9, drawn % 2 == 0}), 2, 20, "flight " + std::to_string(drawn),
             plat::RGB(255, 255, 255));
    ++drawn;
  }
  const editor::Proof p = running.get();
  EXPECT_TRUE(p.Proven());
  EXPECT_EQ(p.noviceRuns, editor::kNoviceRuns);
  EXPECT_GT(drawn, 0);
}

TEST(ProofControl, AStartClearsTheFoldersOfProcessesThatAreGone) {
  char tmpl[] = "/tmp/orvanto-stale-test-XXXXXX";
  const std::string parent = mkdtemp(tmpl);
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  const std::string dead = parent + "/orvanto-proof-" + std::to_string(child) + "-abcDEF";
  const std::string alive = parent + "/orvanto-proof-" + std::to_string(::getpid()) + "-abcDEF";
  const std::string other = parent + "/orvanto-proof-abcDEF";  // not of this form: left alone
  for (const std::string& d : {dead, alive, other}) fs::create_directories(d + "/orvanto-pilot-xyz");
  std::ofstream(dead + "/proof.wld") << "WLD";
  EXPECT_EQ(editor::RemoveStaleProofFolders(parent), 1);
  EXPECT_FALSE(fs::exists(dead));
  EXPECT_TRUE(fs::exists(alive));
  EXPECT_TRUE(fs::exists(other));
  fs::remove_all(parent);
}

}  // namespace
