#include "shell/trans.h"

#include <cstdlib>
#include <cmath>
#include <cstdio>

#include "platform/app.h"
#include "platform/files.h"

int32_t Nearest(double v) {
  if (!std::isfinite(v)) return 0;
  double r = std::nearbyint(v);  // the default rounding mode sends halves to even
  if (r > 2147483647.0) return 2147483647;
  if (r < -2147483648.0) return INT32_MIN;
  return int32_t(r);
}

std::string Trans::PickText(const std::string& dutch, const std::string& english) const {
  return language != 0 ? dutch : english;
}

namespace {

// The fewest decimals that read back as the same float (asFloat) or double, correctly rounded;
// a whole number with all its digits. The same text as std::to_chars in fixed form, which the
// web build's C++ library lacks for floating point.
std::string ShortestFixed(double v, bool asFloat) {
  char buf[1200];  // room for the digits of the largest double, or the decimals of the smallest
  if (v == std::trunc(v)) {
    std::snprintf(buf, sizeof buf, "%.0f", v);
    return buf;
  }
  for (int decimals = 1;; ++decimals) {
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    if (asFloat ? double(std::strtof(buf, nullptr)) == v : std::strtod(buf, nullptr) == v) return buf;
  }
}

}  // namespace

std::string Trans::NumberText(double n) {
  // A leading blank takes the place of a plus sign. The number is written in plain decimal,
  // never with an exponent: whole numbers without decimals, others with as few digits as give
  // the value back (a time kept as a 32-bit float with the float's own digits). A damaged
  // value read from a file, NaN or infinite, is no number at all and shows as "?".
  if (!std::isfinite(n)) return " ?";
  const float f = float(n);
  std::string digits = double(f) == n ? ShortestFixed(f, true) : ShortestFixed(n, false);
  if (digits == "-0") digits = "0";
  return (digits[0] == '-' ? "" : " ") + digits;
}

std::string Trans::NumberDigits(double n) { return NumberText(n).substr(1); }

void Trans::ApplyMenuCaptions() {
  if (!menu) return;
  struct Row { int cmd; const char* dutch; const char* english; };
  static const Row rows[] = {
      {0, "-BEGIN SPEL-", "-BEGIN GAME-"}, {1, "-EXIT-", "-EXIT-"},         {2, "-VERHAAL-", "-STORY-"},
      {3, "-LAAD SPEL-", "-LOAD GAME-"},   {4, "-NIEUW SPEL-", "-NEW GAME-"}, {5, "-UITLEG-", "-HOW TO PLAY-"},
      {6, "-TOPSCORES-", "-HIGH SCORES-"}, {7, "-OPTIES-", "-OPTIONS-"},     {9, "-HOOFDMENU-", "-MAIN MENU-"},
      {10, "-HOOFDMENU-", "-MAIN MENU-"},  {12, "-SPEL OPSLAAN-", "-SAVE GAME-"}, {13, "-ANNULEREN-", "-CANCEL-"},
      {14, "-HOOFDMENU-", "-MAIN MENU-"},  {15, "-HOOFDMENU-", "-MAIN MENU-"}, {19, "-HOOFDMENU-", "-MAIN MENU-"},
      {20, "-DOORGAAN-", "-CONTINUE-"},
  };
  for (const Row& r : rows) menu->ApplyCaption(r.cmd, PickText(r.dutch, r.english));
  menu->ApplyLabelCaption("Label1", PickText("KIES JE HELD", "CHOOSE YOUR HERO"));
  menu->ApplyLabelCaption("Label13", PickText("OPTIES", "OPTIONS"));
}

void Trans::SendMci(const std::string& command) {
  if (sys.mci) sys.mci->SendString(command);
}

void Trans::OpenMidi(const std::string& path, const std::string& alias) {
  std::string shortPath = sys.mci ? sys.mci->ShortPath(path) : path;
  SendMci("open " + shortPath + " type sequencer alias " + alias);
}

