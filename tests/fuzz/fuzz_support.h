#pragma once
// Shared bits of the fuzz targets: a private folder for the files a reader takes from disk,
// and a check that stops the run with a message (libFuzzer keeps the input as a crash).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/files.h"

#define FUZZ_CHECK(cond)                                                                  \
  do {                                                                                    \
    if (!(cond)) {                                                                        \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond);       \
      std::abort();                                                                       \
    }                                                                                     \
  } while (0)

namespace fuzz {

// Under libFuzzer (not in the plain corpus replay), the door search of the world validator is
// left out for worlds with more doors than this: the search is exponential by nature and
// bounded by a state count, and a second of it per input would starve the fuzzer.
#ifdef ORVANTO_LIBFUZZER
constexpr long kMaxValidatedDoors = 24;
#else
constexpr long kMaxValidatedDoors = 1600;
#endif

// One folder per process, removed at exit; in memory where there is a tmpfs, since every
// write of the game flushes to disk.
class Folder {
 public:
  Folder() {
    std::string tmpl = std::filesystem::is_directory("/dev/shm") ? "/dev/shm/orvanto-fuzz-XXXXXX" : "/tmp/orvanto-fuzz-XXXXXX";
    if (!mkdtemp(tmpl.data())) std::abort();
    path = tmpl + "/";
  }
  ~Folder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;

  std::string path;

  // Replaces the file with exactly these bytes (no in-place tail).
  void Put(const std::string& name, const uint8_t* data, size_t size) const {
    std::FILE* f = std::fopen((path + name).c_str(), "wb");
    FUZZ_CHECK(f != nullptr);
    if (size) FUZZ_CHECK(std::fwrite(data, 1, size, f) == size);
    FUZZ_CHECK(std::fclose(f) == 0);
  }
  plat::Bytes Get(const std::string& name) const { return plat::ReadFileBytes(path + name).value_or(plat::Bytes{}); }
  void Remove(const std::string& name) const { ::unlink((path + name).c_str()); }
};

}  // namespace fuzz
