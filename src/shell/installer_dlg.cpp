#include "shell/installer_dlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <QTimerEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "install/string_table.h"
#include "platform/process/interrupts.h"
#include "platform/text/code_page.h"
#include "shell/installer_app.h"
#include "shell/progress_bar.h"
#include "shell/status_line.h"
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

/// The screen whose available area the dialog is centred in and fitted to.
const QScreen* PlacementScreen() { return QGuiApplication::primaryScreen(); }

}  // namespace

CInstallerDlg::CInstallerDlg(QWidget* pParent, Procedure procedure)
    : QDialog(pParent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_progress(new ProgressBar(this)),
      m_status(new StatusLine(this)),
      m_hIcon(LoadWindowIcon()),
      m_procedure(std::move(procedure)) {
  setWindowTitle(QStringLiteral("Glimmora Collection Setup"));

  // The template's layout, measured in the dialog font: its margins and the gap
  // between the two controls, and their heights, as the template's edges map to
  // pixels; the controls take the width the dialog has.
  const DialogBaseUnits base = GetBaseUnits();
  const DialogRect client = MapDialogRect(kClientUnits, base);
  const DialogRect status = MapDialogRect(kStatusUnits, base);
  const DialogRect bar = MapDialogRect(kProgressUnits, base);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(status.x, status.y, client.width - (status.x + status.width),
                             client.height - (bar.y + bar.height));
  layout->setSpacing(bar.y - (status.y + status.height));
  m_status->setFixedHeight(status.height);
  m_progress->setFixedHeight(bar.height);
  layout->addWidget(m_status);
  layout->addWidget(m_progress);
  m_nTemplateWidth = client.width;
  setFixedSize(client.width, client.height);
  FitToScreen();
  layout->activate();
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
  FitToScreen();
  if (const QScreen* screen = PlacementScreen()) {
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

void CInstallerDlg::FitToScreen() {
  const QScreen* screen = PlacementScreen();
  if (screen == nullptr) return;
  const QRect available = screen->availableGeometry();
  // The window manager's frame is known once the window is shown; before, none.
  const int frame = frameGeometry().width() - width();
  const int fitted = std::max(1, std::min(m_nTemplateWidth, available.width() - frame));
  if (fitted == width()) return;
  setFixedWidth(fitted);
  // Shrunk once the frame is known: centred again, frame and all, as it was placed.
  if (frame > 0) {
    QRect frameRect = frameGeometry();
    frameRect.moveCenter(available.center());
    move(frameRect.topLeft());
  }
}

void CInstallerDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FitToScreen();
}

void CInstallerDlg::moveEvent(QMoveEvent* event) {
  QDialog::moveEvent(event);
  // The window manager has framed the window: its frame now counts.
  if (frameGeometry().width() > width()) FitToScreen();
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
  ProcedureOutcome outcome;
  {
    // The procedure stays on this thread; the copy asks for interrupts between two
    // buffers, and there the window takes its input (Escape, the close box) and
    // answers the window manager, at most once a frame.
    const platform::InterruptPoll poll([this] { HandleEventsDuringCopy(); });
    outcome = RunProcedure(m_procedure, *this);
  }
  m_procedureEnd = outcome.end;
  switch (outcome.end) {
    case ProcedureEnd::kFileError:
      ReportFrameworkError(QMessageBox::Critical, outcome.errorText, Qt::WindowModal);
      return;
    case ProcedureEnd::kOutOfMemory:
      ReportFrameworkError(QMessageBox::Warning, outcome.errorText, Qt::ApplicationModal);
      return;
    case ProcedureEnd::kStopped:
      m_pendingResult = QDialog::Rejected;
      break;
    case ProcedureEnd::kReturned:
      break;
  }
  PaintChanges(true);
  // What no box has told yet is told before the dialog goes: how far a stopped copy
  // came, a launcher that did not start. The installation itself is over, so the box
  // informs rather than warns.
  if (!m_notes.empty()) {
    ShowMessageBox(QMessageBox::Information, TakeNotes(), Qt::WindowModal);
  }
  if (m_state != State::kInstalling) return;  // ended from outside meanwhile
  if (m_pendingResult) {
    done(*m_pendingResult);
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
  if (m_bChangesHeld) PaintChanges(false);
  QCoreApplication::processEvents();
}

void CInstallerDlg::StopInstalling() { platform::RequestStop(); }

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
  // While the procedure runs it decides how the dialog ends; Escape only asks it to
  // stop, and other keys do nothing.
  if (m_state == State::kInstalling) {
    if (event->key() == Qt::Key_Escape) StopInstalling();
    return;
  }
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
    // The dialog ends once the procedure has stopped and said how far it came.
    event->ignore();
    StopInstalling();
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
    ShowMessageBox(QMessageBox::Warning, std::string(kFailedToLaunchHelpText), Qt::WindowModal);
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
  m_bChangesHeld = !due;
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

void CInstallerDlg::WriteNote(const std::string& text) {
  InstallerView::WriteNote(text);
  m_notes.push_back(text);
}

QString CInstallerDlg::TakeNotes() {
  QString notes;
  for (const std::string& note : m_notes) {
    QString line = FromSystemCodePage(note);
    if (!line.isEmpty()) line[0] = line[0].toUpper();
    if (!notes.isEmpty()) notes += QLatin1Char('\n');
    notes += line;
  }
  m_notes.clear();
  return notes;
}

void CInstallerDlg::ShowMessageBox(QMessageBox::Icon icon, const std::string& text,
                                   Qt::WindowModality modality) {
  ShowMessageBox(icon, FromSystemCodePage(text), modality);
}

void CInstallerDlg::ShowMessageBox(QMessageBox::Icon icon, const QString& text,
                                   Qt::WindowModality modality) {
  // The box is read against the state it reports on.
  PaintChanges(true);
  QMessageBox box(icon, FromSystemCodePage(theApp.GetAppTitle()), text, QMessageBox::Ok, this);
  box.setTextFormat(Qt::PlainText);
  // The box's own text stays as it is; what the terminal would have been told beside
  // it (where the viewer was looked for) goes below, where a user sees it unasked.
  if (!m_notes.empty()) {
    const QString notes = TakeNotes();
    box.setInformativeText(notes);
    // Plain, as the box's own text: a name is never taken for markup.
    for (QLabel* label : box.findChildren<QLabel*>()) {
      if (label->text() == notes) label->setTextFormat(Qt::PlainText);
    }
  }
  box.setWindowModality(modality);
  // The box waits for the user: the wait cursor must not stay over it.
  const int waitCursors = m_nWaitCursors;
  for (int i = 0; i < waitCursors; ++i) QApplication::restoreOverrideCursor();
  RunMessageBox(box);
  for (int i = 0; i < waitCursors; ++i) QApplication::setOverrideCursor(Qt::WaitCursor);
}

void CInstallerDlg::RunMessageBox(QMessageBox& box) { box.exec(); }
