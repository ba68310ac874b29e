// Shared set-up of the season manager's tests: a fresh temporary folder as
// the current directory and the headless console at 80x43.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "toolkit/text_output.h"

namespace hl = pf::headless;

class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string templ = (std::filesystem::temp_directory_path() / "kestrimo-XXXXXX").string();
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    folder_ = templ;
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_);
    hl::Start();
    hl::SetFlushKeepsScript(true);
    SetTextLines(43);
    Color(7, 0);
    Cls();
  }
  void TearDown() override {
    std::filesystem::current_path(previous_);
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }

  static void writeFile(const std::string& name, const std::string& bytes) {
    std::ofstream out(name, std::ios::binary);
    out << bytes;
  }
  static std::string readFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static bool exists(const std::string& name) { return std::filesystem::exists(name); }
  // A text file of CR LF lines.
  static void writeLines(const std::string& name, const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& l : lines) bytes += l + "\r\n";
    writeFile(name, bytes);
  }
  static std::string row(int r) { return hl::RowText(r); }

  std::filesystem::path folder_;
  std::filesystem::path previous_;
};
