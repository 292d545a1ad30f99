#include "system/runtime_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace plat {

RuntimeLibrary::RuntimeLibrary(const char* override, const char* file, const char* what) : what_(what) {
  const char* name = std::getenv(override);
  name_ = name && *name ? name : file;
  lib_ = dlopen(name_.c_str(), RTLD_NOW | RTLD_LOCAL);
  ok_ = lib_ != nullptr;
  if (!ok_) std::fprintf(stderr, "orvanto: no %s: %s\n", what_.c_str(), dlerror());
}

void* RuntimeLibrary::Find(const char* symbol) {
  if (!lib_) return nullptr;
  void* fn = dlsym(lib_, symbol);
  if (!fn && ok_) std::fprintf(stderr, "orvanto: no %s: %s has no %s\n", what_.c_str(), name_.c_str(), symbol);
  ok_ = ok_ && fn;
  return fn;
}

}  // namespace plat
