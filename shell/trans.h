#pragma once
// TRANS: the state all three screens share, the hand-over record, and the shared routines.
#include <cstdint>
#include <string>

#include "platform/picture.h"
#include "platform/system.h"
#include "shell/screens.h"

// The see-through colour of tile, icon and overlay pictures and of most story pictures.
constexpr plat::Rgb keyColour = plat::RGB(255, 0, 128);

struct BlitRect {
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

class Trans {
 public:
  // Shared variables.
  std::string appFolder;  // the program's folder, ending in exactly one "/"
  std::string dataFolder; // where the game's own files are written (appFolder when writable)
  int16_t language = 0;   // 0 English, any other value Dutch
  int16_t musicOn = -1;   // on only when exactly -1
  int16_t soundOn = -1;   // effects play when not 0
  int16_t musicSecondsLeft = 0;
  int16_t lastSong = 0;
  std::string musicAlias;
  // The hand-over record.
  int16_t pendingWorld = 0;
  uint8_t pendingHero = 0;
  int16_t pendingScore = 0;
  float pendingTime = 0;
  double lastSecondTick = 0;
  BlitRect blitSource;

  // Platform services and the screens.
  plat::System sys;
  GameScreen* form1 = nullptr;
  FrontEndScreen* menu = nullptr;
  StoryScreen* intro = nullptr;

  // Two-language texts.
  std::string PickText(const std::string& dutch, const std::string& english) const;
  static std::string NumberText(double n);
  // The bare digits of NumberText, its first character dropped: file names ("world" + 12 + ".wld").
  static std::string NumberDigits(double n);
  void ApplyMenuCaptions();

  // Music.
  void SendMci(const std::string& command);
  void OpenMidi(const std::string& path, const std::string& alias);
  void MusicTick();

  // Colour-key copy of the blitSource rectangle of `source` to (x, y) on `destination`.
  void TransparentBlit(plat::Picture& destination, const plat::Picture& source, int x, int y, plat::Rgb key) const;

  // Files the game writes live in dataFolder, files it reads first from there, then appFolder.
  std::string WritePath(const std::string& name) const { return dataFolder + name; }
  std::string ReadPath(const std::string& name) const;

  // Settings files.
  void ReadSettings();          // orvanto2.ini
  bool WriteSettings() const;   // orvanto2.ini
  int16_t ReadHeroPick() const; // orvanto.ini, 1 when missing
  bool WriteHeroPick(int16_t heroPick) const;

  void PlayWave(const std::string& file, bool async);  // appFolder + file through the wave player

  // Screens and the pointer through the window (also without one, in headless tests: a
  // screen's shown state is then just its `visible` field, and the pointer counter is kept here).
  void ShowScreen(plat::Screen& s);
  void HideScreen(plat::Screen& s);
  bool ScreenShown(const plat::Screen& s) const;
  void ShowCursor(bool show);
  int cursorCounter = 0;
};

// "nearest": rounding to the nearest integer with halves to the even neighbour.
int32_t Nearest(double v);
// A sum of 16-bit game values, held at the ends of the 16-bit range instead of wrapping.
inline int16_t Saturate16(int32_t v) { return int16_t(v < -32768 ? -32768 : (v > 32767 ? 32767 : v)); }
// Integer quotient truncated toward zero and remainder with the dividend's sign are C++'s own.
