#pragma once
// The program's three screens, alive for the whole run. They are unloaded at the end in the
// order of the shut-down: the story screen, the game screen, then the front end. Members go in
// the reverse order of their declaration, so the front end is declared first.
class Trans;

template <class Story, class Game, class FrontEnd>
struct ScreenSet {
  explicit ScreenSet(Trans& trans) : menu(trans), form1(trans), intro(trans) {}
  ScreenSet(const ScreenSet&) = delete;
  ScreenSet& operator=(const ScreenSet&) = delete;

  FrontEnd menu;  // unloaded last
  Game form1;
  Story intro;    // unloaded first
};
