#pragma once
// A shared library loaded at run time (dlopen) and its functions looked up by name. A
// missing library or function is said once on stderr, as "orvanto: no WHAT: REASON".
#include <string>

namespace plat {

class RuntimeLibrary {
 public:
  // `file` is the library's name, unless the environment variable `override` names another.
  RuntimeLibrary(const char* override, const char* file, const char* what);
  // The library stays loaded to the end: unloading it could leave its threads behind.
  template <class F>
  void Get(F& fn, const char* symbol) {
    fn = reinterpret_cast<F>(Find(symbol));
  }
  // Loaded, with every function asked for so far.
  bool Ok() const { return ok_; }

 private:
  void* Find(const char* symbol);
  void* lib_ = nullptr;
  std::string name_, what_;
  bool ok_ = false;
};

}  // namespace plat
