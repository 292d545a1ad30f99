// The story's pictures as the story uses them: every file loads, keyed pictures are
// see-through around the figure without a blended fringe, and the sizes fit the scenes.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Picture {
  int w = 0, h = 0;
  std::vector<uint32_t> px;  // 0xRRGGBB
  uint32_t at(int x, int y) const { return px[size_t(y) * w + x]; }
};

bool Load(const std::string& name, Picture& out) {
  SDL_Surface* raw = IMG_Load((std::string(ORVANTO_GAME_DIR) + "/" + name).c_str());
  if (!raw) return false;
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(raw);
  if (!s) return false;
  out.w = s->w;
  out.h = s->h;
  out.px.resize(size_t(s->w) * s->h);
  for (int y = 0; y < s->h; ++y) {
    auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + size_t(y) * s->pitch);
    for (int x = 0; x < s->w; ++x) out.px[size_t(y) * s->w + x] = row[x] & 0xFFFFFFu;
  }
  SDL_FreeSurface(s);
  return true;
}

int Distance(uint32_t a, uint32_t b) {
  int d = 0;
  for (int sh : {16, 8, 0}) d = std::max(d, std::abs(int((a >> sh) & 255) - int((b >> sh) & 255)));
  return d;
}

const char* const kAllPictures[] = {
    "palace.gif", "toothbrush.gif", "hand.gif", "bed.gif", "side.gif", "king.gif", "UFO.gif",
    "magazine.gif", "thoughts.gif", "space.gif", "sit1.gif", "alienback.gif", "sit2.gif",
    "orvanto4.gif", "orvanto2.gif", "orvanto5.gif", "inorvanto.gif", "0thinks.gif", "1thinks.gif",
    "big_mac0.gif", "big_mac1.gif", "feet.gif", "loser.gif", "0in.gif", "1in.gif", "planet.gif",
    "alienside.gif", "brave0.gif", "brave1.gif", "pow.gif", "gun.gif", "shoot1 0.gif", "shoot1 1.gif",
    "shoot2 0.gif", "shoot2 1.gif", "dead.gif", "excited 0.gif", "excited 1.gif", "head.gif",
    "bikini.gif", "hip.gif", "Earth.gif", "end2.dat", "hb.gif"};

TEST(StoryPictures, EveryPictureLoads) {
  for (const char* name : kAllPictures) {
    Picture p;
    ASSERT_TRUE(Load(name, p)) << name << ": " << IMG_GetError();
    EXPECT_GT(p.w, 0) << name;
    EXPECT_GT(p.h, 0) << name;
  }
}

// Key colours of the keyed copies; kOwn means the picture's own top-left pixel.
constexpr uint32_t kOwn = 0xFFFFFFFFu;
struct Keyed { const char* name; uint32_t key; };
const Keyed kKeyed[] = {
    {"hand.gif", 0xFF0080}, {"side.gif", 0xFF0080}, {"king.gif", 0x004080}, {"UFO.gif", 0xFF0080},
    {"magazine.gif", 0x008000}, {"alienback.gif", 0x585858}, {"orvanto4.gif", 0x000000},
    {"orvanto2.gif", 0x000000}, {"orvanto5.gif", 0x000000}, {"feet.gif", 0xFFFFFF},
    {"planet.gif", 0xFFFFFF}, {"alienside.gif", 0xFF0080}, {"dead.gif", 0xFF0080},
    {"Earth.gif", 0xFF0080}, {"end2.dat", 0xFF0080}, {"0thinks.gif", 0xFF0080},
    {"1thinks.gif", 0xFF0080}, {"big_mac0.gif", 0xFF0080}, {"big_mac1.gif", 0xFF0080},
    {"brave0.gif", 0xFF0080}, {"brave1.gif", 0xFF0080}, {"shoot1 0.gif", 0xFF0080},
    {"shoot1 1.gif", 0xFF0080}, {"shoot2 0.gif", 0xFF0080}, {"shoot2 1.gif", 0xFF0080},
    {"excited 1.gif", kOwn}};