void Trans::MusicTick() {
  if (musicOn != -1) return;
  musicSecondsLeft = int16_t(musicSecondsLeft - 1);
  if (musicSecondsLeft > 0) return;
  SendMci("stop " + musicAlias);
  int n = 1;
  if (sys.random) {
    sys.random->Reseed();
    n = int(std::floor(3 * sys.random->Next())) + 1;
    if (n > 3) n = 3;
    if (n < 1) n = 1;
  }
  if (n == lastSong) n = n + 1;  // the same song never plays twice in a row
  if (n > 3) n = 1;
  static const int16_t lengths[4] = {0, 119, 200, 285};
  musicSecondsLeft = lengths[n];
  lastSong = int16_t(n);
  musicAlias = "orvmid" + std::to_string(n);
  SendMci("play " + musicAlias);
}

void Trans::TransparentBlit(plat::Picture& destination, const plat::Picture& source, int x, int y,
                            plat::Rgb key) const {
  int w = Nearest(double(blitSource.x2) - blitSource.x1 + 1);
  int h = Nearest(double(blitSource.y2) - blitSource.y1 + 1);
  destination.TransparentBlit(source, x, y, Nearest(blitSource.x1), Nearest(blitSource.y1), w, h, key);
}

namespace {
// The files that hold a player's progress through a set of worlds.
bool IsProgressFile(const std::string& name) {
  return name == "orvanto.sav" || name == "orvanto.hig" || name == "tempfile.tmp";
}
}  // namespace

std::string Trans::WorldFile(int n) const {
  if (worldSet.empty()) return appFolder + "world" + NumberDigits(n) + ".wld";
  return n >= 1 && n <= int(worldSet.size()) ? worldSet[size_t(n - 1)] : std::string();
}

std::string Trans::WritePath(const std::string& name) const {
  if (!progressFolder.empty() && IsProgressFile(name)) return progressFolder + name;
  return dataFolder + name;
}

std::string Trans::ReadPath(const std::string& name) const {
  if (!progressFolder.empty() && IsProgressFile(name)) return progressFolder + name;
  if (dataFolder != appFolder && plat::FileExists(dataFolder + name)) return dataFolder + name;
  return appFolder + name;
}

void Trans::ReadSettings() {
  auto bytes = plat::ReadFileBytes(ReadPath("orvanto2.ini"), 4096);
  if (!bytes) {
    language = 0;
    soundOn = -1;
    musicOn = -1;
    return;
  }
  // A file shorter than its size keeps the defaults for the values it does not hold.
  language = 0;
  musicOn = -1;
  soundOn = -1;
  plat::Reader r(*bytes);
  r.I16(language);
  r.I16(musicOn);
  r.I16(soundOn);
}

bool Trans::WriteSettings() const {
  plat::Writer w;
  w.I16(language);
  w.I16(musicOn);
  w.I16(soundOn);
  return plat::WriteInPlace(WritePath("orvanto2.ini"), w.bytes);
}

int16_t Trans::ReadHeroPick() const {
  auto bytes = plat::ReadFileBytes(ReadPath("orvanto.ini"), 4096);
  int16_t pick = 1;
  if (bytes) {
    plat::Reader r(*bytes);
    r.I16(pick);
  }
  return pick;
}

bool Trans::WriteHeroPick(int16_t heroPick) const {
  plat::Writer w;
  w.I16(heroPick);
  return plat::WriteInPlace(WritePath("orvanto.ini"), w.bytes);
}

void Trans::PlayWave(const std::string& file, bool async) {
  if (sys.waves) sys.waves->Play(appFolder + file, async);
}

void Trans::ShowScreen(plat::Screen& s) {
  if (sys.app)
    sys.app->Show(&s);
  else
    s.visible = true;
}

void Trans::HideScreen(plat::Screen& s) {
  if (sys.app)
    sys.app->Hide(&s);
  else
    s.visible = false;
}

bool Trans::ScreenShown(const plat::Screen& s) const { return sys.app ? sys.app->IsShown(&s) : s.visible; }

void Trans::ShowCursor(bool show) {
  cursorCounter += show ? 1 : -1;
  if (sys.app) sys.app->ShowCursor(show);
}
