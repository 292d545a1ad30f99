// Opening documents from the page: the help page opens in a new tab of the player's browser,
// from its bytes in the page's data (a blob: address, shown as HTML whatever its name).
#include <emscripten.h>

#include "platform/files.h"
#include "platform/system.h"

namespace plat {

void ShowChildOutput(bool) {}  // the page starts no programs

int ShellOpen(const std::string& path) {
  constexpr int kOpened = 33, kNotFound = 2;
  auto bytes = ReadFileBytes(path);
  if (!bytes) return kNotFound;
  // A click opened it a moment ago: the browser lets a page open a tab for some seconds after
  // the player's click or key. A blocked tab is not found, as on a desktop with no browser.
  const int opened = EM_ASM_INT({
    const page = new Blob([HEAPU8.slice($0, $0 + $1)], {type : 'text/html'});
    const tab = window.open(URL.createObjectURL(page), '_blank');
    return tab ? 1 : 0;
  }, bytes->data(), int(bytes->size()));
  return opened ? kOpened : kNotFound;
}

}  // namespace plat
