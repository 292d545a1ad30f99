#pragma once
// The program's own settings, kept apart from the game's files (orvanto2.ini and the rest keep
// their fixed bytes): the display choice, key bindings, the assist speed and the like, as
// `key = value` lines in $XDG_CONFIG_HOME/orvanto/settings.conf (~/.config/orvanto/ by default).
//
// The file is the player's as much as the game's: whatever it holds that the game does not
// understand stays byte for byte when the game saves. Comments ('#' at the start of a line, or
// after a value behind a blank: `speed = 90  # for my son`), blank lines, unknown keys, lines
// that cannot be read and the order of all of them are kept; a setting that changed has only
// its value rewritten in its own line, and a new one is added at the end.
#include <string>
#include <utility>
#include <vector>

namespace plat {

class Prefs {
 public:
  // Larger files are refused whole: no settings file of the game's is ever that big.
  static constexpr size_t kMaxFile = 64 * 1024;

  // $XDG_CONFIG_HOME/orvanto/settings.conf, or ~/.config/orvanto/settings.conf (the account's
  // home from the password database when HOME is unset). Empty when there is no home at all.
  static std::string DefaultPath();

  // Reads the file. A missing file gives the defaults quietly (false). A file that is not a
  // regular file, cannot be read or is larger than kMaxFile is refused whole with one line on
  // stderr (false; Refused() says why, and Save will not write over it). A line that cannot be
  // read (no '=', no key or a key of other characters, a control character or NUL byte, a value
  // over 1024 characters) is skipped with one line on stderr, and kept. `report` false reads
  // without a word (a file read again to save into it).
  bool Load(const std::string& path, bool report = true);
  // Writes the lines back with the changes, creating the folder; crash-safe, and through a
  // symbolic link to its target. False when it could not be written or the file was refused
  // when read; `why` then says why in a player's words.
  bool Save(const std::string& path, std::string* why = nullptr) const;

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
  void Clear() { lines_.clear(); refused_.clear(); }

  // The settings read, in the file's order (a key given twice: its last line counts).
  std::vector<std::pair<std::string, std::string>> Entries() const;
  // Why the file was refused whole when read; empty when it was read or missing.
  const std::string& Refused() const { return refused_; }
  // The file's bytes as Save would write them.
  std::string Text() const;

 private:
  struct Line {
    std::string raw;          // the line's bytes, its end of line included
    std::string key, value;   // empty key: a comment, a blank line or a line that cannot be read
    size_t valueAt = 0, valueEnd = 0;  // where the value sits in raw
  };
  Line* Find(const std::string& key);
  const Line* Find(const std::string& key) const;
  std::vector<Line> lines_;
  std::string refused_;
};

}  // namespace plat
