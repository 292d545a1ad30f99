#pragma once
// Start-up, LeaveIntro and shut-down: the program's fixed order of steps across the screens.
#include <string>

class Trans;

void StartUp(Trans& trans);     // the story screen's load handler
void LeaveIntro(Trans& trans);  // leaves the story screen for the front end
void ShutDown(Trans& trans);    // EXIT on the main menu
// Every other way out (the window closed, a signal at logout) leaves as EXIT does: a world being
// played is given up first, as Esc Esc would, and nothing of it is kept.
void CloseProgram(Trans& trans);
// The window lost the keyboard focus: a world being played pauses, as P pauses it.
void FocusLost(Trans& trans);

// The game keeps its own files beside the program when that folder is writable ("portable");
// otherwise in $XDG_DATA_HOME/orvanto/ (or ~/.local/share/orvanto/), created on demand. An
// installed game (its data in share/orvanto) always keeps them there, even when it could write
// into its data folder (run by root).
std::string ChooseDataFolder(const std::string& appFolder, bool installed = false);
// Removes the temporary files that saves of programs no longer running left behind (a kill -9
// in the middle of a write) from the folder of the settings file, the data folder and the
// program's folder.
void RemoveStaleTemporaries(const Trans& trans, const std::string& settingsFile);
// Ends a folder name in exactly one "/".
std::string WithSeparator(std::string folder);
