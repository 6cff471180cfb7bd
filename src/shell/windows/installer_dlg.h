#pragma once
// CInstallerDlg on Windows: the setup dialog, made from the program's dialog template
// (res/windows/glimmora-setup.rc.in), the program's one window. It shows a status line
// above a progress bar and, half a second after it is shown, runs the installation
// procedure once; the procedure reports through it and ends it. During the copy the
// window takes its input between two buffers (the copy's interrupt check), so that
// Escape and the close box stop it as Ctrl-C does in a console.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "install/installer_view.h"
#include "install/procedure_runner.h"
#include "platform/base/windows/windows_api.h"
#include "resource_ids.h"
#include "shell/frame_pacer.h"

/// Where a minimized dialog draws its icon: the middle of the client area, by signed
/// division that truncates toward zero, so that a client one or two pixels narrower
/// than the icon still puts it at 0:
///
///   client 36 x 40, icon 32 x 32  =>  (2, 4)
///   client 31 x 30, icon 32 x 32  =>  (0, 0)      (0 / 2, -1 / 2)
///   client 29 x 28, icon 32 x 32  =>  (-1, -1)    (-2 / 2, -3 / 2)
constexpr POINT MinimizedIconOrigin(SIZE client, SIZE icon) {
  return POINT{(client.cx - icon.cx + 1) / 2, (client.cy - icon.cy + 1) / 2};
}

class CInstallerDlg : public InstallerView {
 public:
  enum class State { kWaiting, kInstalling, kIdle, kEnded };

  /// Hands the help file to the help engine at a help context. False when the engine
  /// cannot be started; whether it then finds the file is its own business.
  using HelpOpener =
      std::function<bool(HWND owner, const std::string& helpFilePath, DWORD helpContext)>;

  /// The help context of the dialog, and the base of that of a box shown by string id.
  static constexpr DWORD kDialogHelpContext = 0x20000 + IDD_INSTALLER;
  static constexpr DWORD kStringHelpContextBase = 0x30000;
  /// Timer 1, and the half second after which it starts the installation.
  static constexpr UINT_PTR kTimerId = 1;
  static constexpr UINT kTimerIntervalMs = 500;

  /// A dialog without an owner, so that it has its own taskbar button. Message boxes
  /// carry `appTitle` as caption; F1 opens `helpFilePath`. `procedure` is what the
  /// first timer tick runs: the installation itself, or a test's stand-in. The
  /// template and the icon come from `instance`'s resources.
  CInstallerDlg(std::string appTitle, std::string helpFilePath, Procedure procedure,
                HINSTANCE instance = ::GetModuleHandleA(nullptr));
  ~CInstallerDlg() override;
  CInstallerDlg(const CInstallerDlg&) = delete;
  CInstallerDlg& operator=(const CInstallerDlg&) = delete;

  /// Initialises the progress bar's common control class, creates the dialog from its
  /// template and runs it modally. Returns IDOK, IDCANCEL, or -1 when the dialog could
  /// not be created (GetLastError says why).
  INT_PTR DoModal();

  /// The dialog's window while it exists; null before DoModal and after it returns.
  HWND GetSafeHwnd() const { return m_hWnd; }
  State GetState() const { return m_state; }
  /// True when a file error or lack of memory ended the installation: the dialog
  /// then waited in the Idle state until the user closed it.
  bool EndedByError() const { return m_bEndedByError; }
  /// How the procedure ended: kReturned also when it never ran (the dialog was
  /// closed in its first half second).
  ProcedureEnd GetProcedureEnd() const { return m_procedureEnd; }
  /// The latest status text given, whether it is painted yet or still held.
  std::string StatusText() const;

  /// The Help command (F1): hands the help file to the help opener at the dialog's
  /// help context, or at that of the box shown by string id that is open; says
  /// "Failed to launch help." when the opener cannot be started.
  void OnHelp();
  /// What OnHelp hands the help file to; the system's help engine (WinHelp) unless
  /// replaced.
  void SetHelpOpener(HelpOpener opener);
  /// The clock that spaces the paints a frame apart; the steady clock unless replaced.
  void SetPaintClock(const FramePacer::Clock& clock);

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
  /// box shows it below its own text; one that no box carried is shown in a box of
  /// its own before the dialog ends.
  void WriteNote(const std::string& text) override;

