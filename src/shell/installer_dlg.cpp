#include "shell/installer_dlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <QTimerEvent>
#include <new>
#include <utility>

#include "install/string_table.h"
#include "platform/files/file_error.h"
#include "platform/text/code_page.h"
#include "shell/framework_text.h"
#include "shell/installer_app.h"
#include "shell/progress_bar.h"
#include "shell/window_icon.h"

namespace {

constexpr int kTimerIntervalMs = 500;

/// Qt takes 8-bit text as UTF-8; ours is in the system code page, which may be
/// another (ISO-8859-1, Shift_JIS), so it goes through the locale's conversion.
/// A byte that is no character there shows as U+FFFD.
QString FromSystemCodePage(const std::string& text) {
  const std::wstring wide = platform::ToWide(text);
  return QString::fromWCharArray(wide.data(), static_cast<qsizetype>(wide.size()));
}

QRect ToQRect(const DialogRect& rect) { return QRect(rect.x, rect.y, rect.width, rect.height); }

}  // namespace

CInstallerDlg::CInstallerDlg(QWidget* pParent, Procedure procedure)
    : QDialog(pParent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_progress(new ProgressBar(this)),
      m_status(new QLabel(this)),
      m_hIcon(LoadWindowIcon()),
      m_procedure(std::move(procedure)) {
  setWindowTitle(QStringLiteral("Glimmora Collection Setup"));
  m_status->setTextFormat(Qt::PlainText);
  m_status->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  // The template's layout, measured in the dialog font.
  const DialogBaseUnits base = GetBaseUnits();
  const DialogRect client = MapDialogRect(kClientUnits, base);
  setFixedSize(client.width, client.height);
  m_status->setGeometry(ToQRect(MapDialogRect(kStatusUnits, base)));
  m_progress->setGeometry(ToQRect(MapDialogRect(kProgressUnits, base)));
}

CInstallerDlg::~CInstallerDlg() {
  while (m_nWaitCursors > 0) EndWaitCursor();
}

DialogBaseUnits CInstallerDlg::GetBaseUnits() const {
  const QFontMetrics metrics(font());
  const int advance = metrics.horizontalAdvance(
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  return {AverageCharWidth(advance), metrics.height()};
}

int CInstallerDlg::DoModal() {
  OnInitDialog();
  return exec();
}

void CInstallerDlg::OnInitDialog() {
  // The template has no position of its own: the dialog goes to the middle of the
  // primary screen's work area.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    setGeometry(
        QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), screen->availableGeometry()));
  }
  // Both sizes go to the window; the window manager draws the one it needs (title
  // bar, task switcher, a minimized window).
  setWindowIcon(m_hIcon);
  // A precise timer: Qt's default (coarse) timer may fire up to 5 % early or late, and
  // the setup must neither start before its half second nor wait longer for nothing.
  m_nTimerId = startTimer(kTimerIntervalMs, Qt::PreciseTimer);
}

void CInstallerDlg::timerEvent(QTimerEvent*) {
  // Whatever timer it was, it is the tick: the installation timer is stopped and the
  // procedure runs, once in the life of the dialog.
  if (m_nTimerId != 0) {
    killTimer(m_nTimerId);
    m_nTimerId = 0;
  }
  if (m_bInstallStarted || m_state != State::kWaiting) return;
  m_bInstallStarted = true;
  m_state = State::kInstalling;
  try {
    m_procedure(*this);
  } catch (const platform::FileError& error) {
    ReportFrameworkError(QMessageBox::Critical, FileErrorText(error), Qt::WindowModal);
    return;
  } catch (const std::bad_alloc&) {
    ReportFrameworkError(QMessageBox::Warning, kOutOfMemoryText, Qt::ApplicationModal);
    return;
  }
  PaintChanges(true);
  if (m_pendingResult) {
    done(*m_pendingResult);
  } else {
    m_state = State::kIdle;
  }
}

void CInstallerDlg::ReportFrameworkError(QMessageBox::Icon icon, const std::string& text,
                                         Qt::WindowModality modality) {
  // The procedure was abandoned where the error arose: its wait cursor goes first,
  // then the box, and the dialog stays open until the user closes it.
  while (m_nWaitCursors > 0) EndWaitCursor();
  m_pendingResult.reset();
  m_bEndedByError = true;
  m_state = State::kIdle;
  ShowMessageBox(icon, text, modality);
}

void CInstallerDlg::keyPressEvent(QKeyEvent* event) {
  // Input is not handled while the procedure runs; it decides how the dialog ends.
  if (m_state == State::kInstalling) return;
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      OnOK();
      return;
    case Qt::Key_Escape:
      OnCancel();
      return;
    case Qt::Key_F1:
      // Shift+F1, Ctrl+F1 and Alt+F1 are no Help command.
      if ((event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == 0) {
        OnHelp();
      }
      return;
    default:
      QDialog::keyPressEvent(event);
  }
}

