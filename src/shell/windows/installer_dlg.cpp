#include "shell/windows/installer_dlg.h"

#include <commctrl.h>

#include <algorithm>
#include <utility>

#include "install/string_table.h"
#include "platform/process/interrupts.h"
#include "shell/help_command.h"
#include "shell/windows/box_text.h"
#include "shell/windows/elide.h"

namespace {

/// The system's help engine, opened on the file at a help context.
bool OpenWithWinHelp(HWND owner, const std::string& helpFilePath, DWORD helpContext) {
  return ::WinHelpA(owner, helpFilePath.c_str(), HELP_CONTEXT, helpContext) != FALSE;
}

HCURSOR SystemCursor(LPCSTR id) { return ::LoadCursorA(nullptr, id); }
HCURSOR WaitCursor() { return SystemCursor(reinterpret_cast<LPCSTR>(IDC_WAIT)); }
HCURSOR ArrowCursor() { return SystemCursor(reinterpret_cast<LPCSTR>(IDC_ARROW)); }

}  // namespace

CInstallerDlg::CInstallerDlg(std::string appTitle, std::string helpFilePath, Procedure procedure,
                             HINSTANCE instance)
    : m_strAppTitle(std::move(appTitle)),
      m_strHelpFilePath(std::move(helpFilePath)),
      m_procedure(std::move(procedure)),
      m_hInstance(instance),
      m_helpOpener(OpenWithWinHelp) {
  m_hIcon = ::LoadIconA(m_hInstance, MAKEINTRESOURCEA(IDI_MAINFRAME));
  // Its own image for the small size: the 32 x 32 one shrunk by the system would blur.
  m_hSmallIcon = static_cast<HICON>(::LoadImageA(m_hInstance, MAKEINTRESOURCEA(IDI_MAINFRAME),
                                                 IMAGE_ICON, ::GetSystemMetrics(SM_CXSMICON),
                                                 ::GetSystemMetrics(SM_CYSMICON), LR_SHARED));
}

CInstallerDlg::~CInstallerDlg() {
  while (m_nWaitCursors > 0) EndWaitCursor();
}

INT_PTR CInstallerDlg::DoModal() {
  const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_PROGRESS_CLASS};
  ::InitCommonControlsEx(&controls);
  const INT_PTR result = ::DialogBoxParamA(m_hInstance, MAKEINTRESOURCEA(IDD_INSTALLER), nullptr,
                                           DialogProc, reinterpret_cast<LPARAM>(this));
  m_hWnd = nullptr;
  m_progress = nullptr;
  m_status = nullptr;
  m_state = State::kEnded;
  return result;
}

INT_PTR CALLBACK CInstallerDlg::DialogProc(HWND window, UINT message, WPARAM wParam,
                                           LPARAM lParam) noexcept {
  auto* dialog = reinterpret_cast<CInstallerDlg*>(::GetWindowLongPtrA(window, DWLP_USER));
  if (message == WM_INITDIALOG) {
    dialog = reinterpret_cast<CInstallerDlg*>(lParam);
    ::SetWindowLongPtrA(window, DWLP_USER, lParam);
    dialog->m_hWnd = window;
  }
  // The messages before WM_INITDIALOG (the font, the frame) are the system's.
  if (dialog == nullptr) return FALSE;
  return dialog->OnMessage(message, wParam, lParam);
}

INT_PTR CInstallerDlg::OnMessage(UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      return OnInitDialog();
    case WM_PAINT:
      return OnPaint() ? TRUE : FALSE;
    case WM_QUERYDRAGICON:
      return reinterpret_cast<INT_PTR>(m_hIcon);
    case WM_TIMER:
      OnTimer();
      return TRUE;
    case WM_COMMAND:
      OnCommand(LOWORD(wParam));
      return TRUE;
    case WM_SETCURSOR:
      if (!OnSetCursor()) return FALSE;
      ::SetWindowLongPtrA(m_hWnd, DWLP_MSGRESULT, TRUE);
      return TRUE;
    case WM_HELP:
      OnHelpKey();
      return TRUE;
    default:
      return FALSE;
  }
}