TEST(StoryPictures, KeyedPicturesAreSeeThroughAroundTheFigureWithoutFringe) {
  for (const Keyed& k : kKeyed) {
    SCOPED_TRACE(k.name);
    Picture p;
    ASSERT_TRUE(Load(k.name, p));
    const uint32_t key = k.key == kOwn ? p.at(0, 0) : k.key;
    EXPECT_EQ(p.at(0, 0), key);
    EXPECT_EQ(p.at(p.w - 1, 0), key);
    int border = 0, keyed = 0;
    for (int x = 0; x < p.w; ++x)
      for (int y : {0, p.h - 1}) { ++border; keyed += p.at(x, y) == key; }
    for (int y = 0; y < p.h; ++y)
      for (int x : {0, p.w - 1}) { ++border; keyed += p.at(x, y) == key; }
    EXPECT_GT(keyed * 2, border) << "the figure fills most of the border";
    // A pixel next to the key that is almost the key is a blend: it shows as a halo.
    int fringe = 0, figure = 0;
    for (int y = 0; y < p.h; ++y)
      for (int x = 0; x < p.w; ++x) {
        uint32_t c = p.at(x, y);
        if (c == key) continue;
        ++figure;
        bool edge = (x > 0 && p.at(x - 1, y) == key) || (x + 1 < p.w && p.at(x + 1, y) == key) ||
                    (y > 0 && p.at(x, y - 1) == key) || (y + 1 < p.h && p.at(x, y + 1) == key);
        if (edge && Distance(c, key) <= 24) ++fringe;
      }
    EXPECT_GT(figure, p.w * p.h / 20) << "hardly anything is drawn";
    EXPECT_EQ(fringe, 0);
  }
}

TEST(StoryPictures, SizesFitTheScenes) {
  Picture p;
  // The bedroom scenes stand their figures on the bottom of a centred 369 x 272 picture.
  for (const char* name : {"toothbrush.gif", "bed.gif"}) {
    ASSERT_TRUE(Load(name, p)) << name;
    EXPECT_EQ(p.w, 369) << name;
    EXPECT_EQ(p.h, 272) << name;
  }
  // The taxi's approach starts 186 pixels left of the middle; a wider taxi would arrive at once.
  ASSERT_TRUE(Load("orvanto5.gif", p));
  EXPECT_LT(p.w, 186);
  // Figures standing in the cabin from its middle rightwards stay inside it.
  Picture cabin;
  ASSERT_TRUE(Load("inorvanto.gif", cabin));
  struct Stand { const char* name; int left; };  // left edge relative to the middle
  for (Stand s : {Stand{"0thinks.gif", 0}, Stand{"1thinks.gif", 0}, Stand{"big_mac0.gif", -40},
                  Stand{"big_mac1.gif", -40}, Stand{"feet.gif", 0}, Stand{"brave0.gif", 0},
                  Stand{"brave1.gif", 0}, Stand{"excited 1.gif", 0}}) {
    ASSERT_TRUE(Load(s.name, p)) << s.name;
    EXPECT_LE(p.h, cabin.h) << s.name;
    EXPECT_LE(s.left + p.w, cabin.w / 2) << s.name;
  }
}

