#include "shell/terminal_view.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <new>
#include <utility>

#include "install/install_collection.h"
#include "install/string_table.h"
#include "platform/files/file_error.h"
#include "platform/process/launcher.h"
#include "platform/text/code_page.h"
#include "shell/exit_status.h"
#include "shell/framework_text.h"

namespace {

constexpr int kBarCells = 20;

/// The status text fitted to `columns` characters, control characters shown as '?'
/// so that a carriage return in a file name cannot break the line drawn in place.
std::string FitToColumns(const std::string& text, int columns) {
  std::string fitted;
  std::size_t pos = 0;
  for (int used = 0; pos < text.size() && used < columns; ++used) {
    const std::size_t length = platform::CharLengthAt(text, pos);
    const unsigned char first = static_cast<unsigned char>(text[pos]);
    if (length == 1 && (first < 0x20 || first == 0x7F)) {
      fitted += '?';
    } else {
      fitted.append(text, pos, length);
    }
    pos += length;
  }
  return fitted;
}

}  // namespace

TerminalView::TerminalView(std::string appTitle, Procedure procedure, std::FILE* out,
                           std::FILE* err, bool isTerminal, unsigned startDelayMs)
    : m_strAppTitle(std::move(appTitle)),
      m_procedure(std::move(procedure)),
      m_out(out),
      m_err(err),
      m_bTerminal(isTerminal),
      m_nStartDelayMs(startDelayMs) {
  winsize size{};
  if (m_bTerminal && ioctl(fileno(m_out), TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
    m_nColumns = size.ws_col;
  }
}

TerminalView::TerminalView(std::string appTitle)
    : TerminalView(std::move(appTitle), InstallCollection, stdout, stderr,
                   isatty(STDOUT_FILENO) == 1) {}

int TerminalView::Run() {
  platform::SleepMilliseconds(m_nStartDelayMs);
  int status = kExitCancel;
  std::string error;
  try {
    m_procedure(*this);
    status = m_nResult == kExitOk ? kExitOk : kExitCancel;
  } catch (const platform::FileError& fileError) {
    error = FileErrorText(fileError);
    status = kExitError;
  } catch (const std::bad_alloc&) {
    error = kOutOfMemoryText;
    status = kExitError;
  }
  EndLine();
  std::fflush(m_out);
  if (!error.empty()) WriteBox(error);
  return status;
}

void TerminalView::SetStatusText(const std::string& text) {
  m_strStatus = text;
  if (m_bTerminal) {
    DrawLine();
  } else {
    std::fwrite(text.data(), 1, text.size(), m_out);
    std::fputc('\n', m_out);
  }
  std::fflush(m_out);
}

void TerminalView::SetProgressRange(int maximum) {
  m_nMaximum = maximum;
  m_nPosition = 0;
}

void TerminalView::SetProgressPosition(int position) {
  m_nPosition = position;
  if (!m_bTerminal) return;
  // Drawn now and shown with the next status change; the last step is shown at once.
  DrawLine();
  if (m_nPosition >= m_nMaximum) std::fflush(m_out);
}

void TerminalView::MessageBox(const std::string& text) {
  EndLine();
  std::fflush(m_out);
  WriteBox(text);
}

void TerminalView::MessageBoxById(int stringId) { MessageBox(LoadString(stringId)); }

void TerminalView::OnOK() { m_nResult = kExitOk; }

void TerminalView::OnCancel() { m_nResult = kExitCancel; }

void TerminalView::DrawLine() {
  std::string line = "\r";
  int room = m_nColumns - 1;  // the last column would wrap on some terminals
  if (m_nMaximum > 0) {
    const int position =
        m_nPosition < 0 ? 0 : (m_nPosition > m_nMaximum ? m_nMaximum : m_nPosition);
    const int filled = static_cast<int>(static_cast<long long>(position) * kBarCells / m_nMaximum);
    line += '[';
    line.append(static_cast<std::size_t>(filled), '#');
    line.append(static_cast<std::size_t>(kBarCells - filled), '-');
    line += "] ";
    room -= kBarCells + 3;
  }
  line += FitToColumns(m_strStatus, room);
  line += "\033[K";
  std::fwrite(line.data(), 1, line.size(), m_out);
  m_bLineOpen = true;
}

void TerminalView::EndLine() {
  if (!m_bLineOpen) return;
  std::fputc('\n', m_out);
  m_bLineOpen = false;
}

void TerminalView::WriteBox(const std::string& text) {
  // Caption, colon, blank, then the text whole; a text that ends its own line
  // gets no second line end.
  std::string box = m_strAppTitle + ": " + text;
  if (box.back() != '\n') box += '\n';
  std::fwrite(box.data(), 1, box.size(), m_err);
  std::fflush(m_err);
}
