// The made pictures as the game loads them: through SDL2_image, by content.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

const std::string kGame = GAME_FOLDER;
constexpr uint32_t kKey = 0xFF0080;

// A failed load leaves w at 0, which is what ok() tests. px holds w * h values row by row, and
// at() does no bounds check, so callers test ok() and keep x and y inside the picture.
struct Picture {
  int w = 0, h = 0;
  std::vector<uint32_t> px;  // 0xRRGGBB
  uint32_t at(int x, int y) const { return px[size_t(y) * w + x]; }
  bool ok() const { return w > 0; }
};

// Gives an empty Picture when reading or converting fails and leaves the reporting to the caller.
// The pixels are copied into px, so each surface made here is also freed here.
Picture Load(const std::string& name) {
  Picture p;
  SDL_Surface* raw = IMG_Load((kGame + "/" + name).c_str());
  if (!raw) return p;
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(raw);
  if (!s) return p;
  p.w = s->w;
  p.h = s->h;
  for (int y = 0; y < s->h; ++y) {
    // pitch is the row length in bytes and may be larger than w * 4, so the row start is worked
    // out on a byte pointer before the cast to pixels.
    auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + size_t(y) * s->pitch);
    for (int x = 0; x < s->w; ++x) p.px.push_back(row[x] & 0xFFFFFF);
  }
  SDL_FreeSurface(s);
  return p;
}

// Binary mode keeps the bytes unchanged, which the mask offsets depend on. A file that cannot be
// opened gives an empty string, so callers check the size or emptiness first.
std::string ReadAll(const std::string& name) {
  std::ifstream in(kGame + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The largest difference in one channel, not a sum: 0xFF0080 against 0xF01080 differs by 15, 16
// and 0, which gives 16.
int Distance(uint32_t a, uint32_t b) {
  int d = 0;
  for (int sh : {16, 8, 0}) d = std::max(d, std::abs(int((a >> sh) & 255) - int((b >> sh) & 255)));
  return d;
}

// The weights add up to 1000, so the result stays in 0 to 255, rounded down: 0xFF0080 gives (76245
// + 0 + 14592) / 1000 = 90.
int Luma(uint32_t c) { return (299 * int((c >> 16) & 255) + 587 * int((c >> 8) & 255) + 114 * int(c & 255)) / 1000; }

std::vector<int> Frames() {
  std::vector<int> f;
  // The odd numbers below 36 give 18 frames and 37 to 72 give 36, so 54 in all. The order must
  // stay ascending, because the mask test walks the mask file in step with it.
  for (int n = 1; n <= 72; ++n)
    if (n % 2 == 1 || n > 36) f.push_back(n);
  return f;
}

std::string Frame(int set, int n) { return "SH" + std::to_string(set) + " " + std::to_string(n) + ".bmp"; }

TEST(ArtFiles, EveryPictureLoadsAtItsSize) {
  struct Want { std::string name; int w, h; bool exact; };
  std::vector<Want> wants = {
      {"tile1.gif", 45, 45, true},    {"tile4.gif", 45, 45, true},   {"tile6.gif", 45, 45, true},
      {"tile8.gif", 45, 45, true},    {"tile9.gif", 45, 45, true},   {"tile14.gif", 45, 45, true},
      {"tile17.gif", 45, 45, true},   {"door.gif", 45, 45, true},    {"frozen.gif", 56, 56, true},
      {"shield.gif", 56, 56, true},   {"bomb.gif", 43, 45, false},   {"health.jpg", 47, 410, true},
      {"pointer.gif", 32, 32, true},  {"logo.jpg", 462, 557, true},  {"tab1.gif", 195, 31, true},
      {"tab2.gif", 195, 31, true},    {"Zarvell.gif", 224, 268, false}, {"Quillon.gif", 224, 268, false},
      {"orvanto1.gif", 78, 26, false}, {"orvanto3.gif", 78, 26, false}};
  for (int k = 1; k <= 7; ++k) wants.push_back({"explo " + std::to_string(k) + ".gif", 100, 100, false});
  for (int n : Frames())
    for (int set : {1, 2}) wants.push_back({Frame(set, n), 100, 100, false});
  for (const auto& w : wants) {
    Picture p = Load(w.name);
    ASSERT_TRUE(p.ok()) << w.name << ": " << IMG_GetError();
    if (w.exact) {
      EXPECT_EQ(p.w, w.w) << w.name;
      EXPECT_EQ(p.h, w.h) << w.name;
    } else {
      EXPECT_LE(p.w, w.w) << w.name;
      EXPECT_LE(p.h, w.h) << w.name;
    }
  }
}

// A see-through colour must be exact: a colour close to it would show as a fringe.
TEST(ArtFiles, SeeThroughColoursAreExactWithoutFringe) {
  struct Keyed { std::string name; uint32_t key; };
  std::vector<Keyed> keyed = {{"tile4.gif", kKey},  {"tile8.gif", kKey},   {"tile9.gif", kKey},
                              {"tile14.gif", kKey}, {"tile17.gif", kKey},  {"door.gif", kKey},
                              {"frozen.gif", kKey}, {"shield.gif", kKey},  {"bomb.gif", kKey},
                              {"pointer.gif", kKey}, {"tile1.gif", 0},     {"orvanto1.gif", 0},
                              {"orvanto3.gif", 0}};
  for (int k = 1; k <= 7; ++k) {
    std::string name = "explo " + std::to_string(k) + ".gif";
    keyed.push_back({name, Load(name).at(0, 0)});  // a blast frame's own background is its corner
  }
  for (const auto& k : keyed) {
    Picture p = Load(k.name);
    ASSERT_TRUE(p.ok()) << k.name;
    EXPECT_EQ(p.at(0, 0), k.key) << k.name << " corner is not see-through";
    int seen = 0, near = 0;
    for (uint32_t c : p.px) {
      seen += c == k.key;
      // Counts pixels 1 to 24 away in their worst channel: against kKey, 0xF01080 is 16 away and
      // counts, 0xE00080 is 31 away and does not.
      near += c != k.key && Distance(c, k.key) <= 24;
    }
    EXPECT_GT(seen, 0) << k.name;
    // Multiplying comes before the integer division: a 45 by 45 tile has 2025 pixels and a limit
    // of 1964, so at least 62 pixels must differ from the key.
    EXPECT_LT(seen, p.w * p.h * 97 / 100) << k.name << " is nearly empty";
    EXPECT_EQ(near, 0) << k.name << " has pixels close to its see-through colour";
  }
}

TEST(ArtFiles, BombTileIsOpaque) {
  Picture p = Load("tile6.gif");
  ASSERT_TRUE(p.ok());
  for (uint32_t c : p.px) ASSERT_NE(c, kKey);
}

// Every black pixel of a frame must reach the border through black: black inside the
// outline would be a hole in the vehicle.
TEST(VehicleFrames, NoBlackInsideTheVehicle) {
  for (int n : Frames())
    for (int set : {1, 2}) {
      Picture p = Load(Frame(set, n));
      ASSERT_TRUE(p.ok()) << Frame(set, n);
      std::vector<uint8_t> reached(p.px.size(), 0);
      std::vector<int> todo;
      auto push = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= p.w || y >= p.h) return;
        size_t i = size_t(y) * p.w + x;
        if (reached[i] || p.px[i] != 0) return;
        reached[i] = 1;
        todo.push_back(int(i));
      };
      for (int x = 0; x < p.w; ++x) { push(x, 0); push(x, p.h - 1); }
      for (int y = 0; y < p.h; ++y) { push(0, y); push(p.w - 1, y); }
      while (!todo.empty()) {
        int i = todo.back();
        todo.pop_back();
        // Undoes y * w + x: with w = 100, index 2650 is x 50, y 26.
        int x = i % p.w, y = i / p.w;
        // Only the four straight neighbours are followed, so black joined to the outside by a
        // diagonal step alone counts as a hole.
        push(x + 1, y); push(x - 1, y); push(x, y + 1); push(x, y - 1);
      }
      int holes = 0;
      for (size_t i = 0; i < p.px.size(); ++i) holes += p.px[i] == 0 && !reached[i];
      EXPECT_EQ(holes, 0) << Frame(set, n);
    }
}