void CInstallerDlg::closeEvent(QCloseEvent* event) {
  if (m_state == State::kInstalling) {
    event->ignore();
    return;
  }
  OnCancel();
  event->accept();
}

void CInstallerDlg::done(int result) {
  if (m_nTimerId != 0) {
    killTimer(m_nTimerId);
    m_nTimerId = 0;
  }
  PaintChanges(true);
  m_state = State::kEnded;
  QDialog::done(result);
}

void CInstallerDlg::OnOK() {
  // While the procedure runs, the dialog ends only once it has returned.
  if (m_state == State::kInstalling) {
    m_pendingResult = QDialog::Accepted;
  } else if (m_state != State::kEnded) {
    accept();
  }
}

void CInstallerDlg::OnCancel() {
  if (m_state == State::kInstalling) {
    m_pendingResult = QDialog::Rejected;
  } else if (m_state != State::kEnded) {
    reject();
  }
}

void CInstallerDlg::OnHelp() {
  if (!m_helpOpener || !m_helpOpener(theApp.GetHelpFilePath())) {
    ShowMessageBox(QMessageBox::Warning, kFailedToLaunchHelpText, Qt::WindowModal);
  }
}

QString CInstallerDlg::StatusText() const {
  return m_heldStatus ? FromSystemCodePage(*m_heldStatus) : m_status->text();
}

void CInstallerDlg::SetStatusText(const std::string& text) {
  if (m_state == State::kInstalling) {
    m_heldStatus = text;
  } else {
    m_status->setText(FromSystemCodePage(text));
  }
  m_bStatusChanged = true;
  PaintChanges(false);
}

void CInstallerDlg::SetProgressRange(int maximum) {
  // Painted with the next step, or before a box or the end.
  m_progress->SetRange(0, maximum);
  m_progress->SetPos(0);
  m_bProgressChanged = true;
}

void CInstallerDlg::SetProgressPosition(int position) {
  m_progress->SetPos(position);
  m_bProgressChanged = true;
  PaintChanges(false);
}

void CInstallerDlg::PaintChanges(bool finalState) {
  if (!m_bStatusChanged && !m_bProgressChanged) return;
  // The event loop is blocked: a held change waits for the procedure's next call, or
  // for the box or the end, which paint whatever is held.
  const bool due = finalState || (m_bStatusChanged && m_statusPacer.FrameOver()) ||
                   (m_bProgressChanged && m_progressPacer.FrameOver());
  if (!due) return;
  if (m_heldStatus) {
    m_status->setText(FromSystemCodePage(*m_heldStatus));
    m_heldStatus.reset();
  }
  // Both controls are marked, then one synchronous paint of the window paints every
  // marked control: one flush to the screen.
  QWidget* const last = m_bStatusChanged ? static_cast<QWidget*>(m_status) : m_progress;
  if (m_bProgressChanged) m_progress->update();
  last->repaint();
  if (m_bStatusChanged) m_statusPacer.Painted();
  if (m_bProgressChanged) m_progressPacer.Painted();
  m_bStatusChanged = false;
  m_bProgressChanged = false;
}

void CInstallerDlg::MessageBox(const std::string& text) {
  ShowMessageBox(QMessageBox::Warning, text, Qt::WindowModal);
}

void CInstallerDlg::MessageBoxById(int stringId) {
  ShowMessageBox(QMessageBox::Warning, LoadString(stringId), Qt::WindowModal);
}

void CInstallerDlg::BeginWaitCursor() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  ++m_nWaitCursors;
}

void CInstallerDlg::EndWaitCursor() {
  if (m_nWaitCursors == 0) return;
  QApplication::restoreOverrideCursor();
  --m_nWaitCursors;
}

void CInstallerDlg::ShowMessageBox(QMessageBox::Icon icon, const std::string& text,
                                   Qt::WindowModality modality) {
  // The box is read against the state it reports on.
  PaintChanges(true);
  QMessageBox box(icon, FromSystemCodePage(theApp.GetAppTitle()), FromSystemCodePage(text),
                  QMessageBox::Ok, this);
  box.setTextFormat(Qt::PlainText);
  box.setWindowModality(modality);
  // The box waits for the user: the wait cursor must not stay over it.
  const int waitCursors = m_nWaitCursors;
  for (int i = 0; i < waitCursors; ++i) QApplication::restoreOverrideCursor();
  RunMessageBox(box);
  for (int i = 0; i < waitCursors; ++i) QApplication::setOverrideCursor(Qt::WaitCursor);
}

void CInstallerDlg::RunMessageBox(QMessageBox& box) { box.exec(); }
