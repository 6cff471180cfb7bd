#pragma once
// The terminal front end: the setup without a display. The same procedure, the same
// half-second delay before it, the status line and the progress on standard output,
// each message box on standard error. No input is read.

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "install/procedure_runner.h"

/// How the line drawn in place suits the terminal.
struct TerminalLook {
  /// The terminal's width at this moment; 0 when unknown. Unset: asked of the
  /// output descriptor, 80 when it does not say.
  std::function<int()> columns;
  /// The terminal takes ESC [ K and cursor movement (TERM is not dumb); otherwise a
  /// shorter line is cleared with blanks.
  bool controls = true;
  /// The least time between two redraws; a change within it is drawn when it ends,
  /// so the last state is always on screen, and a change of width is followed within
  /// a few times this. 0 draws every change at once.
  unsigned redrawIntervalMs = 0;
};

class TerminalView : public InstallerView {
 public:
  /// `out` gets the status and progress, `err` the message boxes. When `isTerminal`
  /// the status line and a progress bar are redrawn in place on one line, fitted to
  /// the width at each redraw; otherwise each status change is one line (buffered,
  /// flushed before each message and at the end) and progress steps print nothing.
  TerminalView(std::string appTitle, Procedure procedure, std::FILE* out, std::FILE* err,
               bool isTerminal, unsigned startDelayMs = 500, TerminalLook look = {});
  /// Standard output and standard error, in place and at most ~30 times a second when
  /// standard output is a terminal.
  explicit TerminalView(std::string appTitle);
  ~TerminalView() override;
  TerminalView(const TerminalView&) = delete;
  TerminalView& operator=(const TerminalView&) = delete;

  /// Waits the start delay, runs the procedure once and returns the exit status:
  /// 0 after OnOK, 1 after OnCancel (or when it ended neither way), 2 when a file
  /// error or lack of memory ended it (the error is written to `err`).
  int Run();

  void SetStatusText(const std::string& text) override;
  void SetProgressRange(int maximum) override;
  void SetProgressPosition(int position) override;
  void MessageBox(const std::string& text) override;
  void MessageBoxById(int stringId) override;
  void BeginWaitCursor() override {}
  void EndWaitCursor() override {}
  void OnOK() override;
  void OnCancel() override;
  void WriteNote(const std::string& text) override;

 private:
  using Clock = std::chrono::steady_clock;

  /// Draws the changed state now, or leaves it to the drawing thread when the last
  /// redraw was too recent. Called with lock_ held.
  void Changed(std::unique_lock<std::mutex>& lock);
  /// Redraws the line in place and flushes it. Called with lock_ held.
  void DrawLine();
  /// Draws what is pending and ends a line drawn in place, so that what follows
  /// starts on a line of its own. Called with lock_ held.
  void EndLine();
  /// The drawing thread: draws a pending change once the interval has passed, and
  /// redraws the line when the terminal's width changes while nothing else does (a
  /// large file being copied).
  void DrawLater();
  void WriteBox(const std::string& text);

  std::string app_title_;
  Procedure procedure_;
  std::FILE* out_;
  std::FILE* err_;
  bool is_terminal_;
  unsigned start_delay_ms_;
  TerminalLook look_;

  std::mutex lock_;
  std::condition_variable wake_;
  std::thread drawer_;
  bool stopping_ = false;
  bool pending_ = false;
  Clock::time_point last_draw_{};

  std::string status_;
  int maximum_ = 0;
  int position_ = 0;
  bool line_open_ = false;
  /// Width in screen columns of the line on screen, and of the terminal it was drawn on.
  int drawn_length_ = 0;
  int drawn_columns_ = 0;
  int result_ = -1;
};

/// The line drawn in place, without the leading "\r" and the clearing: the bar
/// (20 cells, fewer below 64 columns, none below 30) and the status fitted to
/// `columns` - 1 screen columns (a wide character takes two, and is never split),
/// control characters shown as '?'.
///
///   80 columns, 1 of 2, "b.jpg"     => [##########----------] b.jpg
///   40 columns, 1 of 2, "b.jpg"     => [######------] b.jpg
///   20 columns, 1 of 2, "b.jpg"     => b.jpg
///   no range, "a\rb"                => a?b
///   10 columns, no range, "写真.jpg" => 写真.jpg  (8 columns)
///    6 columns, no range, "写真.jpg" => 写真.   (5 columns)
std::string ProgressLine(const std::string& status, int position, int maximum, int columns);
