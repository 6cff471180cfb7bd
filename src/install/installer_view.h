#pragma once
// What the installation procedure needs of the screen. The Qt dialog, the terminal
// front end and the tests' fake each implement it.

#include <string>

class InstallerView {
 public:
  virtual ~InstallerView() = default;

  /// Sets the status line and repaints it at once.
  virtual void SetStatusText(const std::string& text) = 0;
  /// Sets the progress range to 0..maximum and the position to 0, without a repaint.
  virtual void SetProgressRange(int maximum) = 0;
  /// Sets the progress position and repaints the bar at once.
  virtual void SetProgressPosition(int position) = 0;
  /// A modal message box with the text, the exclamation icon, one OK button and the
  /// application title as caption. Returns when the user has pressed OK.
  virtual void MessageBox(const std::string& text) = 0;
  /// The same for a text of the string table, shown by its id.
  virtual void MessageBoxById(int stringId) = 0;
  virtual void BeginWaitCursor() = 0;
  virtual void EndWaitCursor() = 0;
  /// End the dialog with OK or Cancel once the procedure has returned.
  virtual void OnOK() = 0;
  virtual void OnCancel() = 0;
  /// One line for standard error beside the message boxes, for the user at the
  /// terminal: where the viewer was looked for, why the copy stopped. Written as
  /// "<program>: <text>"; a front end that draws on the terminal ends its line first.
  virtual void WriteNote(const std::string& text);
};
