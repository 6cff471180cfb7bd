#pragma once
// The terminal front end: the setup without a display. The same procedure, the same
// half-second delay before it, the status line and the progress on standard output,
// each message box on standard error. No input is read.

#include <cstdio>
#include <functional>
#include <string>

#include "install/installer_view.h"

class TerminalView : public InstallerView {
 public:
  using Procedure = std::function<void(InstallerView&)>;

  /// `out` gets the status and progress, `err` the message boxes. When `isTerminal`
  /// the status line and a progress bar are redrawn in place on one line; otherwise
  /// each status change is one line and progress steps print nothing.
  TerminalView(std::string appTitle, Procedure procedure, std::FILE* out, std::FILE* err,
               bool isTerminal, unsigned startDelayMs = 500);
  /// Standard output and standard error, in place when standard output is a terminal.
  explicit TerminalView(std::string appTitle);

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

 private:
  /// Redraws the line in place ("\r", the line, clear to its end); no flush.
  void DrawLine();
  /// Ends a line drawn in place, so that what follows starts on a line of its own.
  void EndLine();
  void WriteBox(const std::string& text);

  std::string m_strAppTitle;
  Procedure m_procedure;
  std::FILE* m_out;
  std::FILE* m_err;
  bool m_bTerminal;
  unsigned m_nStartDelayMs;
  int m_nColumns = 80;

  std::string m_strStatus;
  int m_nMaximum = 0;
  int m_nPosition = 0;
  bool m_bLineOpen = false;
  int m_nResult = -1;
};
