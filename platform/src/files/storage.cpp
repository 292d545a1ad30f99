#include "files/storage.h"

namespace plat {

void FileWritten(const std::string&) {}  // the disk keeps it

}  // namespace plat