// The game centres both pictures on the view, so the flame frame must be the plain frame
// plus the flame: every vehicle pixel is in the same place in both.
TEST(VehicleFrames, FlameFrameAddsOnlyTheFlame) {
  for (int n : Frames()) {
    Picture plain = Load(Frame(1, n)), thrust = Load(Frame(2, n));
    ASSERT_TRUE(plain.ok() && thrust.ok()) << n;
    ASSERT_EQ(plain.w, thrust.w);
    ASSERT_EQ(plain.h, thrust.h);
    int extra = 0, missing = 0;
    for (size_t i = 0; i < plain.px.size(); ++i) {
      // A vehicle pixel that is present in another colour counts as missing too.
      missing += plain.px[i] != 0 && thrust.px[i] != plain.px[i];
      extra += plain.px[i] == 0 && thrust.px[i] != 0;
    }
    EXPECT_EQ(missing, 0) << n;
    EXPECT_GT(extra, 40) << n << " shows no flame";
  }
}

// Frame 36*hero + k points (k mod 36) * 10 degrees counter-clockwise from +x.
TEST(VehicleFrames, FramesPointTheirWay) {
  struct Probe { int frame; int x, y; bool vehicle; };
  // Screen y grows downwards, so frame 9, at 90 degrees, shows vehicle at y 26 and none at y 80.
  // Frame 45 is 36 + 9 and points the same way; frame 72 is 36 + 36, which wraps to 0 degrees.
  const Probe probes[] = {
      {9, 50, 26, true},   {9, 50, 80, false},  {27, 50, 74, true},  {27, 50, 20, false},
      {19, 27, 52, true},  {19, 76, 50, false}, {45, 50, 28, true},  {72, 73, 50, true},
      {72, 27, 50, true},  {72, 50, 18, false}, {63, 50, 72, true},  {54, 27, 50, true},
      {54, 77, 50, false}, {1, 74, 46, true}};
  for (const auto& p : probes) {
    Picture f = Load(Frame(1, p.frame));
    ASSERT_TRUE(f.ok());
    EXPECT_EQ(f.at(p.x, p.y) != 0, p.vehicle) << "frame " << p.frame << " at " << p.x << "," << p.y;
  }
}

