// The real program in a real terminal: tmux, whose window is made narrower while the
// setup draws its progress line.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/prefix.h"
#include "support/test_locales.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Prefix;

/// Runs a shell command and returns its standard output.
std::string Output(const std::string& command) {
  std::string text;
  if (std::FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
    pclose(pipe);
  }
  return text;
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

/// A tmux server of the test's own, gone with it.
class Tmux {
 public:
  // UTF-8 whatever the test's own locale, so that wide names reach the window whole.
  Tmux()
      : base_("LC_ALL=C.UTF-8 tmux -u -L glimmora-e2e-" + std::to_string(getpid()) +
              " -f /dev/null ") {}
  ~Tmux() { Output(base_ + "kill-server 2>/dev/null"); }
  Tmux(const Tmux&) = delete;
  Tmux& operator=(const Tmux&) = delete;

  std::string Run(const std::string& arguments) const { return Output(base_ + arguments); }
  /// The rows of the window as they are on screen now, without the scrolled-off ones.
  std::vector<std::string> Screen() const {
    std::istringstream in(Run("capture-pane -p -t setup"));
    std::vector<std::string> rows;
    for (std::string row; std::getline(in, row);) rows.push_back(row);
    return rows;
  }

 private:
  std::string base_;
};

bool WaitFor(const std::function<bool()>& condition, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

TEST(TerminalResizeTest, ANarrowerWindowMidRunLeavesOneLineOfProgress) {
  ASSERT_EQ(std::system("command -v tmux >/dev/null"), 0) << "tmux is missing: scripts/deps.sh";
  // The list is Windows text: Japanese names in UTF-8 are Windows text where Wine's ANSI
  // code page is 65001, which a UTF-8 Hindi locale gives; the terminal is UTF-8 there too.
  std::string why;
  bool toolsMissing = false;
  const std::string locale =
      testing_support::PrepareLocale(testing_support::TestLocale::kHindiUtf8, &why, &toolsMissing);
  if (locale.empty() && toolsMissing) GTEST_SKIP() << why;
  if (locale.empty()) ADD_FAILURE() << why;
  Prefix prefix;
  const std::string viewer = prefix.MakeFolderOnC("Program Files/Glimmora");
  Prefix::WriteFile(prefix.drive_c() + "/windows/glimmora.ini",
                    "[Paths]\r\nProgramPath=C:\\Program Files\\Glimmora\\glimmora.exe\r\n");
  Prefix::WriteFile(viewer + "/sglmexec.exe", "#!/bin/sh\nexit 0\n");
  fs::permissions(viewer + "/sglmexec.exe", fs::perms::owner_all);
  const std::string package = prefix.root() + "/package";
  fs::create_directories(package);
  // A name that fills most of a 100-column line, on a file large enough to be copied
  // while the window changes: sparse, so nothing is laid down to make it.
  const std::string big = "a-picture-with-a-name-long-enough-to-fill-most-of-a-wide-line-" +
                          std::string(14, 'x') + ".jpg";
  Prefix::WriteFile(package + "/collectn.ini", "[General]\r\nBaseDir=Wide\r\n");
  Prefix::WriteFile(package + "/small.jpg", "small");
  Prefix::WriteFile(package + "/" + big, "");
  fs::resize_file(package + "/" + big, std::uintmax_t{1} << 29);
  Prefix::WriteFile(package + "/pics.aur", "album");
  Prefix::WriteFile(package + "/filelist.txt", "small.jpg\r\n" + big + "\r\npics.aur\r\n");
  const std::string done = prefix.root() + "/done";
  const std::string copying = viewer + "/Wide/" + big;

  Tmux tmux;
  // Lines before the setup's, as a shell session has: a terminal keeps the row of
  // the cursor when it rewraps, so the rows of a wrapped line end up above it.
  // The shell stays after the setup, so that the window keeps what it shows.
  const std::string command =
      "for n in 1 2 3 4 5 6; do echo before $n; done; cd " + Quoted(package) +
      " && env -u DISPLAY -u WAYLAND_DISPLAY " + "WINEPREFIX=" + Quoted(prefix.prefix()) + " " +
      Quoted(GLIMMORA_SETUP_PATH) + "; echo $? > " + Quoted(done) + "; exec sleep 120";
  const std::string script = prefix.root() + "/run.sh";
  Prefix::WriteFile(script, command + "\n");
  tmux.Run("new-session -d -s setup -x 100 -y 20 " + Quoted("sh " + Quoted(script)));
  ASSERT_TRUE(WaitFor(
      [&] {
        if (!fs::exists(copying)) return false;
        for (const std::string& row : tmux.Screen()) {
          if (row.find("a-picture-with") != std::string::npos) return true;
        }
        return false;
      },
      std::chrono::seconds(30)))
      << "the long line was never drawn";
  tmux.Run("resize-window -t setup -x 30");
  // Redrawn for the new width soon, not only when the large file is done.
  const auto progressRows = [&] {
    std::vector<std::string> shown;
    for (const std::string& row : tmux.Screen()) {
      if (row.find_first_not_of(' ') != std::string::npos && !row.starts_with("before ")) {
        shown.push_back(row);
      }
    }
    return shown;
  };
  EXPECT_TRUE(WaitFor([&] { return progressRows().size() == 1; }, std::chrono::seconds(1)))
      << testing::PrintToString(progressRows());
  ASSERT_FALSE(fs::exists(done)) << "the copy ended before the window changed: make it larger";
  ASSERT_TRUE(WaitFor([&] { return fs::exists(done); }, std::chrono::seconds(120)));
  EXPECT_EQ(Prefix::ReadFile(done), "0\n");

  EXPECT_EQ(progressRows(), std::vector<std::string>{"[########] Launching Glimmora"});
}

/// The rows of the window that show something other than the shell's "before" lines.
std::vector<std::string> ProgressRows(const Tmux& tmux) {
  std::vector<std::string> shown;
  for (const std::string& row : tmux.Screen()) {
    if (row.find_first_not_of(' ') != std::string::npos && !row.starts_with("before ")) {
      shown.push_back(row);
    }
  }
  return shown;
}

// Japanese names take two columns a character: fitted by characters, each redraw of
// the line wrapped and the window filled with copies of it. The names are listed in
// UTF-8, so the run is in a locale whose ANSI code page under Wine is UTF-8 itself.
TEST(TerminalResizeTest, WideNamesInANarrowWindowKeepOneLine) {
  ASSERT_EQ(std::system("command -v tmux >/dev/null"), 0) << "tmux is missing: scripts/deps.sh";
  // The list is Windows text: Japanese names in UTF-8 are Windows text where Wine's ANSI
  // code page is 65001, which a UTF-8 Hindi locale gives; the terminal is UTF-8 there too.
  std::string why;
  bool toolsMissing = false;
  const std::string locale =
      testing_support::PrepareLocale(testing_support::TestLocale::kHindiUtf8, &why, &toolsMissing);
  if (locale.empty() && toolsMissing) GTEST_SKIP() << why;
  ASSERT_FALSE(locale.empty()) << why;
  Prefix prefix;
  const std::string viewer = prefix.MakeFolderOnC("Program Files/Glimmora");
  Prefix::WriteFile(prefix.drive_c() + "/windows/glimmora.ini",
                    "[Paths]\r\nProgramPath=C:\\Program Files\\Glimmora\\glimmora.exe\r\n");
  Prefix::WriteFile(viewer + "/sglmexec.exe", "#!/bin/sh\nexit 0\n");
  fs::permissions(viewer + "/sglmexec.exe", fs::perms::owner_all);
  const std::string package = prefix.root() + "/package";
  fs::create_directories(package);
  Prefix::WriteFile(package + "/collectn.ini", "[General]\r\nBaseDir=Wide\r\n");
  // 21 characters, 42 columns, before the number.
  const std::string stem = "夕焼けの海と山の写真アルバムから選んだ一枚";
  std::string list;
  std::string middle;
  for (int i = 0; i < 400; ++i) {
    const std::string name = stem + "-" + std::to_string(1000 + i) + ".jpg";
    Prefix::WriteFile(package + "/" + name, "picture");
    list += name + "\r\n";
    if (i == 200) middle = name;
  }
  // One file halfway large enough to stop the setup while it copies: sparse, so that
  // nothing is laid down to make it.
  fs::resize_file(package + "/" + middle, std::uintmax_t{1} << 27);
  Prefix::WriteFile(package + "/pics.aur", "album");
  Prefix::WriteFile(package + "/filelist.txt", list + "pics.aur\r\n");
  const std::string pidFile = prefix.root() + "/pid";
  const std::string done = prefix.root() + "/done";

  Tmux tmux;
  // In the background of a shell without job control: the same terminal and process
  // group, and its process id known.
  const std::string command =
      "for n in 1 2 3 4 5 6; do echo before $n; done; cd " + Quoted(package) +
      "; env -u DISPLAY -u WAYLAND_DISPLAY LOCPATH=" + Quoted(testing_support::LocaleSearchPath()) +
      " LC_ALL=" + locale + " WINEPREFIX=" + Quoted(prefix.prefix()) + " " +
      Quoted(GLIMMORA_SETUP_PATH) + " & echo $! > " + Quoted(pidFile) + "; wait $!; echo $? > " +
      Quoted(done) + "; exec sleep 120";
  const std::string script = prefix.root() + "/run.sh";
  Prefix::WriteFile(script, command + "\n");
  tmux.Run("new-session -d -s setup -x 40 -y 20 " + Quoted("sh " + Quoted(script)));

  // Stopped halfway, while it copies the large file: one line, the name's first 12
  // characters (24 of the 24 columns beside the bar), not half of the 13th.
  ASSERT_TRUE(
      WaitFor([&] { return fs::exists(viewer + "/Wide/" + middle); }, std::chrono::seconds(60)));
  const pid_t setup = static_cast<pid_t>(std::stol(Prefix::ReadFile(pidFile)));
  // The line is redrawn ~30 times a second, so a copy this quick may be stopped before
  // its first progress line is drawn: let it go on a little until one is on screen.
  bool stoppedHalfway = false;
  std::vector<std::string> halfway;
  for (int attempt = 0; attempt < 100; ++attempt) {
    ASSERT_EQ(kill(setup, SIGSTOP), 0);
    stoppedHalfway = !fs::exists(viewer + "/Wide/pics.aur");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // tmux reads what was written
    halfway = ProgressRows(tmux);
    const bool barDrawn = !halfway.empty() && halfway.back().starts_with("[");
    if (!stoppedHalfway || barDrawn) break;
    kill(setup, SIGCONT);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  kill(setup, SIGCONT);
  ASSERT_TRUE(stoppedHalfway) << "the copy ended before it was stopped: make the file larger";
  ASSERT_EQ(halfway.size(), 1u) << testing::PrintToString(halfway);
  EXPECT_TRUE(halfway[0].ends_with("] 夕焼けの海と山の写真アル")) << halfway[0];

  ASSERT_TRUE(WaitFor([&] { return fs::exists(done); }, std::chrono::seconds(120)));
  EXPECT_EQ(Prefix::ReadFile(done), "0\n");
  EXPECT_EQ(ProgressRows(tmux), std::vector<std::string>{"[############] Launching Glimmora!"});
}

}  // namespace
