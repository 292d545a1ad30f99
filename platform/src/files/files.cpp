#include "platform/files.h"
#include "files/storage.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace plat {

namespace {

// What a stat says about a path that is there but is not what was expected.
std::string KindProblem(mode_t mode, bool wantFolder) {
  if (S_ISDIR(mode)) return wantFolder ? "" : "is a folder, not a file";
  if (wantFolder) return S_ISREG(mode) ? "is a file, not a folder" : "is not a folder";
  if (S_ISREG(mode)) return "";
  if (S_ISFIFO(mode)) return "is a FIFO (named pipe), not a file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a file";
  if (S_ISSOCK(mode)) return "is a socket, not a file";
  return "is not a regular file";
}

// The reason for a failed open or stat; empty when the path simply does not exist.
std::string OpenProblem(const std::string& path, int err) {
  if (err == ENOENT) {
    struct stat ls {};
    if (::lstat(path.c_str(), &ls) == 0 && S_ISLNK(ls.st_mode)) return "is a link to nothing";
    return "";
  }
  if (err == ELOOP) return "is a loop of symbolic links";
  if (err == ENAMETOOLONG) return "has a name too long for the file system";
  return std::strerror(err);
}

void Say(std::string* why, std::string text) {
  if (why) *why = std::move(text);
}

bool CheckKind(const std::string& path, bool wantFolder, std::string* why) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    Say(why, OpenProblem(path, errno));
    return false;
  }
  std::string problem = KindProblem(st.st_mode, wantFolder);
  Say(why, problem);
  return problem.empty();
}

}  // namespace

int OpenForReading(const std::string& path, std::string* why) {
  Say(why, "");
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer forever.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    Say(why, OpenProblem(path, errno));
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    Say(why, std::strerror(errno));
    ::close(fd);
    return -1;
  }
  if (std::string problem = KindProblem(st.st_mode, false); !problem.empty()) {
    Say(why, problem);
    ::close(fd);
    return -1;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

bool IsRegularFile(const std::string& path, std::string* why) { return CheckKind(path, false, why); }

bool IsFolder(const std::string& path, std::string* why) { return CheckKind(path, true, why); }

std::string FileProblem(const std::string& path, const std::string& why) {
  return path + ": " + (why.empty() ? std::string("does not exist") : why);
}

std::optional<Bytes> ReadFileBytes(const std::string& path, size_t limit, std::string* why) {
  const int fd = OpenForReading(path, why);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  ::fstat(fd, &st);
  Bytes out;
  out.reserve(std::min<size_t>(size_t(st.st_size), limit));
  uint8_t buf[65536];
  while (out.size() < limit) {
    ssize_t n = ::read(fd, buf, std::min(sizeof buf, limit - out.size()));
    if (n < 0) {
      if (errno == EINTR) continue;
      Say(why, std::strerror(errno));
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    out.insert(out.end(), buf, buf + n);
  }
  ::close(fd);
  return out;
}

static bool WriteAll(int fd, const uint8_t* p, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    n -= size_t(w);
  }
  return true;
}

bool WriteInPlace(const std::string& path, const Bytes& data, std::string* why) {
  Bytes full = data;
  if (auto old = ReadFileBytes(WriteTarget(path)); old && old->size() > data.size())
    full.insert(full.end(), old->begin() + long(data.size()), old->end());
  return ReplaceFile(path, full, why);
}

std::string WriteTarget(const std::string& path) {
  std::string target = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat ls {};
    if (::lstat(target.c_str(), &ls) != 0 || !S_ISLNK(ls.st_mode)) return target;
    std::string link(size_t(ls.st_size > 0 ? ls.st_size : 4096) + 1, '\0');
    const ssize_t n = ::readlink(target.c_str(), link.data(), link.size());
    if (n <= 0 || size_t(n) >= link.size()) return target;
    link.resize(size_t(n));
    if (link[0] == '/') {
      target = link;
    } else {
      const size_t slash = target.find_last_of('/');
      target = (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) + link;
    }
  }
  return target;  // a loop: the write fails on it and says so
}

