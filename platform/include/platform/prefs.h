#pragma once
// The program's own settings, kept apart from the game's files (orvanto2.ini and the rest keep
// their fixed bytes): the display choice, key bindings, the assist speed and the like, as
// `key = value` lines in $XDG_CONFIG_HOME/orvanto/settings.conf (~/.config/orvanto/ by default).
// Lines starting with '#' are comments. Unknown keys are kept, so an older program does not
// drop what a newer one wrote.
#include <string>
#include <utility>
#include <vector>

namespace plat {

class Prefs {
 public:
  // $XDG_CONFIG_HOME/orvanto/settings.conf, or ~/.config/orvanto/settings.conf.
  static std::string DefaultPath();

  // Reads the file. A missing file gives the defaults quietly; a damaged one (a line that is not
  // `key = value`, a value too long, bytes that are not text) gives the defaults and one line on
  // stderr. False in both cases.
  bool Load(const std::string& path);
  // Writes every entry, creating the folder; crash-safe. False when it could not be written.
  bool Save(const std::string& path) const;

  bool Has(const std::string& key) const;
  std::string Get(const std::string& key, const std::string& fallback = "") const;
  // The value as a whole number within [lo, hi]; `fallback` when missing, not a number or out
  // of range.
  int GetInt(const std::string& key, int fallback, int lo, int hi) const;
  bool GetBool(const std::string& key, bool fallback) const;
  void Set(const std::string& key, const std::string& value);
  void SetInt(const std::string& key, int value) { Set(key, std::to_string(value)); }
  void SetBool(const std::string& key, bool value) { Set(key, value ? "1" : "0"); }
  void Erase(const std::string& key);
  void Clear() { entries_.clear(); }

  const std::vector<std::pair<std::string, std::string>>& Entries() const { return entries_; }

 private:
  std::vector<std::pair<std::string, std::string>> entries_;  // in the file's order
};

}  // namespace plat
