#pragma once
// Start-up, LeaveIntro and shut-down: the program's fixed order of steps across the screens.
class Trans;

void StartUp(Trans& trans);     // the story screen's load handler
void LeaveIntro(Trans& trans);  // leaves the story screen for the front end
void ShutDown(Trans& trans);    // EXIT on the main menu
