// The page's storage: the player's folder (/home/web_user: settings, saves, high scores, key
// bindings, the editor's worlds) is an IDBFS mount, read from IndexedDB before main runs
// (platform/web/pre.js) and written back after every write. Writes that come while a copy is
// under way are gathered into one more copy after it.
#include <emscripten.h>

#include "files/storage.h"

namespace plat {

void FileWritten(const std::string& path) {
  EM_ASM({ if (Module.orvantoFileWritten) Module.orvantoFileWritten(UTF8ToString($0)); }, path.c_str());
}

}  // namespace plat
