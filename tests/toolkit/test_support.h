// Helpers of the toolkit tests: a fresh headless console, and a scratch
// folder that becomes the current directory for one test.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/headless.h"

namespace tktest {

class HeadlessTest : public ::testing::Test {
 protected:
  void SetUp() override { pf::headless::Start(); }
};

class ScratchDirTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    oldDir_ = std::filesystem::current_path();
    char tmpl[] = "/tmp/tarvex-toolkit-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    std::filesystem::current_path(oldDir_);
    std::error_code ec;
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(dir_, ec);
  }
  static void WriteFile(const std::string& name, std::string_view bytes) {
    std::ofstream f(name, std::ios::binary);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  static void MakeReadOnly(const std::string& name) {
    std::filesystem::permissions(name,
                                 std::filesystem::perms::owner_write |
                                     std::filesystem::perms::group_write |
                                     std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
  }

 private:
  std::filesystem::path oldDir_, dir_;
};

}  // namespace tktest