  /// Control 1000 and control 1001, once the dialog is initialised.
  HWND m_progress = nullptr;
  HWND m_status = nullptr;
  /// The window icon at the system's icon size (the task switcher, a minimized
  /// window) and at its small icon size (the title bar, the taskbar): the 32 x 32 and
  /// 16 x 16 images of icon 128, each drawn for its size. Shared: never destroyed.
  HICON m_hIcon = nullptr;
  HICON m_hSmallIcon = nullptr;

 protected:
  /// Binds the controls, sets the window icons, centres the dialog in the primary
  /// monitor's work area and starts timer 1. Returns TRUE: the system places the focus.
  virtual BOOL OnInitDialog();

  HWND m_hWnd = nullptr;

 private:
  /// No exception unwinds through the system's frames: none leaves the procedure but
  /// those RunProcedure tells apart, and any other ends the program here.
  static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam,
                                     LPARAM lParam) noexcept;
  /// One message for the dialog; the result is what the dialog procedure returns.
  INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  /// Whatever timer it was, it is the tick: timer 1 is stopped and the procedure runs,
  /// once in the life of the dialog.
  void OnTimer();
  void OnCommand(int id);
  /// Draws the icon while the dialog is minimized; false leaves the paint to the
  /// system.
  bool OnPaint();
  /// Keeps the wait cursor over the dialog while the procedure holds it and no box is
  /// open; false leaves the cursor to the system.
  bool OnSetCursor();
  /// F1: the Help command, unless Shift, Ctrl or Alt is held down.
  void OnHelpKey();
  void CentreInWorkArea();
  /// What the copy's interrupt check runs: at most once a frame, the changes held are
  /// painted and the window's messages handled (Escape and the close box among them).
  void HandleEventsDuringCopy();
  /// Called when a file error or lack of memory escaped the procedure.
  void ReportFrameworkError(const std::string& text, UINT style);
  /// A box owned by the dialog: the text and the notes held since the last box below
  /// it, one OK button, the application title as caption, `style` for the icon.
  void ShowMessageBox(const std::string& text, UINT style);
  /// Puts the changed controls on screen: at once when `finalState` (a box or the end
  /// follows), otherwise once a changed control's last paint is a frame old.
  void PaintChanges(bool finalState);
  /// The status text as the status line shows it: its middle elided when it is too
  /// wide for the line in the line's font.
  std::string FittedStatus() const;
  void EndDialog(INT_PTR result);

  std::string m_strAppTitle;
  std::string m_strHelpFilePath;
  Procedure m_procedure;
  HINSTANCE m_hInstance;
  HelpOpener m_helpOpener;
  State m_state = State::kWaiting;
  bool m_bInstallStarted = false;
  bool m_bEndedByError = false;
  ProcedureEnd m_procedureEnd = ProcedureEnd::kReturned;
  int m_nWaitCursors = 0;
  /// A box is open: the cursor over the dialog is the system's.
  bool m_bBoxOpen = false;
  /// The help context F1 asks for: the dialog's, or that of a box shown by id.
  DWORD m_dwHelpContext = kDialogHelpContext;
  /// Notes written since the last box, in the system code page.
  std::vector<std::string> m_notes;
  /// The ending the procedure asked for, carried out once it has returned.
  std::optional<INT_PTR> m_pendingResult;
  /// When the window's messages were last handled during the copy.
  std::chrono::steady_clock::time_point m_lastEvents{};
  /// Each control is paced on its own: a file's name must not wait through its copy
  /// because the previous file's step was just painted.
  FramePacer m_statusPacer;
  FramePacer m_progressPacer;
  /// What the controls are to show; given to them when they are painted, so that a
  /// new text or position costs the control's invalidation once a frame, not once a
  /// file.
  std::string m_strStatus;
  int m_nProgressPos = 0;
  bool m_bStatusChanged = false;
  bool m_bProgressChanged = false;
};
