#include "platform/prefs.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "platform/files.h"

namespace plat {

namespace {

constexpr size_t kMaxValue = 1024, kMaxKey = 64;
// Lines that cannot be read are each named on stderr up to this many; the rest are counted.
constexpr int kNamedBadLines = 3;

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

bool KeyChar(unsigned char c) { return std::isalnum(c) || c == '_' || c == '.' || c == '-'; }

// Reads one line (its bytes without the end of line) into `line`; an empty reason when it is
// a comment, a blank line or `key = value`, else why it cannot be read.
template <class Line>
std::string ReadLine(const std::string& text, size_t skip, Line& line) {
  for (size_t i = skip; i < text.size(); ++i) {
    const unsigned char c = (unsigned char)text[i];
    if (c == 0) return "holds a NUL byte";
    if ((c < 0x20 && c != '\t' && !(c == '\r' && i + 1 == text.size())) || c == 0x7F) {
      char what[64];
      std::snprintf(what, sizeof what, "holds the control character 0x%02X", c);
      return what;
    }
  }
  size_t a = skip;
  while (a < text.size() && Blank(text[a])) ++a;
  if (a == text.size() || text[a] == '#') return "";
  const size_t eq = text.find('=', a);
  if (eq == std::string::npos) return "is not `key = value`";
  size_t keyEnd = eq;
  while (keyEnd > a && Blank(text[keyEnd - 1])) --keyEnd;
  if (keyEnd == a) return "has no setting name before the '='";
  const std::string key = text.substr(a, keyEnd - a);
  for (unsigned char c : key)
    if (!KeyChar(c)) return "names no setting (a name is letters, digits, '.', '_' and '-')";
  if (key.size() > kMaxKey) return "has a setting name longer than 64 characters";
  size_t v = eq + 1;
  while (v < text.size() && Blank(text[v])) ++v;
  // A comment may follow the value, behind a blank: "speed = 90  # for my son".
  size_t end = v;
  while (end < text.size() && !(text[end] == '#' && (end == v || text[end - 1] == ' ' || text[end - 1] == '\t'))) ++end;
  while (end > v && Blank(text[end - 1])) --end;
  if (end - v > kMaxValue) return "has a value longer than 1024 characters";
  line.key = key;
  line.value = text.substr(v, end - v);
  line.valueAt = v;
  line.valueEnd = end;
  return "";
}

}  // namespace

std::string Prefs::DefaultPath() {
  const std::string base = UserFolder("XDG_CONFIG_HOME", ".config");
  return base.empty() ? std::string() : base + "/orvanto/settings.conf";
}

bool Prefs::Load(const std::string& path, bool report) {
  Clear();
  if (path.empty()) return false;
  std::string why;
  auto bytes = ReadFileBytes(path, kMaxFile + 1, &why);
  const bool tooLarge = bytes && bytes->size() > kMaxFile;
  if (tooLarge) why = "is larger than 64 KiB, too large for a settings file; it is left as it is";
  if (!bytes || tooLarge) {
    // A link to a file not made yet (a dotfiles link) is written through by a save.
    struct stat ls {}, st {};
    const bool dangling = ::lstat(path.c_str(), &ls) == 0 && S_ISLNK(ls.st_mode) && ::stat(path.c_str(), &st) != 0 &&
                          errno == ENOENT;
    if (!dangling) refused_ = why;
    if (report && !why.empty())
      std::fprintf(stderr, "orvanto: %s; the default settings are used%s\n", FileProblem(path, why).c_str(),
                   dangling ? " until they are saved through the link" : " and none are saved there");
    return false;
  }
  const std::string text(bytes->begin(), bytes->end());
  int lineNo = 0, bad = 0;
  for (size_t pos = 0; pos < text.size();) {
    size_t end = text.find('\n', pos);
    end = end == std::string::npos ? text.size() : end + 1;
    Line line;
    line.raw = text.substr(pos, end - pos);
    // The line's own bytes; a byte-order mark at the start of the file is no part of the first.
    std::string body = line.raw;
    if (!body.empty() && body.back() == '\n') body.pop_back();
    const size_t skip = pos == 0 && body.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    ++lineNo;
    const std::string problem = ReadLine(body, skip, line);
    if (!problem.empty()) {
      line.key.clear();
      if (report && ++bad <= kNamedBadLines)
        std::fprintf(stderr, "orvanto: %s line %d %s; the line is skipped and kept as it is\n", path.c_str(), lineNo,
                     problem.c_str());
    }
    lines_.push_back(std::move(line));
    pos = end;
  }
  if (report && bad > kNamedBadLines)
    std::fprintf(stderr, "orvanto: %s: %d more lines cannot be read; they are skipped and kept as they are\n",
                 path.c_str(), bad - kNamedBadLines);
  return true;
}

std::string Prefs::Text() const {
  std::string text;
  if (lines_.empty()) text = "# Orvanto's own settings. The game's files (orvanto2.ini and the rest) are kept apart.\n";
  for (const Line& l : lines_) text += l.raw;
  return text;
}

bool Prefs::Save(const std::string& path, std::string* why) const {
  if (path.empty()) {
    if (why) *why = "there is no home folder to keep settings in";
    return false;
  }
  if (!refused_.empty()) {
    if (why) *why = FileProblem(path, refused_);
    return false;
  }
  const std::string target = WriteTarget(path);
  const size_t slash = target.find_last_of('/');
  if (slash != std::string::npos && slash > 0 && !MakeFolders(target.substr(0, slash))) {
    if (why) *why = FileProblem(target.substr(0, slash), std::string("cannot be made: ") + std::strerror(errno));
    return false;
  }
  const std::string text = Text();
  std::string reason;
  if (ReplaceFile(path, Bytes(text.begin(), text.end()), &reason)) return true;
  if (why) *why = FileProblem(path, reason);
  return false;
}

Prefs::Line* Prefs::Find(const std::string& key) {
  for (size_t i = lines_.size(); i-- > 0;)
    if (lines_[i].key == key && !key.empty()) return &lines_[i];
  return nullptr;
}

const Prefs::Line* Prefs::Find(const std::string& key) const { return const_cast<Prefs*>(this)->Find(key); }

bool Prefs::Has(const std::string& key) const { return Find(key) != nullptr; }

std::string Prefs::Get(const std::string& key, const std::string& fallback) const {
  const Line* l = Find(key);
  return l ? l->value : fallback;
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
  if (Line* l = Find(key)) {
    if (l->value == value) return;  // the line stays byte for byte
    // A comment straight behind an empty value keeps a blank before it.
    const bool comment = l->valueEnd < l->raw.size() && l->raw[l->valueEnd] == '#';
    l->raw.replace(l->valueAt, l->valueEnd - l->valueAt, comment && !value.empty() ? value + " " : value);
    l->valueEnd = l->valueAt + value.size();
    l->value = value;
    return;
  }
  // A last line without an end of line gets one before the new line.
  if (!lines_.empty() && !lines_.back().raw.empty() && lines_.back().raw.back() != '\n') lines_.back().raw += '\n';
  Line l;
  l.key = key;
  l.value = value;
  l.raw = key + " = ";
  l.valueAt = l.raw.size();
  l.raw += value;
  l.valueEnd = l.raw.size();
  l.raw += '\n';
  lines_.push_back(std::move(l));
}

void Prefs::Erase(const std::string& key) {
  if (key.empty()) return;
  for (size_t i = lines_.size(); i-- > 0;)
    if (lines_[i].key == key) lines_.erase(lines_.begin() + long(i));
}

std::vector<std::pair<std::string, std::string>> Prefs::Entries() const {
  std::vector<std::pair<std::string, std::string>> out;
  for (const Line& l : lines_)
    if (!l.key.empty() && Find(l.key) == &l) out.emplace_back(l.key, l.value);
  return out;
}

}  // namespace plat
