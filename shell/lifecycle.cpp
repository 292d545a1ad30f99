/*
 * Runs the steps that start the program, move it from the story screen to the menu and end it, all
 * on one shared Trans. StartUp settles the folders before it reads the settings. CloseProgram
 * gives up a world that is on screen and then goes through ShutDown, which writes the settings
 * before it asks the app to quit. Screens and the app may be absent, so each is tested before use.
 */
#include "shell/lifecycle.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/app.h"
#include "platform/files.h"
#include "platform/system.h"
#include "shell/trans.h"

// Stops at one character so that the root stays "/"; "a//" becomes "a/", and an empty name becomes
// "/".
std::string WithSeparator(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

// Makes each parent in turn: "/a/b" tries "/a", then "/a/b". Starting at 1 skips the empty part
// before a leading slash, and a name that already exists is no failure.
static bool MakeFolders(const std::string& path) {
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') {
      std::string part = path.substr(0, i);
      if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
  }
  return true;
}

std::string ChooseDataFolder(const std::string& appFolder) {
  if (::access(appFolder.c_str(), W_OK) == 0) return appFolder;
  std::string base;
  // Only an absolute path counts; a relative or empty value falls through to HOME.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home == '/') {
    base = std::string(home) + "/.local/share";
  } else {
    return appFolder;  // nowhere better: writes will fail quietly, as on a read-only disk
  }
  std::string folder = WithSeparator(base) + "orvanto/";
  MakeFolders(folder.substr(0, folder.size() - 1));
  return folder;
}

void StartUp(Trans& trans) {
  trans.ShowCursor(false);
  if (trans.intro) {
    trans.ShowScreen(trans.intro->View());
    if (trans.sys.app) trans.sys.app->Present(true);
  }
  trans.appFolder = WithSeparator(trans.appFolder);
  if (trans.dataFolder.empty()) trans.dataFolder = trans.appFolder;
  trans.ReadSettings();
  trans.blitSource.x1 = 0;
  trans.blitSource.y1 = 0;
  if (trans.intro) trans.intro->StartOpening();
  trans.ApplyMenuCaptions();  // the front end's first use: it loads here, hidden
  if (trans.musicOn == -1) {
    // The old alias has to be stopped and closed before musicAlias is overwritten below.
    trans.SendMci("stop " + trans.musicAlias);
    trans.SendMci("close " + trans.musicAlias);
    trans.OpenMidi(trans.appFolder + "tarquel-the_sinister_maze.mid", "orvmid0");
    trans.musicAlias = "orvmid0";
    trans.SendMci("play orvmid0");
    trans.musicSecondsLeft = 179;
  }
}

void LeaveIntro(Trans& trans) {
  plat::TimingMark("leave-intro");
  trans.ShowCursor(true);
  if (trans.intro) {
    trans.intro->PlaceCaption();
    trans.intro->SetCaptionText(trans.PickText("Spel wordt geladen...", "Loading the game..."));
    trans.intro->RepaintCaption();
  }
  if (trans.form1) {
    if (!trans.form1->Loaded()) {
      plat::TimingMark("game-load-begin");
      trans.form1->Load();
      plat::TimingMark("game-load-end");
    }
    trans.HideScreen(trans.form1->View());
  }
  // The menu appears before the story screen is hidden, so that one covers the change to the
  // other.
  if (trans.menu) trans.ShowScreen(trans.menu->View());
  if (trans.intro) trans.HideScreen(trans.intro->View());
}

void CloseProgram(Trans& trans) {
  if (trans.form1 && trans.ScreenShown(trans.form1->View())) trans.form1->GiveUpWorld();
  ShutDown(trans);
}

void FocusLost(Trans& trans) {
  if (trans.form1 && trans.ScreenShown(trans.form1->View())) trans.form1->PauseWorld();
}

void ShutDown(Trans& trans) {
  std::string snapshot = trans.WritePath("tempfile.tmp");
  if (plat::FileExists(snapshot)) plat::RemoveFile(snapshot);
  // 2 only when there is a menu and its first hero is not selected; without a menu it is 1.
  trans.WriteHeroPick(trans.menu && !trans.menu->FirstHeroSelected() ? 2 : 1);
  trans.WriteSettings();
  trans.SendMci("stop " + trans.musicAlias);
  for (int i = 0; i < 4; ++i) trans.SendMci("close orvmid" + std::to_string(i));
  if (trans.sys.app) trans.sys.app->Quit();
}
