#pragma once
// CInstallerDlg: the setup dialog, the program's one window. It shows a status line
// above a progress bar and, half a second after it is shown, runs the installation
// procedure once; the procedure reports through it and ends it. During the copy the
// window takes its input between two buffers (the copy's interrupt check), so that
// Escape and the close box stop it as Ctrl-C does in a terminal.

#include <QDialog>
#include <QIcon>
#include <QMessageBox>
#include <QString>
#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "install/install_collection.h"
#include "install/installer_view.h"
#include "install/procedure_runner.h"
#include "shell/dialog_units.h"
#include "shell/frame_pacer.h"
#include "shell/help_command.h"

class QLabel;
class ProgressBar;

class CInstallerDlg : public QDialog, public InstallerView {
  Q_OBJECT

 public:
  enum class State { kWaiting, kInstalling, kIdle, kEnded };

  /// The dialog template, in dialog units.
  static constexpr DialogRect kClientUnits{0, 0, 255, 44};
  static constexpr DialogRect kStatusUnits{7, 7, 235, 10};
  static constexpr DialogRect kProgressUnits{7, 23, 235, 12};

  /// A dialog without a parent, so that it has its own taskbar entry. `procedure` is
  /// what the first timer tick runs: the installation itself, or a test's stand-in.
  /// Laid out from the font as the template says, but never wider than the screen's
  /// available width: the status line is elided instead.
  explicit CInstallerDlg(QWidget* pParent = nullptr, Procedure procedure = InstallCollection);
  ~CInstallerDlg() override;

  /// Centres the dialog, starts the timer and runs the dialog modally. Returns
  /// QDialog::Accepted (OK) or QDialog::Rejected (Cancel).
  int DoModal();

  /// True when a file error or lack of memory ended the installation: the dialog
  /// then waited in the Idle state until the user closed it.
  bool EndedByError() const { return m_bEndedByError; }
  /// How the procedure ended: kReturned also when it never ran (the dialog was
  /// closed in its first half second).
  ProcedureEnd GetProcedureEnd() const { return m_procedureEnd; }
  State GetState() const { return m_state; }
  /// The dialog font's base units, from which the layout is measured.
  DialogBaseUnits GetBaseUnits() const;

  /// The latest status text given, whether it is painted yet or still held.
  QString StatusText() const;

  // InstallerView
  void SetStatusText(const std::string& text) override;
  void SetProgressRange(int maximum) override;
  void SetProgressPosition(int position) override;
  void MessageBox(const std::string& text) override;
  void MessageBoxById(int stringId) override;
  void BeginWaitCursor() override;
  void EndWaitCursor() override;
  void OnOK() override;
  void OnCancel() override;
  /// Written to standard error at once, and held for the user of the window: the next
  /// box shows it below its own text (informative text); one that no box carried is
  /// shown in a box of its own before the dialog ends.
  void WriteNote(const std::string& text) override;

  /// The Help command (F1): opens the help file named after the program file with
  /// the help opener, and says "Failed to launch help." when it cannot be started.
  void OnHelp();
  /// What OnHelp hands the help file to; the desktop's opener unless replaced.
  void SetHelpOpener(HelpOpener opener) { m_helpOpener = std::move(opener); }
  /// The clock that spaces the paints a frame apart; the steady clock unless replaced.
  void SetPaintClock(const FramePacer::Clock& clock) {
    m_statusPacer.SetClock(clock);
    m_progressPacer.SetClock(clock);
  }

  ProgressBar* m_progress;
  QLabel* m_status;
  /// The window icon, 16 x 16 and 32 x 32, from the program's resources.
  QIcon m_hIcon;

 public slots:
  void done(int result) override;

 protected:
  /// Sets the dialog up before it is shown: centring, the window icon and the timer.
  virtual void OnInitDialog();
  /// Shows a box modally; returns when the user has closed it.
  virtual void RunMessageBox(QMessageBox& box);

  void timerEvent(QTimerEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

 private:
  /// A box owned by the dialog: the text, the icon, one OK button, the application
  /// title as caption, and the notes held since the last box below the text.
  void ShowMessageBox(QMessageBox::Icon icon, const QString& text, Qt::WindowModality modality);
  void ShowMessageBox(QMessageBox::Icon icon, const std::string& text, Qt::WindowModality modality);
  /// Called when a file error or lack of memory escaped the procedure.
  void ReportFrameworkError(QMessageBox::Icon icon, const std::string& text,
                            Qt::WindowModality modality);
  /// The notes held, one a line, each beginning with a capital as a box's text does.
  QString TakeNotes();
  /// What the copy's interrupt check runs: at most once a frame, the changes held are
  /// painted and the window's events handled (Escape and the close box among them).
  void HandleEventsDuringCopy();
  /// Escape, the close box or Alt+F4 while the procedure runs: the copy stops at its
  /// next buffer. Before the copy it stops there at once; after it, too late to stop.
  void StopInstalling();
  /// Makes the dialog no wider than the available width of its screen, the frame the
  /// window manager adds counted once it is known, and centres it again when it
  /// had to shrink after it was placed.
  void FitToScreen();
  /// Puts the changed controls on screen in one paint: at once when `finalState` (a
  /// box or the end follows), otherwise once a changed control's last paint is a frame
  /// old.
  void PaintChanges(bool finalState);

  Procedure m_procedure;
  HelpOpener m_helpOpener = OpenWithDesktop;
  State m_state = State::kWaiting;
  int m_nTimerId = 0;
  bool m_bInstallStarted = false;
  bool m_bEndedByError = false;
  ProcedureEnd m_procedureEnd = ProcedureEnd::kReturned;
  int m_nWaitCursors = 0;
  /// The template's width in the dialog font: what the dialog is when the screen has
  /// room for it.
  int m_nTemplateWidth = 0;
  /// Notes written since the last box, in the system code page.
  std::vector<std::string> m_notes;
  /// When the window's events were last handled during the copy.
  std::chrono::steady_clock::time_point m_lastEvents{};
  /// The ending the procedure asked for, carried out once it has returned.
  std::optional<int> m_pendingResult;
  /// Each control is paced on its own: a file's name must not wait through its copy
  /// because the previous file's step was just painted.
  FramePacer m_statusPacer;
  FramePacer m_progressPacer;
  /// Changes not painted yet.
  bool m_bStatusChanged = false;
  bool m_bProgressChanged = false;
  /// A call left its change unpainted because its control was painted within the frame.
  bool m_bChangesHeld = false;
  /// A status text given while the procedure runs, put into the label only when it is
  /// painted: a new text costs the label layout, accessibility and repaint requests,
  /// which are then paid once a frame instead of once a file.
  std::optional<std::string> m_heldStatus;
};
