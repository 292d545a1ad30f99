#pragma once
// A front end on fake services, with a fake game screen and story screen that record what
// they are asked, in a temporary game folder. The window is 1024 x 767, so the main menu
// sits at whole pixels and the hero panel half a pixel off.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "frontend/menu_form.h"
#include "platform/files.h"
#include "shell/trans.h"
#include "support/fakes.h"

namespace fe {

// The colours the player sees, written out here so that a changed colour in the menu's code
// fails the tests instead of moving with them.
constexpr plat::Rgb kLitText = plat::RGB(0xFF, 0xFF, 0x00);      // a lit button or row: yellow
constexpr plat::Rgb kLitButtonBack = plat::RGB(0x00, 0x00, 0xC0);
constexpr plat::Rgb kButtonBack = plat::RGB(0x00, 0x00, 0x40);
constexpr plat::Rgb kSlotRowBack = plat::RGB(0x00, 0x00, 0x80);
constexpr plat::Rgb kSeeThrough = plat::RGB(0xFF, 0x00, 0x80);  // the key colour of the pictures

struct BeginCall {
  std::string level;
  int16_t levelNr;
  uint8_t hero;
  int16_t score;
  float time;
  bool operator==(const BeginCall&) const = default;
};

struct FakeGame : GameScreen {
  plat::Screen screen;
  std::vector<BeginCall> begins;
  plat::Screen& View() override { return screen; }
  void Load() override {}
  bool Loaded() const override { return true; }
  void Begin(const std::string& Level, int16_t LevelNr, uint8_t H0P1, int16_t zScore, float TotalT) override {
    begins.push_back({Level, LevelNr, H0P1, zScore, TotalT});
  }
};

struct FakeStory : StoryScreen {
  plat::Screen screen;
  std::vector<int> beginBij;
  plat::Screen& View() override { return screen; }
  void BeginBij(int16_t n) override { beginBij.push_back(n); }
  void LeaveIntro() override {}
  void SetCaptionText(const std::string&) override {}
  void PlaceCaption() override {}
  void RepaintCaption() override {}
  void StartOpening() override {}
};

// The desktop shell's open operation, as a plain function the platform table can hold.
inline std::vector<std::string> openedFiles;
inline int openResult = 42;
inline int RecordOpen(const std::string& path) {
  openedFiles.push_back(path);
  return openResult;
}

class FrontEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/orvanto-frontend-XXXXXX";
    folder = std::string(mkdtemp(tmpl)) + "/";
    openedFiles.clear();
    openResult = 42;
    trans.sys = services.System();
    trans.sys.shellOpen = &RecordOpen;
    trans.appFolder = folder;
    trans.dataFolder = folder;
    trans.form1 = &game;
    trans.intro = &story;
    game.screen.visible = false;
    story.screen.visible = false;
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  // The start-up's part: the captions load the front end; then it is shown and centred.
  MenuForm& Start() {
    menu = std::make_unique<MenuForm>(trans);
    trans.menu = menu.get();
    trans.ApplyMenuCaptions();
    menu->width = 1024;
    menu->height = 767;
    menu->Activate();
    trans.ShowScreen(*menu);
    return *menu;
  }

  void MoveTo(int x, int y) {
    menu->mouseX = x;
    menu->mouseY = y;
    menu->Timer1Tick();
  }
  void Press(int i, int button = 1) { menu->MouseDown(button, 0, 0, &menu->CMD[i]); }

  int Played(const std::string& file, bool async = true) const {
    int n = 0;
    for (auto& [path, a] : services.waves.played) n += path == folder + file && a == async;
    return n;
  }
  plat::Bytes FileBytes(const std::string& name) const {
    return plat::ReadFileBytes(folder + name).value_or(plat::Bytes{});
  }
  bool Exists(const std::string& name) const { return std::filesystem::exists(folder + name); }
  void WriteFile(const std::string& name, const plat::Bytes& bytes) const { ASSERT_TRUE(plat::WriteInPlace(folder + name, bytes)); }

  std::string folder;
  fake::Services services;
  FakeGame game;
  FakeStory story;
  Trans trans;
  std::unique_ptr<MenuForm> menu;
};

}  // namespace fe