TEST(CollisionMasks, AgreeWithThePlainFrames) {
  const std::string mask = ReadAll("zwart.ini");
  // 54 frames of 99 columns by 100 rows, one byte each, make 534600.
  ASSERT_EQ(mask.size(), 534600u);
  // Runs on through the whole file without a reset per frame, so the nesting of frame, column and
  // row is itself the layout being checked.
  size_t at = 0;
  for (int n : Frames()) {
    Picture f = Load(Frame(1, n));
    ASSERT_TRUE(f.ok());
    int set = 0;
    for (int x = 1; x <= 99; ++x)
      for (int y = 0; y <= 99; ++y, ++at) {
        // A frame may be smaller than 100 by 100. The size tests come first so that at() is not
        // called outside the picture, and the mask must be zero there.
        bool opaque = x < f.w && y < f.h && f.at(x, y) != 0;
        ASSERT_EQ(mask[at] != 0, opaque) << "frame " << n << " pixel " << x << "," << y;
        set += opaque;
      }
    EXPECT_GT(set, 300) << "frame " << n;
    // The mask starts at column 1, so a vehicle pixel in column 0 would have no mask byte.
    for (int y = 0; y < f.h; ++y) EXPECT_EQ(f.at(0, y), 0u) << "frame " << n << " column 0";
  }
}

TEST(CollisionMasks, LayoutByFrameColumnRow) {
  const std::string mask = ReadAll("zwart.ini");
  ASSERT_EQ(mask.size(), 534600u);
  // (frame ordinal among the 54, x, y): frame 9 is the 5th; frame 37 the 19th; frame 72 the 54th.
  struct Cell { int ordinal, x, y; bool set; };
  const Cell cells[] = {{4, 50, 26, true}, {4, 50, 80, false}, {53, 73, 50, true}, {53, 50, 18, false},
                        {18, 1, 0, false}, {53, 99, 99, false}};
  // Cell {4, 50, 26} lies at 39600 + 4900 + 26 = 44526, and {53, 99, 99} at 534599, the last byte
  // of the file.
  for (const auto& c : cells)
    EXPECT_EQ(mask[size_t(c.ordinal) * 9900 + size_t(c.x - 1) * 100 + size_t(c.y)] != 0, c.set)
        << c.ordinal << " " << c.x << "," << c.y;
}

TEST(Logo, EyeWhitesUnderEveryPupilPosition) {
  Picture logo = Load("logo.jpg");
  ASSERT_TRUE(logo.ok());
  const int eyes[6][2] = {{218, 70}, {244, 70}, {327, 144}, {346, 144}, {105, 155}, {140, 155}};
  for (const auto& e : eyes)
    for (int dx = -5; dx <= 5; ++dx)
      for (int dy = -2; dy <= 2; ++dy)
        EXPECT_GT(Luma(logo.at(e[0] + dx, e[1] + dy)), 200) << "eye " << e[0] << "," << e[1] << " offset " << dx << "," << dy;
}

TEST(Logo, ButtonAreaStaysDarkAndCalm) {
  Picture logo = Load("logo.jpg");
  ASSERT_TRUE(logo.ok());
  // An ASSERT ends the test at the first bright pixel; an EXPECT could report up to 181 * 261 of
  // them.
  for (int y = 290; y <= 550; ++y)
    for (int x = 140; x <= 320; ++x) ASSERT_LT(Luma(logo.at(x, y)), 70) << x << "," << y;
}

TEST(Help, PagesAreSelfContained) {
  struct Page { std::string name, mustSay; };
  for (const Page& p : {Page{"orvanto.hlp", "Mr Zarvell"}, Page{"norvanto.hlp", "Spatie"}}) {
    const std::string html = ReadAll(p.name);
    ASSERT_FALSE(html.empty()) << p.name;
    EXPECT_EQ(html.rfind("<!DOCTYPE html>", 0), 0u) << p.name;
    EXPECT_NE(html.find(p.mustSay), std::string::npos) << p.name;
    EXPECT_EQ(html.find("{{"), std::string::npos) << p.name << " has a picture left out";
    // The search text is five characters long, so at + 5 is where the address begins. Searching
    // again from at + 1 moves on to the next picture.
    for (size_t at = html.find("src=\""); at != std::string::npos; at = html.find("src=\"", at + 1))
      EXPECT_EQ(html.compare(at + 5, 5, "data:"), 0) << p.name << " refers to another file";
  }
}

}  // namespace
