// Shared fixture of the reliability tests: each test runs in a fresh folder
// under /tmp (the programs work on the current directory), with the headless
// console started, and can take a snapshot of the folder to prove that a
// refused input changed no file.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "platform/headless.h"

namespace reltest {

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Every file of a folder with its bytes.
using Snapshot = std::map<std::string, std::string>;
inline Snapshot TakeSnapshot(const std::filesystem::path& folder) {
  Snapshot s;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    if (e.is_regular_file()) s[e.path().filename().string()] = ReadFile(e.path().string());
  return s;
}

class InScratchFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "tarvex-rel-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_);
    pf::headless::Start();
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::current_path(previous_, ec);
    std::filesystem::remove_all(folder_, ec);
  }
  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
  std::filesystem::path previous_;
};

}  // namespace reltest
