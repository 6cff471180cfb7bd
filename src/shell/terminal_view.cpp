#include "shell/terminal_view.h"

#include <pthread.h>
#include <unistd.h>
#include <wchar.h>

#include <algorithm>
#include <csignal>
#include <cwchar>
#include <system_error>
#include <utility>

#include "install/install_collection.h"
#include "install/string_table.h"
#include "platform/process/launcher.h"
#include "platform/process/terminal_size.h"
#include "platform/text/terminal_text.h"
#include "shell/exit_status.h"

namespace {

constexpr int kBarCells = 20;
constexpr int kFallbackColumns = 80;
// Below this width a bar would leave no room for the name: the name alone is shown.
constexpr int kBarMinColumns = 30;
// ~30 redraws a second: a terminal shows no more, and each costs a write.
constexpr unsigned kRedrawIntervalMs = 33;

/// The status text as the terminal shows it, fitted to `columns` screen columns. Each
/// character takes the columns that wcwidth gives it in the locale (2 for a Japanese,
/// Chinese or Korean character or an emoji, 0 for a combining mark), so a line of
/// wide names never wraps; a character that does not fit whole ends the text, so none
/// is ever split. A control character, or a byte that begins no character of the
/// code page, is shown as '?', so that a carriage return in a file name cannot break
/// the line drawn in place. `used` gets the number of columns taken.
///
///   "b.jpg", 3           => "b.j"        3 columns
///   "日本語.jpg", 5       => "日本"       4: the third would need columns 5 and 6
///   "日本語.jpg", 7       => "日本語."    7
///   "a\rb\tc", 10        => "a?b?c"      5
///   "e\u0301x", 1        => "e\u0301"    1: the accent goes with its letter
///   "a\xFFb" (UTF-8), 10 => "a?b"        3
std::string FitToColumns(const std::string& text, int columns, int& used) {
  std::string fitted;
  used = 0;
  std::mbstate_t state{};
  std::size_t pos = 0;
  while (pos < text.size()) {
    const unsigned char first = static_cast<unsigned char>(text[pos]);
    std::size_t length = 1;
    int width = 1;
    bool shown = true;
    if (first < 0x80) {
      // ASCII is one character of one column in every code page.
      shown = first >= 0x20 && first != 0x7F;
    } else {
      wchar_t wide = 0;
      length = std::mbrtowc(&wide, text.data() + pos, text.size() - pos, &state);
      if (length == static_cast<std::size_t>(-1) || length == static_cast<std::size_t>(-2)) {
        state = std::mbstate_t{};
        length = 1;
        shown = false;
      } else {
        width = ::wcwidth(wide);
        shown = width >= 0;  // a C1 control, or nothing printable
        if (!shown) width = 1;
      }
    }
    if (used + width > columns) break;
    if (shown) {
      fitted.append(text, pos, length);
    } else {
      fitted += '?';
    }
    used += width;
    pos += length;
  }
  return fitted;
}

/// The progress line and its width in screen columns.
std::string ComposeLine(const std::string& status, int position, int maximum, int columns,
                        int& width) {
  std::string line;
  int room = columns - 1;  // the last column would wrap on some terminals
  int barWidth = 0;
  if (maximum > 0 && columns >= kBarMinColumns) {
    const int cells = std::min(kBarCells, (columns - 4) / 3);
    const int shown = std::clamp(position, 0, maximum);
    const int filled = static_cast<int>(static_cast<long long>(shown) * cells / maximum);
    line += '[';
    line.append(static_cast<std::size_t>(filled), '#');
    line.append(static_cast<std::size_t>(cells - filled), '-');
    line += "] ";
    barWidth = cells + 3;
    room -= barWidth;
  }
  int used = 0;
  line += FitToColumns(status, std::max(room, 0), used);
  width = barWidth + used;
  return line;
}

}  // namespace

std::string ProgressLine(const std::string& status, int position, int maximum, int columns) {
  int width = 0;
  return ComposeLine(status, position, maximum, columns, width);
}

TerminalView::TerminalView(std::string appTitle, Procedure procedure, std::FILE* out,
                           std::FILE* err, bool isTerminal, unsigned startDelayMs,
                           TerminalLook look)
    : app_title_(std::move(appTitle)),
      procedure_(std::move(procedure)),
      out_(out),
      err_(err),
      is_terminal_(isTerminal),
      start_delay_ms_(startDelayMs),
      look_(std::move(look)) {
  if (!look_.columns) {
    const int fd = fileno(out_);
    look_.columns = [fd] { return platform::TerminalColumns(fd); };
  }
}

TerminalView::TerminalView(std::string appTitle)
    : TerminalView(std::move(appTitle), InstallCollection, stdout, stderr,
                   platform::IsTerminal(STDOUT_FILENO), 500,
                   TerminalLook{nullptr, platform::TerminalTakesControls(), kRedrawIntervalMs}) {}