int CreateTemporaryBeside(const std::string& target, std::string& tempPath, std::string* why) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  // The name's letters only need to differ between tries; O_EXCL makes each try safe.
  static std::atomic<uint64_t> counter{0};
  uint64_t seed = uint64_t(::getpid()) * 0x9E3779B97F4A7C15ull ^
                  uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
  for (int attempt = 0; attempt < 100; ++attempt) {
    uint64_t x = seed + 0x2545F4914F6CDD1Dull * ++counter;
    std::string suffix;
    for (int i = 0; i < 6; ++i) {
      x ^= x >> 29;
      x *= 0xBF58476D1CE4E5B9ull;
      suffix += kLetters[x % (sizeof kLetters - 1)];
    }
    tempPath = target + ".tmp-" + std::to_string(::getpid()) + "-" + suffix;
    const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0) return fd;
    if (errno != EEXIST) {
      Say(why, std::strerror(errno));
      return -1;
    }
  }
  Say(why, "no free temporary name");
  return -1;
}

bool ProcessIsGone(long pid) {
  if (pid <= 0) return false;
  return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

int RemoveStaleTemporaries(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return 0;
  int removed = 0;
  while (const dirent* e = ::readdir(dir)) {
    const std::string_view name(e->d_name);
    const size_t at = name.rfind(".tmp-");
    if (at == std::string_view::npos || at == 0) continue;
    const std::string_view rest = name.substr(at + 5);  // PID-XXXXXX
    const size_t dash = rest.find('-');
    if (dash == std::string_view::npos || dash == 0 || rest.size() - dash - 1 != 6) continue;
    long pid = 0;
    bool digits = true;
    for (char c : rest.substr(0, dash)) {
      if (c < '0' || c > '9' || pid > 100000000) digits = false;
      pid = pid * 10 + (c - '0');
    }
    if (!digits || !ProcessIsGone(pid)) continue;
    const std::string path = folder + "/" + std::string(name);
    struct stat ls {};
    if (::lstat(path.c_str(), &ls) == 0 && S_ISREG(ls.st_mode) && ::unlink(path.c_str()) == 0) ++removed;
  }
  ::closedir(dir);
  return removed;
}

bool ReplaceFile(const std::string& path, const Bytes& full, std::string* why) {
  const std::string target = WriteTarget(path);
  std::string tmp;
  const int fd = CreateTemporaryBeside(target, tmp, why);
  if (fd < 0) return false;
  // A file that is there keeps its permissions.
  struct stat old {};
  if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ::fchmod(fd, old.st_mode & 07777);
  bool ok = WriteAll(fd, full.data(), full.size()) && ::fsync(fd) == 0;
  int err = ok ? 0 : errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && std::rename(tmp.c_str(), target.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    ::unlink(tmp.c_str());
    Say(why, std::strerror(err ? err : EIO));
    return false;
  }
  // Make the rename itself durable.
  size_t slash = target.find_last_of('/');
  std::string dir = slash == std::string::npos ? std::string(".") : target.substr(0, slash + 1);
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  FileWritten(target);
  if (why) why->clear();
  return true;
}

bool RemoveFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home == '/') return home;
  // HOME unset (a service, `env -i`): the account's own home, never the current folder.
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buf(size_t(size > 0 ? size : 16384));
  passwd pw {};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir &&
      found->pw_dir[0] == '/')
    return found->pw_dir;
  return "";
}

std::string UserFolder(const char* variable, const char* underHome) {
  if (const char* v = std::getenv(variable); v && *v == '/') return v;
  if (std::string home = HomeFolder(); !home.empty()) return home + "/" + underHome;
  return "";
}

bool MakeFolders(const std::string& path) {
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '/') continue;
    if (::mkdir(path.substr(0, i).c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsNameInsideFolder(const std::string& name) {
  if (name.empty()) return false;
  for (char c : name)
    if (c == '\\' || c == ':' || (unsigned char)c < 32 || c == 127) return false;
  size_t start = 0;
  while (true) {
    const size_t slash = name.find('/', start);
    const std::string_view part(name.data() + start, (slash == std::string::npos ? name.size() : slash) - start);
    if (part.empty() || part == "." || part == "..") return false;  // also a leading "/"
    if (slash == std::string::npos) return true;
    start = slash + 1;
  }
}

}  // namespace plat
