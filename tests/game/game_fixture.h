#pragma once
// A game screen on fake services, with tiny world files written into a temp folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "game/form1.h"
#include "platform/files.h"
#include "support/fakes.h"

namespace gametest {

class TempFolder {
 public:
  TempFolder() {
    char tmpl[] = "/tmp/orvanto-game-XXXXXX";
    path = std::string(mkdtemp(tmpl)) + "/";
  }
  ~TempFolder() { std::filesystem::remove_all(path); }
  std::string path;
};

struct FakeStory : StoryScreen {
  plat::Screen screen;
  std::vector<std::string> log;  // captions and chapters in order
  plat::Screen& View() override { return screen; }
  void BeginBij(int16_t n) override { log.push_back("BeginBij " + std::to_string(n)); }
  void LeaveIntro() override {}
  void SetCaptionText(const std::string& t) override { log.push_back("caption " + t); }
  void PlaceCaption() override {}
  void RepaintCaption() override { log.push_back("repaint"); }
  void StartOpening() override {}
};

struct FakeMenu : FrontEndScreen {
  plat::Screen screen;
  std::vector<std::string> log;
  plat::Screen& View() override { return screen; }
  void ApplyCaption(int, const std::string&) override {}
  void ApplyLabelCaption(const std::string&, const std::string&) override {}
  void ShowEndPanel(const std::string& a, const std::string& b, const std::string& c) override {
    log.push_back(a + "|" + b + "|" + c);
  }
  void Uitgespeeld() override { log.push_back("Uitgespeeld"); }
  bool FirstHeroSelected() const override { return true; }
};

// A world: 40 x 40 codes (x, y), the bomb value, the colour and the background name.
struct WorldFile {
  uint8_t map[40][40] = {};
  int16_t state = -126;
  int32_t colour = 0x0000FF;  // red
  std::string background;
  WorldFile() {
    for (int i = 0; i < 40; ++i) map[i][0] = map[i][39] = map[0][i] = map[39][i] = 1;
  }
  plat::Bytes Bytes() const {
    plat::Writer w;
    w.Chars("WLD");
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) w.U8(map[x][y]);
    w.I16(state);
    w.I32(colour);
    w.U8(uint8_t(background.size()));
    w.Chars(background);
    return w.bytes;
  }
  void Write(const std::string& path) const { ASSERT_TRUE(plat::WriteInPlace(path, Bytes())); }
};

// A picture's or a run's check sum as the golden files hold it: 16 hex digits.
inline std::string GoldenText(uint64_t sum) {
  char text[32];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(sum));
  return text;
}

// With ORVANTO_UPDATE_GOLDEN=1, writes `text` as the golden file NAME and returns true (the test
// then skips); otherwise false, and `want` gets what the file holds.
inline bool RewriteGolden(const std::string& name, const std::string& text, std::string& want) {
  const std::string golden = std::string(ORVANTO_GOLDEN_DIR) + "/" + name;
  if (const char* update = std::getenv("ORVANTO_UPDATE_GOLDEN"); update && std::string(update) == "1") {
    std::ofstream(golden) << text << "\n";
    return true;
  }
  std::ifstream(golden) >> want;
  return false;
}

class GameTest : public ::testing::Test {
 protected:
  TempFolder dir;
  fake::Services fakes;
  FakeStory story;
  FakeMenu menu;
  Trans trans;
  std::unique_ptr<Form1> game;

  void SetUp() override {
    trans.appFolder = dir.path;
    trans.dataFolder = dir.path;
    trans.sys = fakes.System();
    trans.intro = &story;
    trans.menu = &menu;
    story.screen.visible = false;
    menu.screen.visible = false;
    game = std::make_unique<Form1>(trans);
    trans.form1 = game.get();
    game->Load();
    story.log.clear();
  }
  std::string Path(const std::string& name) const { return dir.path + name; }
  // Writes the world and starts it with the game screen shown, as the front end does.
  void Start(const WorldFile& w, uint8_t hero = 0, int16_t score = 0) {
    w.Write(Path("world1.wld"));
    game->Begin(Path("world1.wld"), 1, hero, score, 0);
    trans.ShowScreen(*game);
  }
  // Runs paced frames for `seconds` of fake time.
  void RunFor(double seconds) {
    double end = fakes.clock.now + seconds;
    while (fakes.clock.now < end) game->FrameTick();
  }
};

}  // namespace gametest
