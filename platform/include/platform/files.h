#pragma once
// The game's own files: little-endian fields, read whole, written in place without
// shortening, and crash-safe (a temporary file in the same folder holding the new bytes
// followed by the old file's tail, flushed, then renamed over the old file).
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace plat {

using Bytes = std::vector<uint8_t>;

// The whole file, or nullopt when it does not exist or cannot be read. Files larger than
// `limit` bytes are read only up to the limit.
std::optional<Bytes> ReadFileBytes(const std::string& path, size_t limit = 64u << 20);

// Replaces the first bytes of the file with `data`, keeping a longer old file's tail.
// Creates the file when missing. False when it could not be written (the old file is then
// untouched).
bool WriteInPlace(const std::string& path, const Bytes& data);

// Replaces the whole file with `data`, crash-safe in the same way. False when it could not be
// written (the old file is then untouched).
bool ReplaceFile(const std::string& path, const Bytes& data);

bool RemoveFile(const std::string& path);

// Makes the folder and every missing folder above it; true when it exists afterwards.
bool MakeFolders(const std::string& path);

// A base folder of the user's: $VARIABLE when it is an absolute path, else $HOME/underHome
// (HOME absolute too), else empty. UserFolder("XDG_CACHE_HOME", ".cache") is ~/.cache.
std::string UserFolder(const char* variable, const char* underHome);

// Little-endian readers over a byte buffer; a read past the end fails and leaves the value.
class Reader {
 public:
  explicit Reader(const Bytes& b) : b_(b) {}
  size_t Pos() const { return pos_; }
  size_t Left() const { return pos_ <= b_.size() ? b_.size() - pos_ : 0; }
  bool U8(uint8_t& v) { if (Left() < 1) return false; v = b_[pos_++]; return true; }
  bool I16(int16_t& v) { if (Left() < 2) return false; v = int16_t(b_[pos_] | (b_[pos_ + 1] << 8)); pos_ += 2; return true; }
  bool I32(int32_t& v) {
    if (Left() < 4) return false;
    v = int32_t(uint32_t(b_[pos_]) | (uint32_t(b_[pos_ + 1]) << 8) | (uint32_t(b_[pos_ + 2]) << 16) | (uint32_t(b_[pos_ + 3]) << 24));
    pos_ += 4; return true;
  }
  bool F32(float& v) { int32_t i; if (!I32(i)) return false; std::memcpy(&v, &i, 4); return true; }
  bool Chars(size_t n, std::string& s) { if (Left() < n) return false; s.assign(reinterpret_cast<const char*>(b_.data() + pos_), n); pos_ += n; return true; }

 private:
  const Bytes& b_;
  size_t pos_ = 0;
};

class Writer {
 public:
  Bytes bytes;
  void U8(uint8_t v) { bytes.push_back(v); }
  void I16(int16_t v) { bytes.push_back(uint8_t(v)); bytes.push_back(uint8_t(uint16_t(v) >> 8)); }
  void I32(int32_t v) { for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(uint32_t(v) >> (8 * i))); }
  void F32(float v) { int32_t i; std::memcpy(&i, &v, 4); I32(i); }
  // Byte by byte: GCC 12 takes the range insert into an empty vector for an overflow.
  void Chars(const std::string& s) { for (char c : s) bytes.push_back(uint8_t(c)); }
};

// A name read from a data file must name a file inside the game folder, relative to it:
// "space01.jpg" or "backgrounds/space01.jpg". Refused: an empty name, an absolute path, any
// "." or ".." part, an empty part ("a//b", a trailing "/"), a backslash, a drive colon and
// control characters.
bool IsNameInsideFolder(const std::string& name);

}  // namespace plat
