#include "platform/system.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "sound/default_tone.h"

#include "display/input_field.h"
#include "platform/files.h"

namespace {

using namespace plat;

// One command and the parts expected from it. When valid is false the other fields are not
// compared, because the test returns first.
struct MciCase {
  std::string command;
  bool valid;
  std::string verb, alias, path;
};

// gtest finds this by argument-dependent lookup and shows the command in its messages instead of
// the raw bytes of the struct.
void PrintTo(const MciCase& c, std::ostream* os) { *os << '"' << c.command << '"'; }

class MciParse : public ::testing::TestWithParam<MciCase> {};

TEST_P(MciParse, TakesTheCommandApart) {
  const auto& c = GetParam();
  auto r = ParseMciCommand(c.command);
  ASSERT_EQ(r.has_value(), c.valid) << c.command;
  if (!r) return;
  EXPECT_EQ(r->verb, c.verb);
  EXPECT_EQ(r->alias, c.alias);
  EXPECT_EQ(r->path, c.path);
}

// A path is not quoted as a rule, so it may hold spaces and even the word "type"; only the closing
// "type sequencer alias" ends it. Keywords match in any case and verb and alias come back in lower
// case, while the path keeps its case and loses any surrounding quotes.
INSTANTIATE_TEST_SUITE_P(
    Commands, MciParse,
    ::testing::Values(
        MciCase{"open /games/orvanto/tarquel-jaywalkin.mid type sequencer alias orvmid1", true, "open", "orvmid1",
                "/games/orvanto/tarquel-jaywalkin.mid"},
        MciCase{"open /home/a b/My Games/Orvanto 2/tarquel-the_great_river_race.mid type sequencer alias orvmid3", true,
                "open", "orvmid3", "/home/a b/My Games/Orvanto 2/tarquel-the_great_river_race.mid"},
        MciCase{"OPEN /x/song type.mid TYPE Sequencer ALIAS OrvMid0", true, "open", "orvmid0", "/x/song type.mid"},
        MciCase{"open /music/the type of song/a.mid type sequencer alias x", true, "open", "x",
                "/music/the type of song/a.mid"},
        MciCase{"open \"/quoted path/a.mid\" type sequencer alias q", true, "open", "q", "/quoted path/a.mid"},
        MciCase{"play orvmid0", true, "play", "orvmid0", ""},
        MciCase{"Play ORVMID2 from 0", true, "play", "orvmid2", ""},
        MciCase{"stop orvmid1", true, "stop", "orvmid1", ""}, MciCase{"close orvmid3", true, "close", "orvmid3", ""},
        MciCase{"stop ", false, "", "", ""},  // an empty alias: musicAlias before any song
        MciCase{"", false, "", "", ""}, MciCase{"play", false, "", "", ""},
        MciCase{"open  type sequencer alias a", false, "", "", ""},
        MciCase{"open /a.mid type sequencer", false, "", "", ""}, MciCase{"open /a.mid alias a", false, "", "", ""},
        MciCase{"seek orvmid0 to start", false, "", "", ""}));

TEST(MciParseFuzz, OddStringsNeverBreakIt) {
  const std::string words[] = {"open",  "OPEN", "play",      "stop", "close", " ", "type",
                               "alias", "\"",   "sequencer", "a b",  "",      "\t"};
  // The fixed seed gives the same 2000 commands on every run, so a failure can be repeated.
  // Unsigned arithmetic wraps by definition, which the generator relies on.
  uint32_t seed = 1;
  for (int round = 0; round < 2000; ++round) {
    std::string cmd;
    for (int i = 0; i < 8; ++i) {
      seed = seed * 1664525u + 1013904223u;
      // The word is picked from the upper bits, because the low bits of such a generator repeat
      // after very few steps.
      cmd += words[(seed >> 16) % std::size(words)];
      // Multiplier and increment are both odd, so the lowest bit flips at each step: from seed 1
      // the first word gets no space, the second does, and so on in turn.
      if (seed & 1) cmd += ' ';
    }
    auto r = ParseMciCommand(cmd);
    if (!r) continue;
    // Random text has no known right answer, so only the promises of an accepted command are
    // checked: an alias is present, and an "open" also has a path.
    EXPECT_FALSE(r->alias.empty()) << cmd;
    EXPECT_TRUE(r->verb != "open" || !r->path.empty()) << cmd;
  }
}

TEST(SilentAudio, EverythingIsQuietAndNothingFails) {
  Audio a = MakeAudio(true);
  ASSERT_TRUE(a.waves && a.effects && a.mci);
  a.effects->SetWindow(0);
  // Silent audio reports no device and hands out handle 0, and the calls below must accept that
  // handle. Those without an expectation pass simply by returning.
  EXPECT_EQ(a.effects->Init(), 0);
  EXPECT_EQ(a.effects->Load("/nonexistent/bomb.wav"), 0);
  int32_t h = 0, v = 0;
  EXPECT_EQ(a.effects->Duplicate(h), 0);
  a.effects->SetVolume(h, v);
  a.effects->Play(h, 0);
  a.waves->Play("/nonexistent/click.wav", false);
  a.mci->SendString("open /nonexistent/a b.mid type sequencer alias orvmid1");
  a.mci->SendString("play orvmid1");
  a.mci->SendString("close orvmid1");
  EXPECT_EQ(a.mci->ShortPath("/a b/c d.mid"), "/a b/c d.mid");
}

// With the dummy driver the device opens and the handles behave; nothing is heard.
TEST(DummyAudio, HandlesDuplicatesAndMissingFiles) {
  std::string wav = ::testing::TempDir() + "/" + std::to_string(getpid()) + "_peep.wav";
  {
    // A 10 ms, 8-bit mono wave.
    std::ofstream f(wav, std::ios::binary);
    // The bytes are written lowest first, as RIFF wants them, whatever the byte order of the
    // machine.
    auto u32 = [&](uint32_t v) {
      for (int i = 0; i < 4; ++i) f.put(char(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
      f.put(char(v));
      f.put(char(v >> 8));
    };
    f << "RIFF";
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data chunk's header make 36, then come the 80 samples.
    u32(36 + 80);
    f << "WAVEfmt ";
    u32(16);
    // Format 1 is plain PCM, followed by one channel, 8000 samples and 8000 bytes a second, 1 byte
    // per sample frame and 8 bits per sample. 80 samples at 8000 a second last 10 ms.
    u16(1);
    u16(1);
    u32(8000);
    u32(8000);
    u16(1);
    u16(8);
    f << "data";
    u32(80);
    // 8-bit wave samples are unsigned with silence at 128, so 200 and 56 swing 72 to either side.
    for (int i = 0; i < 80; ++i) f.put(char(i % 2 ? 200 : 56));
  }
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  Audio a = MakeAudio(false);
  // SDL always has its dummy driver: a device that does not open is a fault, never a skip.
  ASSERT_EQ(a.effects->Init(), 1) << "the dummy audio device did not open";
  // The stream was closed at the end of the block above, so the whole wave is on disk by now.
  int32_t h = a.effects->Load(wav);
  EXPECT_GT(h, 0);
  int32_t d = a.effects->Duplicate(h);
  EXPECT_GT(d, 0);
  EXPECT_NE(d, h);
  EXPECT_EQ(a.effects->Load(wav + ".missing"), 0);
  int32_t vol = 40;
  a.effects->SetVolume(d, vol);
  for (int i = 0; i < 40; ++i) a.effects->Play(i % 2 ? h : d, 0);  // more than there are channels
  a.waves->Play(wav, false);                                       // synchronous: returns when done
  a.waves->Play(wav + ".missing", true);
  a.mci->SendString("open " + wav + ".missing type sequencer alias orvmid0");
  a.mci->SendString("play orvmid0");
  std::remove(wav.c_str());
}

// A front-end wave that cannot be played sounds the default tone, as the desktop's own sound
// stands in for a missing file; the tone is short and starts and ends without a click.
TEST(DefaultTone, IsShortAudibleAndEndsQuietly) {
  const std::vector<int16_t> s = plat::DefaultToneSamples();
  ASSERT_FALSE(s.empty());
  // The tone has one channel, so samples divided by the rate gives seconds.
  const double seconds = double(s.size()) / plat::kDefaultToneRate;
  EXPECT_GE(seconds, 0.05);
  EXPECT_LE(seconds, 0.3);
  int peak = 0;
  for (int16_t v : s) peak = std::max(peak, std::abs(int(v)));
  EXPECT_GT(peak, 3000);    // heard
  EXPECT_LT(peak, 20000);   // not a blare
  EXPECT_LT(std::abs(int(s.front())), 200);
  EXPECT_LT(std::abs(int(s.back())), 200);

  const std::vector<uint8_t> wave = plat::DefaultToneWave();
  SDL_AudioSpec spec;
  Uint8* buf = nullptr;
  Uint32 len = 0;
  // The 1 makes SDL close the memory reader itself. That reader does not copy its data, so wave
  // must outlive this call, while buf belongs to the test until SDL_FreeWAV.
  ASSERT_NE(SDL_LoadWAV_RW(SDL_RWFromConstMem(wave.data(), int(wave.size())), 1, &spec, &buf, &len), nullptr)
      << SDL_GetError();
  EXPECT_EQ(spec.freq, plat::kDefaultToneRate);
  EXPECT_EQ(spec.channels, 1);
  // Two bytes for each sample: the wave holds the whole tone as 16-bit data.
  EXPECT_EQ(len, s.size() * 2);
  SDL_FreeWAV(buf);
}

TEST(DummyAudio, AWaveThatCannotBePlayedSoundsTheDefaultTone) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  Audio a = MakeAudio(false);
  ASSERT_EQ(a.effects->Init(), 1) << "the dummy audio device opens";
  const std::string missing = ::testing::TempDir() + "/no_such_click.wav";
  a.waves->Play(missing, true);
  // The asynchronous call has returned while the tone is still sounding, so the channel is busy.
  EXPECT_EQ(Mix_Playing(0), 1);  // the front end's channel sounds the tone
  const std::string garbage = ::testing::TempDir() + "/" + std::to_string(getpid()) + "_not_a_wave.wav";
  // The temporary stream closes at the end of the statement, so the text is on disk before Play
  // opens the file.
  std::ofstream(garbage) << "not a wave";
  a.waves->Play(garbage, false);  // synchronous: returns once the tone has ended
  EXPECT_EQ(Mix_Playing(0), 0);
  std::remove(garbage.c_str());
}

// Without the mixer's library the game plays silent, which one line says.
TEST(DummyAudio, AMissingMixerLeavesTheGameSilent) {
  // The threadsafe style starts the test program afresh for the child, so a mixer loaded by an
  // earlier test cannot hide the missing one.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("ORVANTO_SDL_MIXER", "libSDL2_mixer-missing.so.0", 1);
        Audio a = MakeAudio(false);
        int32_t handle = a.effects->Load(::testing::TempDir() + "/no_such_click.wav");
        a.effects->Play(handle, 0);
        a.waves->Play("no_such_click.wav", false);
        a.mci->SendString("play orvmid1");
        std::exit(a.effects->Init() == 0 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "orvanto: no sound: libSDL2_mixer-missing.so.0");
}

TEST(ClockTest, SecondsSinceMidnightAndSleep) {
  auto clock = MakeSystemClock();
  double a = clock->Now();
  EXPECT_GE(a, 0.0);
  EXPECT_LT(a, 86400.0);
  clock->Sleep(0.02);
  double b = clock->Now();
  if (b > a) {
    // Slightly under the 0.02 asked for, to leave room for the clock's rounding.
    EXPECT_GE(b - a, 0.019);  // unless midnight passed
  }
  clock->Sleep(-1);  // harmless
}

TEST(RandomTest, SeededSequencesRepeatAndStayInRange) {
  auto clock = MakeSystemClock();
  auto r = MakeRandom(*clock);
  r->Seed(42);
  std::vector<double> first;
  for (int i = 0; i < 1000; ++i) {
    double v = r->Next();
    ASSERT_GE(v, 0.0);
    ASSERT_LT(v, 1.0);
    first.push_back(v);
  }
  r->Seed(42);
  // Exact equality is meant: the same seed must give the very same doubles, not merely close ones.
  for (double v : first) ASSERT_EQ(r->Next(), v);
  double sum = 0;
  for (double v : first) sum += v;
  // The mean of 1000 even draws strays from 0.5 by about 0.009 as a rule, so 0.05 is a wide
  // margin.
  EXPECT_NEAR(sum / 1000, 0.5, 0.05);
  r->Reseed();
  EXPECT_NE(r->Next(), first[0]);
}

TEST(FolderTest, ProgramFolderEndsInASlash) {
  std::string f = ProgramFolder();
  ASSERT_FALSE(f.empty());
  EXPECT_EQ(f.back(), '/');
  EXPECT_FALSE(FileExists(f));  // a folder is not a file
  EXPECT_FALSE(FileExists(""));
  EXPECT_FALSE(FileExists(f + "no-such-file.ini"));
}

// A stand-in browser that copies the document it is given to a known place and notes its path;
// the cache folder is the fixture's own.
struct ShellFixture : ::testing::Test {
  std::string dir, help, script, copy, given, cache;
  std::string savedBrowser, savedCache;
  bool hadBrowser = false, hadCache = false;
  void SetUp() override {
    dir = ::testing::TempDir() + "/shell_" + std::to_string(getpid());
    mkdir(dir.c_str(), 0700);
    help = dir + "/orvanto.hlp";
    // The space in the name checks that BROWSER is not split into words.
    script = dir + "/fake browser.sh";
    copy = dir + "/opened.html";
    given = dir + "/opened.path";
    cache = dir + "/cache";
    std::ofstream(help) << "<html><body>How to play</body></html>";
    // The script copies the document before it notes the path, so once the path file exists the
    // copying is over.
    std::ofstream(script) << "#!/bin/sh\ncase \"$1\" in *.html) cp \"$1\" '" << copy << "'; printf %s \"$1\" >'" << given
                          << "' ;; esac\n";
    chmod(script.c_str(), 0755);
    // Whether a variable was set is kept apart from its value, because TearDown must tell an unset
    // one from an empty one.
    if (const char* b = std::getenv("BROWSER")) hadBrowser = true, savedBrowser = b;
    if (const char* c = std::getenv("XDG_CACHE_HOME")) hadCache = true, savedCache = c;
    setenv("XDG_CACHE_HOME", cache.c_str(), 1);
  }
  // gtest runs this even after a failed ASSERT, so the changed variables do not leak into later
  // tests.
  void TearDown() override {
    if (hadBrowser)
      setenv("BROWSER", savedBrowser.c_str(), 1);
    else
      unsetenv("BROWSER");
    if (hadCache)
      setenv("XDG_CACHE_HOME", savedCache.c_str(), 1);
    else
      unsetenv("XDG_CACHE_HOME");
    std::filesystem::remove_all(dir);
  }
  // The browser is a process of its own and may finish after ShellOpen returns. This polls up to
  // 200 times at 10 ms, about 2 seconds, and the last look decides.
  bool WaitForCopy() {
    for (int i = 0; i < 200 && !FileExists(given); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return FileExists(given);
  }
  std::string Read(const std::string& path) {
    auto bytes = ReadFileBytes(path);
    return bytes ? std::string(bytes->begin(), bytes->end()) : "(none)";
  }
};

TEST_F(ShellFixture, OpensTheDocumentAsHtmlInTheBrowser) {
  setenv("BROWSER", script.c_str(), 1);
  // Results above 32 mean success, the convention of the Windows ShellExecute call.
  EXPECT_GT(ShellOpen(help), 32);
  ASSERT_TRUE(WaitForCopy());
  EXPECT_EQ(Read(copy), "<html><body>How to play</body></html>");
  // The one copy of the user's cache folder, replaced by the next document opened.
  const std::string one = cache + "/orvanto/help.html";
  EXPECT_EQ(Read(given), one);
  // Without this the second wait would be satisfied at once by the first document's path file.
  std::remove(given.c_str());
  std::ofstream(dir + "/norvanto.hlp") << "<html><body>Hoe te spelen</body></html>";
  EXPECT_GT(ShellOpen(dir + "/norvanto.hlp"), 32);
  ASSERT_TRUE(WaitForCopy());
  EXPECT_EQ(Read(given), one);
  EXPECT_EQ(Read(one), "<html><body>Hoe te spelen</body></html>");
  using Entries = std::filesystem::directory_iterator;
  // Exactly one entry: neither a second copy nor a leftover temporary file may remain.
  EXPECT_EQ(std::distance(Entries(cache + "/orvanto"), Entries()), 1);
}

TEST_F(ShellFixture, MissingFileOrBrowserIsAFailure) {
  setenv("BROWSER", script.c_str(), 1);
  // Here the browser works and the document is missing; the next check turns that round.
  EXPECT_LE(ShellOpen(dir + "/norvanto.hlp"), 32);
  setenv("BROWSER", (dir + "/no-such-browser").c_str(), 1);
  EXPECT_LE(ShellOpen(help), 32);
  // A launcher that finds no program for the document says so with its exit status.
  std::string failing = dir + "/failing.sh";
  std::ofstream(failing) << "#!/bin/sh\nexit 3\n";
  chmod(failing.c_str(), 0755);
  setenv("BROWSER", failing.c_str(), 1);
  EXPECT_LE(ShellOpen(help), 32);
  std::remove(failing.c_str());
  // No cache folder to hold the copy (a file stands where it would be made).
  setenv("BROWSER", script.c_str(), 1);
  std::ofstream(dir + "/not-a-folder") << "x";
  setenv("XDG_CACHE_HOME", (dir + "/not-a-folder").c_str(), 1);
  EXPECT_LE(ShellOpen(help), 32);
  setenv("XDG_CACHE_HOME", cache.c_str(), 1);
  // A file name with shell syntax is only ever a file name.
  std::string odd = dir + "/x; touch pwned.hlp";
  std::ofstream(odd) << "x";
  setenv("BROWSER", script.c_str(), 1);
  EXPECT_GT(ShellOpen(odd), 32);
  ASSERT_TRUE(WaitForCopy());
  EXPECT_FALSE(FileExists(dir + "/pwned.hlp"));
  std::remove(odd.c_str());
}

// The proposed text starts out selected, so the first character typed replaces all of it and later
// ones are appended.
TEST(InputFieldTest, ProposedTextIsSelectedAndReplacedByTyping) {
  InputField f("Mr Zarvell");
  EXPECT_TRUE(f.Selected());
  f.Char('A');
  f.Char('n');
  f.Char(0xE9);  // é in Windows-1252
  EXPECT_EQ(f.Text(), "An\xC3\xA9");
  // Backspace takes off a whole character, here both UTF-8 bytes of the é.
  f.Key(8);
  EXPECT_EQ(f.Text(), "An");
  EXPECT_EQ(f.Key(13), InputField::Result::Accepted);

  InputField g("Quillon");
  g.Key(8);  // Backspace on the selection clears it
  EXPECT_EQ(g.Text(), "");
  g.Key(8);
  EXPECT_EQ(g.Text(), "");
  g.Char(7);  // control codes are not text
  EXPECT_EQ(g.Text(), "");
  EXPECT_EQ(g.Key(27), InputField::Result::Cancelled);

  InputField h("Quillon");
  h.Key(39);  // Right: keep the text, type after it
  h.Char('!');
  EXPECT_EQ(h.Text(), "Quillon!");
  // Far more than fits: further characters are dropped at the limit. The text is plain ASCII, so
  // its size in bytes equals its number of characters.
  for (int i = 0; i < 200; ++i) h.Char('x');
  EXPECT_EQ(h.Text().size(), InputField::kMaxChars);
}

}  // namespace