TerminalView::~TerminalView() {
  {
    const std::lock_guard<std::mutex> guard(lock_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (drawer_.joinable()) drawer_.join();
}

int TerminalView::Run() {
  platform::SleepMilliseconds(start_delay_ms_);
  const ProcedureOutcome outcome = RunProcedure(procedure_, *this);
  const std::string& error = outcome.errorText;
  {
    const std::lock_guard<std::mutex> guard(lock_);
    EndLine();
    std::fflush(out_);
  }
  if (!error.empty()) WriteBox(error);
  return ExitStatusFor(outcome.end, result_ == kExitOk);
}

void TerminalView::SetStatusText(const std::string& text) {
  // A name from the package, in the terminal's encoding and without a control
  // character that could set the title or clear the screen.
  std::string shown = platform::TextForThisTerminal(text);
  std::unique_lock<std::mutex> lock(lock_);
  status_ = std::move(shown);
  if (is_terminal_) {
    Changed(lock);
  } else {
    std::fwrite(status_.data(), 1, status_.size(), out_);
    std::fputc('\n', out_);
  }
}

void TerminalView::SetProgressRange(int maximum) {
  const std::lock_guard<std::mutex> guard(lock_);
  maximum_ = maximum;
  position_ = 0;
}

void TerminalView::SetProgressPosition(int position) {
  std::unique_lock<std::mutex> lock(lock_);
  position_ = position;
  if (is_terminal_) Changed(lock);
}

void TerminalView::MessageBox(const std::string& text) {
  {
    const std::lock_guard<std::mutex> guard(lock_);
    EndLine();
    std::fflush(out_);
  }
  WriteBox(text);
}

void TerminalView::MessageBoxById(int stringId) { MessageBox(LoadString(stringId)); }

void TerminalView::OnOK() { result_ = kExitOk; }

void TerminalView::OnCancel() { result_ = kExitCancel; }

void TerminalView::WriteNote(const std::string& text) { MessageBox(text); }

void TerminalView::Changed(std::unique_lock<std::mutex>& lock) {
  const Clock::time_point now = Clock::now();
  const auto interval = std::chrono::milliseconds(look_.redrawIntervalMs);
  if (look_.redrawIntervalMs == 0 || !line_open_ || now - last_draw_ >= interval) {
    DrawLine();
    if (look_.redrawIntervalMs == 0 || drawer_.joinable()) return;
  } else {
    pending_ = true;
  }
  if (!drawer_.joinable()) {
    // The drawer takes no signal: those are the main thread's to act on.
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &previous);
    bool started = true;
    try {
      drawer_ = std::thread(&TerminalView::DrawLater, this);
    } catch (const std::system_error&) {
      started = false;
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (!started) {
      // No thread to spare: every change is drawn at once instead.
      look_.redrawIntervalMs = 0;
      if (pending_) DrawLine();
      return;
    }
  }
  lock.unlock();
  wake_.notify_one();
}

void TerminalView::DrawLater() {
  // A window made narrower has rewrapped the line already; it is drawn again soon,
  // not only with the next change.
  const auto widthCheck = std::chrono::milliseconds(3 * look_.redrawIntervalMs);
  std::unique_lock<std::mutex> lock(lock_);
  while (!stopping_) {
    if (!pending_) {
      if (wake_.wait_for(lock, widthCheck) == std::cv_status::timeout && line_open_ &&
          look_.columns() != drawn_columns_) {
        DrawLine();
      }
      continue;
    }
    const Clock::time_point due = last_draw_ + std::chrono::milliseconds(look_.redrawIntervalMs);
    if (Clock::now() < due) {
      wake_.wait_until(lock, due);
      continue;
    }
    DrawLine();
  }
}

void TerminalView::DrawLine() {
  pending_ = false;
  last_draw_ = Clock::now();
  const int reported = look_.columns();
  const int columns = reported > 0 ? reported : kFallbackColumns;
  int width = 0;
  const std::string text = ComposeLine(status_, position_, maximum_, columns, width);
  std::string line = "\r";
  if (look_.controls) {
    // A terminal made narrower has wrapped the line drawn last over several rows,
    // the cursor just after its last character (waiting at the right edge when the
    // row is full): up to its first row, and clear from there.
    if (line_open_ && drawn_length_ >= columns) {
      const int rowsAbove = (drawn_length_ - 1) / columns;
      if (rowsAbove > 0) line += "\033[" + std::to_string(rowsAbove) + "A";
      line += "\033[J";
    }
    line += text;
    line += "\033[K";
  } else {
    // Blanks over what is left of a longer line drawn before.
    line += text;
    if (line_open_ && drawn_length_ > width) {
      const int blanks = std::min(drawn_length_, columns - 1) - width;
      if (blanks > 0) {
        line.append(static_cast<std::size_t>(blanks), ' ');
        width += blanks;
      }
    }
  }
  std::fwrite(line.data(), 1, line.size(), out_);
  std::fflush(out_);
  line_open_ = true;
  drawn_length_ = width;
  drawn_columns_ = reported;
}

void TerminalView::EndLine() {
  if (pending_) DrawLine();
  if (!line_open_) return;
  std::fputc('\n', out_);
  line_open_ = false;
  drawn_length_ = 0;
}

void TerminalView::WriteBox(const std::string& text) {
  // Caption, colon, blank, then the text whole; a text that ends its own line
  // gets no second line end. The text names files of the package and values of the
  // profiles: converted for the terminal, its control characters shown as '?'.
  std::string box = app_title_ + ": " + platform::TextForThisTerminal(text);
  if (box.back() != '\n') box += '\n';
  std::fwrite(box.data(), 1, box.size(), err_);
  std::fflush(err_);
}
