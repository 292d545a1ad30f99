#pragma once
// TRANS: the state all three screens share, the hand-over record, and the shared routines.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/picture.h"
#include "platform/system.h"
#include "shell/comfort.h"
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
  // A player's worlds may bring their own pictures: a background missing from appFolder is
  // looked for here (the world set's or the editor's folder; empty for the game's own worlds).
  std::string worldPictureFolder;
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

  // The key map and the assist speed (not part of the game's own settings files).
  Comfort comfort;
  // Writes the comfort settings; a save that fails is told on stderr and in the game's error
  // box, once until a save works again or fails for another reason. Play goes on either way.
  void SaveComfort();
  std::string comfortSaveProblem;  // the failure last shown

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
  // A world set's saves, high scores and bomb snapshot stay in its progressFolder.
  std::string WritePath(const std::string& name) const;
  std::string ReadPath(const std::string& name) const;

  // A set of worlds played instead of the game's own (a folder of a player's worlds, or one
  // world file): the binary files in playing order. Empty: worlds 1..18 in appFolder.
  std::vector<std::string> worldSet;
  std::string progressFolder;  // where the set's saves and high scores live (set with worldSet)
  std::string WorldFile(int n) const;
  int LastWorld() const { return worldSet.empty() ? 18 : int(worldSet.size()); }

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
