#include "shell/lifecycle.h"

#include <unistd.h>

#include <algorithm>
#include <vector>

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

std::string ChooseDataFolder(const std::string& appFolder, bool installed) {
  if (!installed && ::access(appFolder.c_str(), W_OK) == 0) return appFolder;
  const std::string base = plat::UserFolder("XDG_DATA_HOME", ".local/share");
  if (base.empty()) return appFolder;  // nowhere better: writes will fail quietly, as on a read-only disk
  std::string folder = WithSeparator(base) + "orvanto/";
  plat::MakeFolders(folder.substr(0, folder.size() - 1));
  return folder;
}

void RemoveStaleTemporaries(const Trans& trans, const std::string& settingsFile) {
  const size_t slash = settingsFile.find_last_of('/');
  std::vector<std::string> folders;
  for (std::string f : {slash == std::string::npos ? std::string() : settingsFile.substr(0, slash), trans.dataFolder,
                        trans.appFolder, plat::ProgramFolder()}) {
    while (f.size() > 1 && f.back() == '/') f.pop_back();
    if (!f.empty() && std::find(folders.begin(), folders.end(), f) == folders.end()) folders.push_back(f);
  }
  for (const std::string& f : folders) plat::RemoveStaleTemporaries(f);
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
  {
    // Close signals that come now wait until both files are written.
    plat::CloseSignalHold hold;
    std::string snapshot = trans.WritePath("tempfile.tmp");
    if (plat::FileExists(snapshot)) plat::RemoveFile(snapshot);
    trans.WriteHeroPick(trans.menu && !trans.menu->FirstHeroSelected() ? 2 : 1);
    trans.WriteSettings();
  }
  trans.SendMci("stop " + trans.musicAlias);
  for (int i = 0; i < 4; ++i) trans.SendMci("close orvmid" + std::to_string(i));
  if (trans.sys.app) trans.sys.app->Quit();
}
