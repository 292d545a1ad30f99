#pragma once
// Where the player's files are kept beyond the write itself. On the desktop a file written is
// kept by the disk; in the page the files live in memory and are copied to the browser's
// storage (IndexedDB) after every write, so a reload or a closed tab loses nothing.
#include <string>

namespace plat {

// Called by the one write path (ReplaceFile) after `path` was written and renamed into place.
void FileWritten(const std::string& path);

}  // namespace plat
