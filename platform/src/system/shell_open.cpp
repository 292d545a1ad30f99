// Opening documents in the desktop's browser: the help pages, through xdg-open or $BROWSER.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "platform/system.h"

extern char** environ;

namespace plat {

namespace {

bool childOutputShown = false;  // --verbose

// The copy of a help document handed to the browser: one per user, in the cache folder
// ($XDG_CACHE_HOME/orvanto/, else ~/.cache/orvanto/); empty when there is no such folder.
std::string HelpCopyPath() {
  const std::string base = UserFolder("XDG_CACHE_HOME", ".cache");
  return !base.empty() && MakeFolders(base + "/orvanto") ? base + "/orvanto/help.html" : "";
}

// The copy this program wrote, removed when the program ends.
std::string helpCopy;
void RemoveHelpCopy() {
  if (!helpCopy.empty()) ::unlink(helpCopy.c_str());
}

// The browser command: the first entry of $BROWSER (a colon-separated list by convention),
// else xdg-open.
std::string BrowserProgram() {
  const char* b = std::getenv("BROWSER");
  if (b && *b) {
    std::string list = b;
    std::string first = list.substr(0, list.find(':'));
    const size_t a = first.find_first_not_of(" \t\r\n"), z = first.find_last_not_of(" \t\r\n");
    first = a == std::string::npos ? std::string() : first.substr(a, z - a + 1);
    if (!first.empty()) return first;
  }
  return "xdg-open";
}

}  // namespace

void ShowChildOutput(bool shown) { childOutputShown = shown; }

int ShellOpen(const std::string& path) {
  constexpr int kOpened = 33, kNotFound = 2;
  auto bytes = ReadFileBytes(path);
  if (!bytes) return kNotFound;
  // The help documents are HTML under another name; a browser wants the extension. Each
  // opening replaces the one copy whole, so a browser still showing the last one is unharmed.
  std::string file = HelpCopyPath();
  if (file.empty() || !ReplaceFile(file, *bytes)) return kNotFound;
  if (helpCopy.empty()) std::atexit(RemoveHelpCopy);
  helpCopy = file;

  std::string program = BrowserProgram();
  std::vector<char*> argv = {program.data(), file.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The browser has no business with the game's terminal input.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // Nor with its terminal output: xdg-open finding no browser writes a page of errors.
  if (!childOutputShown) {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  }
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    ::unlink(file.c_str());
    return kNotFound;
  }
  // xdg-open reports at once when it finds nothing to show the document with; a launcher
  // that is still busy after a moment has handed over to a browser.
  int status = 0;
  for (int waited = 0; waited < 1000; waited += 20) {
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) {
      if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return kOpened;
      ::unlink(file.c_str());
      return kNotFound;
    }
    if (r < 0 && errno != EINTR) return kOpened;
    usleep(20000);
  }
  // Reap the launcher when it exits so it does not linger as a zombie.
  std::thread([pid] {
    int st = 0;
    while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return kOpened;
}

}  // namespace plat
