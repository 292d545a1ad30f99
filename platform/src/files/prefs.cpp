#include "platform/prefs.h"

#include <cerrno>
#include <cstdio>
#include <cctype>
#include <cstdlib>

#include "platform/files.h"

namespace plat {

namespace {

constexpr size_t kMaxFile = 64 * 1024, kMaxValue = 1024;

std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r"), b = s.find_last_not_of(" \t\r");
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

bool ValidKey(const std::string& k) {
  if (k.empty() || k.size() > 64) return false;
  for (unsigned char c : k)
    if (!(std::isalnum(c) || c == '_' || c == '.' || c == '-')) return false;
  return true;
}

}  // namespace

std::string Prefs::DefaultPath() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  std::string base;
  if (xdg && xdg[0] == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    base = std::string(home && *home ? home : ".") + "/.config";
  }
  return base + "/orvanto/settings.conf";
}

bool Prefs::Load(const std::string& path) {
  entries_.clear();
  auto bytes = ReadFileBytes(path, kMaxFile + 1);
  if (!bytes) return false;
  std::string text(bytes->begin(), bytes->end());
  bool damaged = bytes->size() > kMaxFile;
  std::vector<std::pair<std::string, std::string>> read;
  size_t pos = 0;
  int lineNo = 0;
  while (!damaged && pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = Trim(text.substr(pos, end - pos));
    pos = end + 1;
    ++lineNo;
    if (line.empty() || line[0] == '#') continue;
    size_t eq = line.find('=');
    std::string key = eq == std::string::npos ? "" : Trim(line.substr(0, eq));
    std::string value = eq == std::string::npos ? "" : Trim(line.substr(eq + 1));
    bool text_ok = true;
    for (unsigned char c : value)
      if (c < 0x20 || c == 0x7F) text_ok = false;
    if (!ValidKey(key) || value.size() > kMaxValue || !text_ok) {
      damaged = true;
      break;
    }
    read.emplace_back(key, value);
  }
  if (damaged) {
    std::fprintf(stderr, "orvanto: %s is damaged (line %d); using the default settings\n", path.c_str(), lineNo);
    return false;
  }
  for (auto& [k, v] : read) Set(k, v);
  return true;
}

bool Prefs::Save(const std::string& path) const {
  size_t slash = path.find_last_of('/');
  if (slash != std::string::npos && slash > 0 && !MakeFolders(path.substr(0, slash))) return false;
  std::string text = "# Orvanto's own settings. The game's files (orvanto2.ini and the rest) are kept apart.\n";
  for (auto& [k, v] : entries_) text += k + " = " + v + "\n";
  return ReplaceFile(path, Bytes(text.begin(), text.end()));
}

bool Prefs::Has(const std::string& key) const {
  for (auto& e : entries_)
    if (e.first == key) return true;
  return false;
}

std::string Prefs::Get(const std::string& key, const std::string& fallback) const {
  for (auto& e : entries_)
    if (e.first == key) return e.second;
  return fallback;
}

int Prefs::GetInt(const std::string& key, int fallback, int lo, int hi) const {
  std::string v = Get(key);
  if (v.empty()) return fallback;
  char* end = nullptr;
  errno = 0;
  long n = std::strtol(v.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || n < lo || n > hi) return fallback;
  return int(n);
}

bool Prefs::GetBool(const std::string& key, bool fallback) const {
  std::string v = Get(key);
  if (v == "1" || v == "true" || v == "yes" || v == "on") return true;
  if (v == "0" || v == "false" || v == "no" || v == "off") return false;
  return fallback;
}

void Prefs::Set(const std::string& key, const std::string& value) {
  for (auto& e : entries_)
    if (e.first == key) {
      e.second = value;
      return;
    }
  entries_.emplace_back(key, value);
}

void Prefs::Erase(const std::string& key) {
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].first == key) {
      entries_.erase(entries_.begin() + long(i));
      return;
    }
}

}  // namespace plat
