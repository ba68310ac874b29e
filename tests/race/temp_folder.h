// A fixture that runs each test in a fresh, empty current folder of its own,
// removed afterwards.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace vantro {

class InFreshFolder : public ::testing::Test {
 protected:
  explicit InFreshFolder(std::string prefix) : prefix_(std::move(prefix)) {}
  void SetUp() override {
    saved_ = std::filesystem::current_path();
    dir_ = std::filesystem::temp_directory_path() /
           (prefix_ + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    std::filesystem::current_path(saved_);
    std::filesystem::remove_all(dir_);
  }
  std::string prefix_;
  std::filesystem::path saved_, dir_;
};

}  // namespace vantro
