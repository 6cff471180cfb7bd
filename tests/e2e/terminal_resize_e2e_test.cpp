// The real program in a real terminal: tmux, whose window is made narrower while the
// setup draws its progress line.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/prefix.h"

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
  Tmux() : base_("tmux -L glimmora-e2e-" + std::to_string(getpid()) + " -f /dev/null ") {}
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

}  // namespace