// Some scenes are painted over the one before without clearing the screen, and some
// figures move over a picture that is repainted every tick: whatever the later picture does
// not cover stays on the screen as a leftover.
TEST(StoryPictures, NothingOfAnEarlierSceneIsLeftOnTheScreen) {
  // Centred pictures painted straight over the previous step's (abduction, cabins).
  struct Over { const char* later; const char* earlier; };
  for (Over o : {Over{"toothbrush.gif", "palace.gif"}, Over{"bed.gif", "toothbrush.gif"},
                 Over{"palace.gif", "bed.gif"}, Over{"0in.gif", "1in.gif"}, Over{"1in.gif", "0in.gif"},
                 Over{"inorvanto.gif", "loser.gif"}, Over{"loser.gif", "inorvanto.gif"}}) {
    Picture later, earlier;
    ASSERT_TRUE(Load(o.later, later) && Load(o.earlier, earlier)) << o.later << " " << o.earlier;
    EXPECT_GE(later.w, earlier.w) << o.later << " over " << o.earlier;
    EXPECT_GE(later.h, earlier.h) << o.later << " over " << o.earlier;
  }
  // The vehicle flying in over the planet has its top 100 below the middle, over a centred
  // space.gif repainted each tick: below that picture's bottom it would leave a trail.
  Picture space, p;
  ASSERT_TRUE(Load("space.gif", space));
  for (const char* name : {"orvanto4.gif", "orvanto2.gif"}) {
    ASSERT_TRUE(Load(name, p)) << name;
    EXPECT_LE(100 + p.h, space.h / 2) << name;
  }
}

// The princess walks off the bedroom picture onto black, 3 pixels a tick (2 or 4 after
// rounding): the strip she uncovers each tick must be black, or she leaves a trail.
TEST(StoryPictures, WalkingPrincessLeavesNoTrail) {
  Picture p;
  ASSERT_TRUE(Load("side.gif", p));
  const uint32_t key = 0xFF0080;
  int lit = 0;
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x) {
      if (p.at(x, y) == key) continue;
      bool uncovered = false;
      for (int k = 1; k <= 4; ++k) uncovered = uncovered || x + k >= p.w || p.at(x + k, y) == key;
      if (uncovered && p.at(x, y) != 0) ++lit;
    }
  EXPECT_EQ(lit, 0);
}

TEST(StoryPictures, StarPictureWrapsWithoutSeam) {
  Picture p;
  ASSERT_TRUE(Load("space.gif", p));
  // Drifting puts the last column next to the first: they must look alike, about as alike
  // as two neighbouring columns inside the picture.
  long seam = 0, inside = 0;
  for (int y = 0; y < p.h; ++y) {
    seam += Distance(p.at(0, y), p.at(p.w - 1, y));
    inside += Distance(p.at(p.w / 2, y), p.at(p.w / 2 + 1, y));
  }
  EXPECT_LE(seam, inside * 2 + p.h * 2);
}

}  // namespace

// The pictures are the same files in both languages, so any lettering in them must read the
// same in Dutch and in English: names, "UFO", a price, symbols and sound shapes, no sentences.
TEST(StoryPictures, LetteringReadsInBothLanguages) {
  const std::set<std::string> kBoth = {"VOVAD", "EXPRESS", "CONTACT", "UFO!", "?", "$0.99", "Zzz", "0%", "\u2665"};
  const std::regex text("<text[^>]*>([^<]*)</text>");
  int seen = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(ORVANTO_STORY_SOURCES)) {
    if (entry.path().extension() != ".svg") continue;
    std::ifstream in(entry.path());
    std::stringstream all;
    all << in.rdbuf();
    const std::string svg = all.str();
    for (std::sregex_iterator m(svg.begin(), svg.end(), text), end; m != end; ++m, ++seen)
      EXPECT_TRUE(kBoth.count((*m)[1].str())) << entry.path().filename().string() << ": \"" << (*m)[1].str() << "\"";
  }
  EXPECT_GT(seen, 0);
}

// The caption's top is 140 below the middle of the screen: a picture painted in the middle
// must be at most 280 high or the caption covers its bottom. Only hip.gif is taller, and it
// stands on the caption line instead.
TEST(StoryPictures, CentredPicturesEndAboveTheCaption) {
  for (const char* name : kAllPictures) {
    if (std::string(name) == "hip.gif") continue;
    Picture p;
    ASSERT_TRUE(Load(name, p)) << name;
    EXPECT_LE(p.h, 280) << name;
  }
}
