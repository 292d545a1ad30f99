// The help documents: each page of data/help becomes one self-contained file. Its pictures are
// put inline: "{{tile9.svg}}" is a drawing of data/help/pictures or data/art (vector, so the
// see-through parts stay see-through in a browser), "{{tile1.gif}}" a picture made before.
#include "art_parts.h"

#include <filesystem>
#include <stdexcept>

namespace art {

namespace {

std::string Base64(const std::string& bytes) {
  static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t i = 0;
  // Adding to i instead of subtracting from the size avoids unsigned wrap-around on inputs shorter
  // than two bytes.
  for (; i + 2 < bytes.size(); i += 3) {
    // The step through uint8_t matters where char is signed: a byte of 0xFF would otherwise widen
    // to all ones and spoil its neighbours.
    uint32_t v = uint32_t(uint8_t(bytes[i])) << 16 | uint32_t(uint8_t(bytes[i + 1])) << 8 | uint8_t(bytes[i + 2]);
    for (int k = 3; k >= 0; --k) out += abc[(v >> (6 * k)) & 63];
  }
  if (i < bytes.size()) {
    // One byte left over gives two characters and "==", two give three and "="; "M" becomes
    // "TQ==".
    uint32_t v = uint32_t(uint8_t(bytes[i])) << 16 | (i + 1 < bytes.size() ? uint32_t(uint8_t(bytes[i + 1])) << 8 : 0);
    out += abc[(v >> 18) & 63];
    out += abc[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? abc[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::string Picture(const std::string& name, const std::string& artDir, const std::string& helpDir,
                    const std::string& gameDir) {
  if (name.ends_with(".svg")) {
    // A drawing in the help folder takes precedence over one of the same name in the art folder.
    std::string own = helpDir + "/pictures/" + name;
    return "data:image/svg+xml;base64," + Base64(ReadText(std::filesystem::exists(own) ? own : artDir + "/" + name));
  }
  // Any ending other than .jpg or .bmp is labelled as a GIF.
  std::string type = name.ends_with(".jpg") ? "jpeg" : name.ends_with(".bmp") ? "bmp" : "gif";
  return "data:image/" + type + ";base64," + Base64(ReadText(gameDir + "/" + name));
}

std::string Inline(const std::string& page, const std::string& artDir, const std::string& helpDir,
                   const std::string& gameDir) {
  std::string out;
  size_t at = 0;
  for (;;) {
    size_t a = page.find("{{", at);
    if (a == std::string::npos) break;
    size_t b = page.find("}}", a);
    if (b == std::string::npos) throw std::runtime_error("unclosed picture name in a help page");
    std::string name = page.substr(a + 2, b - a - 2);
    out += page.substr(at, a - at) + Picture(name, artDir, helpDir, gameDir);
    // The search goes on after the closing braces in the page, so inserted picture data is never
    // scanned for names.
    at = b + 2;
  }
  return out + page.substr(at);
}

}  // namespace

// Pages may use pictures from the game folder, so this has to run after the steps that make them.
void MakeHelp(const std::string& artDir, const std::string& helpDir, const std::string& gameDir) {
  for (const char* name : {"orvanto", "norvanto"}) {
    std::string page = Inline(ReadText(helpDir + "/" + name + ".html"), artDir, helpDir, gameDir);
    imgio::SaveBytes(gameDir + "/" + name + ".hlp", std::vector<uint8_t>(page.begin(), page.end()));
  }
}

}  // namespace art