BOOL CInstallerDlg::OnInitDialog() {
  m_progress = ::GetDlgItem(m_hWnd, IDC_PROGRESS);
  m_status = ::GetDlgItem(m_hWnd, IDC_STATUS);
  // The status line shows a file's name: an '&' in it is no mnemonic. (One too long
  // for the line is fitted to it when it is painted.)
  if (m_status != nullptr) {
    const LONG_PTR style = ::GetWindowLongPtrA(m_status, GWL_STYLE);
    ::SetWindowLongPtrA(m_status, GWL_STYLE, style | SS_NOPREFIX);
  }
  ::SendMessageA(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
  ::SendMessageA(m_hWnd, WM_SETICON, ICON_SMALL,
                 reinterpret_cast<LPARAM>(m_hSmallIcon != nullptr ? m_hSmallIcon : m_hIcon));
  CentreInWorkArea();
  // When the timer cannot be made, nothing starts the installation: the dialog waits
  // for the user to close it.
  ::SetTimer(m_hWnd, kTimerId, kTimerIntervalMs, nullptr);
  return TRUE;
}

void CInstallerDlg::CentreInWorkArea() {
  // The template has no position of its own and the dialog no owner: it goes to the
  // middle of the primary monitor's work area, its caption never above or left of it.
  RECT work{};
  RECT window{};
  if (!::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0) || !::GetWindowRect(m_hWnd, &window)) {
    return;
  }
  const LONG width = window.right - window.left;
  const LONG height = window.bottom - window.top;
  const LONG x = std::max(work.left, work.left + (work.right - work.left - width) / 2);
  const LONG y = std::max(work.top, work.top + (work.bottom - work.top - height) / 2);
  ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CInstallerDlg::OnTimer() {
  ::KillTimer(m_hWnd, kTimerId);
  if (m_bInstallStarted || m_state != State::kWaiting) return;
  m_bInstallStarted = true;
  m_state = State::kInstalling;
  ProcedureOutcome outcome;
  {
    // The procedure stays on this thread; the copy asks for interrupts between two
    // buffers, and there the window takes its input (Escape, the close box) and
    // answers the system, at most once a frame.
    const platform::InterruptPoll poll([this] { HandleEventsDuringCopy(); });
    outcome = RunProcedure(m_procedure, *this);
  }
  m_procedureEnd = outcome.end;
  switch (outcome.end) {
    case ProcedureEnd::kFileError:
      ReportFrameworkError(outcome.errorText, MB_ICONHAND);
      return;
    case ProcedureEnd::kOutOfMemory:
      ReportFrameworkError(outcome.errorText, MB_ICONEXCLAMATION | MB_SYSTEMMODAL);
      return;
    case ProcedureEnd::kStopped:
      m_pendingResult = IDCANCEL;
      break;
    case ProcedureEnd::kReturned:
      break;
  }
  PaintChanges(true);
  // What no box has told yet is told before the dialog goes: how far a stopped copy
  // came, a launcher that did not start. The installation itself is over, so the box
  // informs rather than warns.
  if (!m_notes.empty()) ShowMessageBox("", MB_ICONINFORMATION);
  if (m_pendingResult) {
    EndDialog(*m_pendingResult);
  } else {
    m_state = State::kIdle;
  }
}

void CInstallerDlg::HandleEventsDuringCopy() {
  const auto now = std::chrono::steady_clock::now();
  if (now - m_lastEvents < FramePacer::kFrame) return;
  m_lastEvents = now;
  // A change held back by its call (a name right after another) is painted once its
  // frame is over, not only with the next call, which a large file keeps waiting.
  PaintChanges(false);
  MSG msg;
  while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // Not ours to take: left for the loop that ends with it.
      ::PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (!::IsDialogMessageA(m_hWnd, &msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
  }
}

void CInstallerDlg::OnCommand(int id) {
  // While the procedure runs it decides how the dialog ends: Escape, the close box
  // and Alt+F4 (which the system turns into Cancel) only ask it to stop, at its next
  // buffer; Enter does nothing.
  switch (id) {
    case IDOK:
      if (m_state != State::kInstalling) OnOK();
      break;
    case IDCANCEL:
      if (m_state == State::kInstalling) {
        platform::RequestStop();
      } else {
        OnCancel();
      }
      break;
    default:
      break;
  }
}

void CInstallerDlg::EndDialog(INT_PTR result) {
  ::KillTimer(m_hWnd, kTimerId);
  PaintChanges(true);
  m_state = State::kEnded;
  ::EndDialog(m_hWnd, result);
}

void CInstallerDlg::OnOK() {
  if (m_state == State::kInstalling) {
    m_pendingResult = IDOK;
  } else if (m_state != State::kEnded) {
    EndDialog(IDOK);
  }
}

void CInstallerDlg::OnCancel() {
  if (m_state == State::kInstalling) {
    m_pendingResult = IDCANCEL;
  } else if (m_state != State::kEnded) {
    EndDialog(IDCANCEL);
  }
}

bool CInstallerDlg::OnPaint() {
  if (!::IsIconic(m_hWnd)) return false;
  PAINTSTRUCT paint;
  HDC dc = ::BeginPaint(m_hWnd, &paint);
  ::SendMessageA(m_hWnd, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  const SIZE icon{::GetSystemMetrics(SM_CXICON), ::GetSystemMetrics(SM_CYICON)};
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  const POINT at =
      MinimizedIconOrigin(SIZE{client.right - client.left, client.bottom - client.top}, icon);
  ::DrawIcon(dc, at.x, at.y, m_hIcon);
  ::EndPaint(m_hWnd, &paint);
  return true;
}

bool CInstallerDlg::OnSetCursor() {
  if (m_nWaitCursors == 0 || m_bBoxOpen) return false;
  ::SetCursor(WaitCursor());
  return true;
}

void CInstallerDlg::OnHelpKey() {
  // Shift+F1, Ctrl+F1 and Alt+F1 are no Help command.
  if (::GetKeyState(VK_SHIFT) < 0 || ::GetKeyState(VK_CONTROL) < 0 || ::GetKeyState(VK_MENU) < 0) {
    return;
  }
  OnHelp();
}

void CInstallerDlg::OnHelp() {
  if (!m_helpOpener || !m_helpOpener(m_hWnd, m_strHelpFilePath, m_dwHelpContext)) {
    ShowMessageBox(kFailedToLaunchHelpText, MB_ICONEXCLAMATION);
  }
}

void CInstallerDlg::SetHelpOpener(HelpOpener opener) { m_helpOpener = std::move(opener); }

void CInstallerDlg::SetPaintClock(const FramePacer::Clock& clock) {
  m_statusPacer.SetClock(clock);
  m_progressPacer.SetClock(clock);
}

std::string CInstallerDlg::StatusText() const { return m_strStatus; }

void CInstallerDlg::SetStatusText(const std::string& text) {
  m_strStatus = text;
  m_bStatusChanged = true;
  PaintChanges(m_state != State::kInstalling);
}

void CInstallerDlg::SetProgressRange(int maximum) {
  // Painted with the next step, or before a box or the end. The full range: a list
  // of more than 65,535 files still ends with a full bar.
  ::SendMessageA(m_progress, PBM_SETRANGE32, 0, maximum);
  ::SendMessageA(m_progress, PBM_SETPOS, 0, 0);
  m_nProgressPos = 0;
  m_bProgressChanged = true;
}

void CInstallerDlg::SetProgressPosition(int position) {
  m_nProgressPos = position;
  m_bProgressChanged = true;
  PaintChanges(m_state != State::kInstalling);
}

void CInstallerDlg::PaintChanges(bool finalState) {
  if (!m_bStatusChanged && !m_bProgressChanged) return;
  // The procedure holds the thread: a held change waits for its next call, for the
  // copy's next interrupt check, or for the box or the end, which paint what is held.
  const bool due = finalState || (m_bStatusChanged && m_statusPacer.FrameOver()) ||
                   (m_bProgressChanged && m_progressPacer.FrameOver());
  if (!due) return;
  if (m_bStatusChanged) {
    ::SetWindowTextA(m_status, FittedStatus().c_str());
    ::UpdateWindow(m_status);
    m_statusPacer.Painted();
  }
  if (m_bProgressChanged) {
    ::SendMessageA(m_progress, PBM_SETPOS, static_cast<WPARAM>(m_nProgressPos), 0);
    ::UpdateWindow(m_progress);
    m_progressPacer.Painted();
  }
  m_bStatusChanged = false;
  m_bProgressChanged = false;
}

std::string CInstallerDlg::FittedStatus() const {
  RECT line{};
  if (m_status == nullptr || !::GetClientRect(m_status, &line)) return m_strStatus;
  HDC dc = ::GetDC(m_status);
  if (dc == nullptr) return m_strStatus;
  const HGDIOBJ previous =
      ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageA(m_status, WM_GETFONT, 0, 0)));
  const std::string fitted =
      ElideMiddle(m_strStatus, line.right - line.left, [dc](const std::string& text) {
        SIZE size{};
        ::GetTextExtentPoint32A(dc, text.data(), static_cast<int>(text.size()), &size);
        return static_cast<int>(size.cx);
      });
  ::SelectObject(dc, previous);
  ::ReleaseDC(m_status, dc);
  return fitted;
}

void CInstallerDlg::MessageBox(const std::string& text) {
  ShowMessageBox(text, MB_ICONEXCLAMATION);
}

void CInstallerDlg::MessageBoxById(int stringId) {
  // F1 in the box asks for the help of its text.
  m_dwHelpContext = kStringHelpContextBase + static_cast<DWORD>(stringId);
  ShowMessageBox(LoadString(stringId), MB_ICONEXCLAMATION);
  m_dwHelpContext = kDialogHelpContext;
}

void CInstallerDlg::BeginWaitCursor() {
  ++m_nWaitCursors;
  ::SetCursor(WaitCursor());
}

void CInstallerDlg::EndWaitCursor() {
  if (m_nWaitCursors == 0) return;
  if (--m_nWaitCursors == 0) ::SetCursor(ArrowCursor());
}

void CInstallerDlg::WriteNote(const std::string& text) {
  InstallerView::WriteNote(text);
  m_notes.push_back(text);
}

void CInstallerDlg::ReportFrameworkError(const std::string& text, UINT style) {
  // The procedure was abandoned where the error arose: its wait cursor goes first,
  // then the box, and the dialog stays open until the user closes it.
  while (m_nWaitCursors > 0) EndWaitCursor();
  m_pendingResult.reset();
  m_bEndedByError = true;
  m_state = State::kIdle;
  ShowMessageBox(text, style);
}

void CInstallerDlg::ShowMessageBox(const std::string& text, UINT style) {
  // The box is read against the state it reports on.
  PaintChanges(true);
  const std::string shown = TextWithNotes(text, NotesText(m_notes));
  m_notes.clear();
  // The box waits for the user: the wait cursor must not stay over the dialog.
  m_bBoxOpen = true;
  if (m_nWaitCursors > 0) ::SetCursor(ArrowCursor());
  ::MessageBoxA(m_hWnd, shown.c_str(), m_strAppTitle.c_str(), MB_OK | style);
  m_bBoxOpen = false;
  if (m_nWaitCursors > 0) ::SetCursor(WaitCursor());
}
