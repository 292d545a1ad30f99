#include "files/storage.h"

#include "platform/files.h"

namespace plat {

void FileWritten(const std::string&) {}  // the disk keeps it

bool EndsWithoutShutDown() { return false; }

}  // namespace plat
