// The terminal back end for real: termcheck in a tmux pane of 80x43, keys
// sent with send-keys, the screen read with capture-pane, then SIGTERM, and
// the terminal must be as it was.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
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

class Tmux {
 public:
  Tmux() : socket_("tarvex-e2e-" + std::to_string(getpid())) {}
  ~Tmux() { run(tmux("kill-server") + " 2>/dev/null"); }
  Tmux(const Tmux&) = delete;
  Tmux& operator=(const Tmux&) = delete;

  std::string tmux(const std::string& args) const { return "tmux -L " + socket_ + " -f /dev/null " + args; }
  void start(const std::string& shellCommand) {
    run(tmux("new-session -d -s t -x 80 -y 43 " + quote(shellCommand)));
  }
  void keys(const std::string& k) { run(tmux("send-keys -t t " + k)); }
  std::string screen(bool colours = false) { return run(tmux(std::string("capture-pane -p -J ") + (colours ? "-e " : "") + "-t t")); }
  std::string format(const std::string& f) {
    std::string s = run(tmux("display-message -p -t t " + quote(f)));
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
  }
  // Waits until the pane shows `text`; false after five seconds.
  bool waitFor(const std::string& text) {
    for (int i = 0; i < 100; ++i) {
      if (screen().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  static std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
  }

 private:
  std::string socket_;
};

TEST(TerminalInTmux, TermcheckShowsKeyCodesAndSigtermRestoresTheTerminal) {
  if (run("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
  std::string pidFile = "/tmp/tarvex-e2e-" + std::to_string(getpid()) + ".pid";
  std::remove(pidFile.c_str());
  Tmux t;
  t.start(std::string(TARVEX_TERMCHECK) + " & echo $! > " + pidFile + "; wait $!; echo EXIT:$?; stty -a; sleep 60");
  ASSERT_TRUE(t.waitFor("Esc twice quits")) << t.screen();
  EXPECT_EQ(t.format("#{alternate_on}"), "1");

  std::string shown = t.screen();
  EXPECT_NE(shown.find("termcheck"), std::string::npos);
  EXPECT_NE(shown.find("☺ ☻ ♥ ♦ ♣ ♠"), std::string::npos);
  EXPECT_NE(shown.find("╔═╦╗"), std::string::npos);
  EXPECT_NE(shown.find("░ ▒ ▓ │ ┤"), std::string::npos);
  EXPECT_NE(t.screen(true).find("44m"), std::string::npos);  // blue backgrounds reach the pane

  t.keys("Up");
  t.keys("F3");
  t.keys("M-c");
  t.keys("Escape");
  ASSERT_TRUE(t.waitFor("key code    27  Esc")) << t.screen();
  shown = t.screen();
  for (const char* line : {"key code   -72  Up", "key code   -61  F3", "key code   -46  Alt+C"})
    EXPECT_NE(shown.find(line), std::string::npos) << line << "\n" << shown;
  ASSERT_TRUE(t.waitFor("Esc again to quit"));

  int pid = 0;
  std::ifstream(pidFile) >> pid;
  std::remove(pidFile.c_str());
  ASSERT_GT(pid, 0);
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  ASSERT_TRUE(t.waitFor("EXIT:143")) << t.screen();
  ASSERT_TRUE(t.waitFor("speed")) << t.screen();  // stty -a has run
  EXPECT_EQ(t.format("#{alternate_on}"), "0");
  EXPECT_EQ(t.format("#{cursor_flag}"), "1");
  shown = t.screen();
  EXPECT_NE(shown.find(" icanon "), std::string::npos) << shown;
  EXPECT_NE(shown.find(" echo "), std::string::npos) << shown;
  EXPECT_NE(shown.find(" icrnl "), std::string::npos) << shown;
  // The main screen is back: termcheck's own screen is gone from the pane.
  EXPECT_EQ(shown.find("Esc again to quit"), std::string::npos) << shown;
}

}  // namespace
