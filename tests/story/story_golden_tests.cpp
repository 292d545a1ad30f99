// The story's drawing operations, one frame each on a small screen, against checksums kept
// in golden_drawing.txt. Run with ORVANTO_UPDATE_GOLDEN=1 to write them anew after a change
// that is meant; a frame that differs is saved as /tmp/orvanto-golden-<operation>.bmp.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "story/intro.h"
#include "support/fakes.h"

namespace fs = std::filesystem;

namespace {

using plat::RGB;
const plat::Rgb M = RGB(255, 0, 128);

// A picture whose every pixel tells where it came from, so a shift or a flip shows.
plat::Picture Gradient(int w, int h) {
  plat::Picture p(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p.SetPixel(x, y, RGB(30 + 25 * x, 40 + 30 * y, 90 + 7 * (x + y)));
  return p;
}

// A figure with see-through holes: key colour on the border and the diagonal.
plat::Picture Figure(int w, int h) {
  plat::Picture p = Gradient(w, h);
  for (int x = 0; x < w; ++x) {
    p.SetPixel(x, 0, M);
    p.SetPixel(x, h - 1, M);
  }
  for (int y = 0; y < h; ++y) {
    p.SetPixel(0, y, M);
    p.SetPixel(w - 1, y, M);
  }
  for (int i = 0; i < std::min(w, h); ++i) p.SetPixel(i, i, M);
  return p;
}

uint64_t Checksum(const plat::Picture& p) {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
  mix(uint64_t(p.Width()));
  mix(uint64_t(p.Height()));
  for (int y = 0; y < p.Height(); ++y)
    for (int x = 0; x < p.Width(); ++x) mix(uint64_t(p.GetPixel(x, y)));
  return h;
}

std::map<std::string, std::string> ReadGolden(const std::string& path) {
  std::map<std::string, std::string> out;
  std::ifstream in(path);
  std::string name, sum;
  while (in >> name >> sum) out[name] = sum;
  return out;
}

struct Case {
  const char* name;
  std::function<void(Intro&)> draw;
};

// Odd picture sizes on an even screen put the centred copies on half pixels, where the
// rounding to even decides the place.
const Case kCases[] = {
    {"PaintCentred",
     [](Intro& s) {
       s.LoadScenePicture("gradient.bmp");
       s.PaintCentred();
     }},
    {"PaintOnCaption",
     [](Intro& s) {
       s.Label1.top = 41;
       s.LoadScenePicture("gradient.bmp");
       s.PaintOnCaption();
     }},
    {"PaintScrolled",  // clock x 60 = 60007, 4 past a multiple of the width 9
     [](Intro& s) {
       s.LoadScenePicture("wide.bmp");
       s.PaintScrolled();
     }},
    {"BlitKeyed",
     [](Intro& s) {
       s.LoadScenePicture("figure.bmp");
       s.BlitKeyed(10.5, 3.5, M);
     }},
    {"DrawBand", [](Intro& s) { s.DrawBand(200); }},
    {"PrintFaded",
     [](Intro& s) {
       s.sceneLevel = 55;
       s.PrintFaded("ORV", 3, 20, 12);
     }},
};

struct StoryGolden : ::testing::Test {
  std::string folder;
  fake::Services services;
  Trans trans;
  std::unique_ptr<Intro> intro;

  void SetUp() override {
    char tmpl[] = "/tmp/orvanto-golden-XXXXXX";
    folder = std::string(mkdtemp(tmpl)) + "/";
    trans.sys = services.System();
    trans.appFolder = trans.dataFolder = folder;
    ASSERT_TRUE(Gradient(7, 5).SaveBmp(folder + "gradient.bmp"));
    ASSERT_TRUE(Gradient(9, 6).SaveBmp(folder + "wide.bmp"));
    ASSERT_TRUE(Figure(9, 7).SaveBmp(folder + "figure.bmp"));
    intro = std::make_unique<Intro>(trans);
    intro->canvas.Resize(40, 120, 0);
  }
  void TearDown() override { fs::remove_all(folder); }
};

}  // namespace

TEST_F(StoryGolden, EveryDrawingOperationKeepsItsGeometry) {
  const std::string path = ORVANTO_STORY_GOLDEN;
  const bool update = std::getenv("ORVANTO_UPDATE_GOLDEN") && std::string(std::getenv("ORVANTO_UPDATE_GOLDEN")) == "1";
  std::map<std::string, std::string> golden = ReadGolden(path);
  std::ostringstream fresh;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    services.clock.now = 60007.0 / 60;
    // A dim ground that is not black shows what each operation leaves untouched.
    intro->canvas.Clear(RGB(20, 24, 28));
    c.draw(*intro);
    char sum[17];
    std::snprintf(sum, sizeof sum, "%016llx", static_cast<unsigned long long>(Checksum(intro->canvas)));
    fresh << c.name << " " << sum << "\n";
    if (update) continue;
    ASSERT_TRUE(golden.count(c.name)) << "no checksum in " << path << "; run with ORVANTO_UPDATE_GOLDEN=1";
    if (golden[c.name] != sum) {
      std::string saved = "/tmp/orvanto-golden-" + std::string(c.name) + ".bmp";
      intro->canvas.SaveBmp(saved);
      ADD_FAILURE() << "the frame differs from the kept one; it is in " << saved;
    }
  }
  if (update) {
    std::ofstream out(path);
    out << fresh.str();
    ASSERT_TRUE(out.good()) << path;
  }
}
