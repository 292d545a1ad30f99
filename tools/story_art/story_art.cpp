// Makes the story's pictures: every picture of the tale is an SVG in the source folder,
// listed with its file name, size and key colour in pictures.txt.
//
//   story_art <source folder> <game folder> [only-this-name]
//
// A line of pictures.txt reads   file name | svg | width | height | how
// where how is "whole" (painted as it is, over black) or "key #RRGGBB" (copied with that
// key colour: see-through pixels become exactly the key, edges keep no blend of it).
// A keyed picture that walks left over black, up to N pixels a tick, adds "wake N": the last N
// pixels at the right end of every run of the figure are made black, so the strip it
// leaves behind in each tick is black on black.
// An SVG may pull in shared drawings of the cast with <!--#include file.svg-->.
#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "imgio.h"

namespace {

using imgio::ReadText;

std::string Trim(std::string s) {
  size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

// Replaces every <!--#include name--> by that file's text, so the cast is drawn once.
std::string Expand(const std::string& dir, const std::string& text, int depth = 0) {
  if (depth > 8) throw std::runtime_error("includes nest too deep");
  const std::string open = "<!--#include ", close = "-->";
  std::string out;
  size_t pos = 0;
  while (true) {
    size_t a = text.find(open, pos);
    if (a == std::string::npos) break;
    size_t b = text.find(close, a);
    if (b == std::string::npos) throw std::runtime_error("unclosed include");
    out += text.substr(pos, a - pos);
    std::string name = Trim(text.substr(a + open.size(), b - a - open.size()));
    out += Expand(dir, ReadText(dir + "/" + name), depth + 1);
    pos = b + close.size();
  }
  return out + text.substr(pos);
}

uint32_t ParseColour(const std::string& s) {
  if (s.size() != 7 || s[0] != '#') throw std::runtime_error("bad colour " + s);
  return 0xFF000000u | uint32_t(std::stoul(s.substr(1), nullptr, 16));
}

struct Entry {
  std::string file, svg, how;
  int w = 0, h = 0;
};

std::vector<Entry> ReadList(const std::string& path) {
  std::vector<Entry> list;
  std::istringstream in(ReadText(path));
  std::string line;
  while (std::getline(in, line)) {
    line = Trim(line);
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> f;
    std::istringstream ls(line);
    std::string part;
    while (std::getline(ls, part, '|')) f.push_back(Trim(part));
    if (f.size() != 5) throw std::runtime_error("bad line: " + line);
    list.push_back(Entry{f[0], f[1], f[4], std::stoi(f[2]), std::stoi(f[3])});
  }
  return list;
}

// Blackens the `n` rightmost pixels of every horizontal run of non-key pixels.
void DarkWake(imgio::Image& img, uint32_t key, int n) {
  const uint32_t black = imgio::Rgb(0, 0, 0);
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) {
      if (img.at(x, y) == key) continue;
      bool nearEnd = false;
      for (int k = 1; k <= n && !nearEnd; ++k) nearEnd = x + k >= img.w || img.at(x + k, y) == key;
      if (nearEnd) img.at(x, y) = black;
    }
}

void Make(const std::string& src, const std::string& out, const Entry& e) {
  imgio::Image img = imgio::RenderSvg(Expand(src, ReadText(src + "/" + e.svg)), e.w, e.h);
  if (e.how == "whole") {
    imgio::FlattenOver(img, 0xFF000000u);
    imgio::SaveGif(out + "/" + e.file, img);
  } else if (e.how.rfind("key ", 0) == 0) {
    std::istringstream words(e.how.substr(4));
    std::string colour, extra;
    int wake = 0;
    words >> colour;
    if (words >> extra) {
      if (extra != "wake" || !(words >> wake) || wake < 1) throw std::runtime_error("bad mode " + e.how);
    }
    uint32_t key = ParseColour(colour);
    imgio::Flatten(img, key, 128, true);
    std::vector<uint32_t> keep{key};
    if (wake > 0) {
      DarkWake(img, key, wake);
      keep.push_back(imgio::Rgb(0, 0, 0));
    }
    imgio::SaveGif(out + "/" + e.file, img, keep);
  } else {
    throw std::runtime_error("unknown mode " + e.how);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: story_art <source folder> <game folder> [name]\n");
    return 2;
  }
  try {
    const std::string src = argv[1], out = argv[2];
    for (const Entry& e : ReadList(src + "/pictures.txt"))
      if (argc < 4 || e.file == argv[3]) Make(src, out, e);
  } catch (const std::exception& ex) {
    std::fprintf(stderr, "story_art: %s\n", ex.what());
    return 1;
  }
  return 0;
}
