#pragma once
// A scratch folder that is also the player's data folder for the test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

class Scratch : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/orvanto-editor-test-XXXXXX";
    dir = mkdtemp(tmpl);
    dir += "/";
    const char* old = std::getenv("XDG_DATA_HOME");
    oldXdg = old ? old : "";
    setenv("XDG_DATA_HOME", (dir + "data").c_str(), 1);
  }
  void TearDown() override {
    if (oldXdg.empty())
      unsetenv("XDG_DATA_HOME");
    else
      setenv("XDG_DATA_HOME", oldXdg.c_str(), 1);
    std::filesystem::remove_all(dir);
  }
  std::string dir, oldXdg;
};
