// The real programs in a tmux pane of 80x43: KESTRIMO creates a season,
// hands over to VANTRO (which comes back on an empty year, and after a grid
// printout from its status panel on Q), and KESTRIMO lists the new files and
// shows a results file in its browser.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

std::string run(const std::string& cmd) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (p == nullptr) return out;
  char buf[4096];
  while (std::size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  pclose(p);
  return out;
}

std::string quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

class Pane {
 public:
  Pane() : socket_("kestrimo-e2e-" + std::to_string(::getpid())) {}
  ~Pane() { run(tmux("kill-server") + " 2>/dev/null"); }
  Pane(const Pane&) = delete;
  Pane& operator=(const Pane&) = delete;
  std::string tmux(const std::string& args) const { return "tmux -L " + socket_ + " -f /dev/null " + args; }
  void start(const std::string& cmd) { run(tmux("new-session -d -s t -x 80 -y 43 " + quote(cmd))); }
  void keys(const std::string& k) {
    run(tmux("send-keys -t t " + k));
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
  }
  void text(const std::string& t) { keys("-l " + quote(t)); }
  std::string screen() { return run(tmux("capture-pane -p -t t")); }
  bool waitFor(const std::string& what) {
    for (int i = 0; i < 100; ++i) {
      if (screen().find(what) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

 private:
  std::string socket_;
};

TEST(KestrimoInTmux, CreateASeasonRaceProgramAndBackThenBrowse) {
  if (run("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("kestrimo-e2e-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  {
    std::ofstream box(dir / "box1999.1", std::ios::binary);
    for (int i = 1; i <= 60; ++i) box << "Result line " << i << (i == 42 ? " the Race winner" : "") << "\r\n";
    box << "\x0C\r\n";
  }
  Pane p;
  p.start("cd " + quote(dir.string()) + " && " + TARVEX_BUILD_DIR "/KESTRIMO; echo EXIT:$?; sleep 60");
  ASSERT_TRUE(p.waitFor("MAIN MENU")) << p.screen();

  // Entry 12: a season of one entry.
  p.keys("End");
  p.keys("Up");
  p.keys("Enter");
  ASSERT_TRUE(p.waitFor("Race year  (4 digits + ENTER)?")) << p.screen();
  p.text("1999");
  p.keys("Enter");
  ASSERT_TRUE(p.waitFor("YEAR: 1999  ENTRY: 1")) << p.screen();
  for (const char* answer : {"14", "A.J. Foyt", "Coyote", "Coyote", "185.5", "1", "3"}) {
    p.text(answer);
    p.keys("Enter");
  }
  ASSERT_TRUE(p.waitFor("OK? or QUIT? (Y/N/Q)")) << p.screen();
  p.keys("q");
  ASSERT_TRUE(p.waitFor("MAIN MENU")) << p.screen();
  EXPECT_TRUE(std::filesystem::exists(dir / "RACE1999"));

  // Entry 1: the race program, and back with an empty year.
  p.keys("Enter");
  ASSERT_TRUE(p.waitFor("Enter Race year")) << p.screen();
  p.keys("Enter");
  ASSERT_TRUE(p.waitFor("MAIN MENU")) << p.screen();

  // Entry 1 again: a race of the new season; the starting grid goes to its
  // file from the race status panel, and Q there quits to the menu.
  p.keys("Enter");
  ASSERT_TRUE(p.waitFor("Enter Race year")) << p.screen();
  p.text("1999");
  p.keys("Enter");
  for (int i = 0; i < 4; ++i) p.keys("Enter");  // location, length, field, qualifying
  ASSERT_TRUE(p.waitFor("[F]ile")) << p.screen();
  p.keys("f");
  ASSERT_TRUE(p.waitFor("Enter POS# of Driver")) << p.screen();
  p.text("1");
  p.keys("Enter");
  ASSERT_TRUE(p.waitFor("(C)omputer")) << p.screen();
  p.keys("c");
  p.keys("q");
  ASSERT_TRUE(p.waitFor("MAIN MENU")) << p.screen();
  EXPECT_TRUE(std::filesystem::exists(dir / "grid1999"));

  // Entry 2 lists the grid the race wrote.
  p.keys("Down");
  p.keys("Enter");
  ASSERT_TRUE(p.waitFor("STARTING GRID FILES:")) << p.screen();
  EXPECT_NE(p.screen().find("grid1999"), std::string::npos) << p.screen();
  p.keys("Escape");
  ASSERT_TRUE(p.waitFor("MAIN MENU")) << p.screen();

  // Entry 11 lists the new season file (Esc leaves the picker).
  p.keys("End");
  p.keys("Up");
  p.keys("Up");
  p.keys("Enter");
  ASSERT_TRUE(p.waitFor("SEASON FILES:")) << p.screen();
  EXPECT_NE(p.screen().find("RACE1999"), std::string::npos) << p.screen();
  p.keys("Escape");
  ASSERT_TRUE(p.waitFor("MAIN MENU")) << p.screen();

  // Entry 3: the results file in the browser, found with F3.
  p.keys("Down");
  p.keys("Down");
  p.keys("Enter");
  ASSERT_TRUE(p.waitFor("RACE RESULT FILES:")) << p.screen();
  p.keys("Enter");
  ASSERT_TRUE(p.waitFor("F3:Search For Text")) << p.screen();
  p.keys("F3");
  ASSERT_TRUE(p.waitFor("Enter Search Text:")) << p.screen();
  p.text("race");
  p.keys("Enter");
  ASSERT_TRUE(p.waitFor("Result line 42 the Race winner")) << p.screen();
  p.keys("Escape");
  ASSERT_TRUE(p.waitFor("Do you want to view another file? (Y/N)")) << p.screen();
  p.keys("n");
  ASSERT_TRUE(p.waitFor("MAIN MENU")) << p.screen();
  p.keys("Escape");
  ASSERT_TRUE(p.waitFor("EXIT:0")) << p.screen();
  std::filesystem::remove_all(dir);
}

}  // namespace
