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

// Every file the game reads is opened through OpenForReading: without ever waiting on it
// (a FIFO, a device or a socket is refused at once, never blocked on) and kept only when it is a
// regular file. `why`, when given, is left empty for a file that simply does not exist (the
// game goes on as for any missing file, silently) and otherwise says what is wrong in words a
// player can act on ("is a FIFO (named pipe), not a file", "Permission denied", ...).
// The descriptor is blocking again when returned; -1 when refused.
int OpenForReading(const std::string& path, std::string* why = nullptr);

// The same check without opening: true when `path` is a regular file (following links), or a
// folder with IsFolder. For files handed to a library that opens them itself (fonts, the
// soundfont).
bool IsRegularFile(const std::string& path, std::string* why = nullptr);
bool IsFolder(const std::string& path, std::string* why = nullptr);

// "PATH: REASON", the form every refusal is reported in.
std::string FileProblem(const std::string& path, const std::string& why);

// The whole file, or nullopt when it does not exist, is not a regular file or cannot be read
// (`why` as for OpenForReading). Files larger than `limit` bytes are read only up to the limit.
std::optional<Bytes> ReadFileBytes(const std::string& path, size_t limit = 64u << 20,
                                   std::string* why = nullptr);

// ReadFileBytes for a file the game reads and can do without (its settings, saves, high scores,
// worlds, pictures): one that is there but is refused or cannot be read is named on stderr,
// "orvanto: PATH: REASON; it is left out", once per path in a run, and then counts as missing.
std::optional<Bytes> ReadFileOrTell(const std::string& path, size_t limit = 64u << 20);
// That message, for a reader that checks a file itself (IsRegularFile before a library opens
// it); nothing for an empty `why` (a file that simply is not there).
void TellFileProblem(const std::string& path, const std::string& why);

// Replaces the first bytes of the file with `data`, keeping a longer old file's tail.
// Creates the file when missing. False when it could not be written (the old file is then
// untouched, and `why` says why: "No space left on device", "Read-only file system", ...).
bool WriteInPlace(const std::string& path, const Bytes& data, std::string* why = nullptr);

// Replaces the whole file with `data`, crash-safe in the same way. False when it could not be
// written (the old file is then untouched), and for anything but a regular file in its place
// or at the end of its link (a device, a FIFO, a folder: `why` says which), which is never
// replaced.
bool ReplaceFile(const std::string& path, const Bytes& data, std::string* why = nullptr);

// Where a write to `path` lands: a symbolic link (a dotfiles link, say) is followed to the file
// it names, so the link stays a link and its target gets the new bytes.
std::string WriteTarget(const std::string& path);

// A new temporary file beside `target`, named TARGET.tmp-PID-XXXXXX, created exclusively and
// never through a link, so two programs saving the same file never share one and a link
// planted in a shared folder is not followed. Returns the open descriptor (-1 on failure, with
// `why`) and its name in `tempPath`.
int CreateTemporaryBeside(const std::string& target, std::string& tempPath, std::string* why = nullptr);

// Removes, in `folder`, the temporary files of CreateTemporaryBeside whose process no longer
// runs (a kill -9 in the middle of a write). Returns how many went.
int RemoveStaleTemporaries(const std::string& folder);

// True when no process of that number runs any more.
bool ProcessIsGone(long pid);

bool RemoveFile(const std::string& path);

// True where the program can be ended without its shut-down (a browser tab that is closed or
// reloaded): choices the game keeps only at its shut-down are then written when they are made.
// False on the desktop, where every way out runs the shut-down.
bool EndsWithoutShutDown();

// Makes the folder and every missing folder above it; true when it exists afterwards.
bool MakeFolders(const std::string& path);

// A base folder of the user's: $VARIABLE when it is an absolute path, else HOME/underHome,
// where HOME is $HOME when absolute or else the account's home from the password database;
// else empty. UserFolder("XDG_CACHE_HOME", ".cache") is ~/.cache.
std::string UserFolder(const char* variable, const char* underHome);

// The user's home folder: $HOME when absolute, else the password database's; empty if neither.
std::string HomeFolder();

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
// "space01.jpg" or "backgrounds/space01.jpg". A backslash separates folders as a slash does
// ("sky\\deep.bmp", as worlds made on other systems write it). Refused: an empty name, an
// absolute path, any "." or ".." part, an empty part ("a//b", a trailing "/"), a drive colon
// and control characters. NameInsideFolder gives the name as a path to open ("sky/deep.bmp"),
// or "" when it is refused.
std::string NameInsideFolder(const std::string& name);
bool IsNameInsideFolder(const std::string& name);

}  // namespace plat
