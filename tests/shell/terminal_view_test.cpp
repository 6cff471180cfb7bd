/*
 * Runs procedures against a view that writes to two scratch files, then compares the bytes left
 * there and the exit status. A test hands its procedure to Run, which builds the view without a
 * start delay and gives back 0 after OnOK, 1 after OnCancel or neither, and 2 after the errors
 * thrown here. Statuses land in one file and messages in the other, so the two are checked apart.
 * Later tests call ProgressLine directly to see how one line is fitted, or run views whose width,
 * control support and redraw interval they choose.
 */
#include "shell/terminal_view.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <new>
#include <ostream>
#include <string>
#include <vector>

#include "install/framework_text.h"
#include "install/string_table.h"
#include "platform/files/file_error.h"
#include "platform/process/launcher.h"
#include "support/test_locales.h"

namespace {

/// A scratch file that stands in for standard output or standard error.
class Capture {
 public:
  // tmpfile opens for both writing and reading, so Text can read back through the stream the view
  // writes to. The file is removed when it is closed.
  Capture() : file_(std::tmpfile()) {}
  ~Capture() { std::fclose(file_); }
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;

  std::FILE* file() const { return file_; }
  // Reads the whole file from the start, also in the middle of a run. Reading goes on until the
  // end of the file, which leaves the position there, so what the view writes next is appended and
  // not laid over older output.
  std::string Text() const {
    // Output still in the stream's buffer has to reach the file before the stream turns from
    // writing to reading.
    std::fflush(file_);
    std::rewind(file_);
    std::string text;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, file_)) text.append(buffer, n);
    return text;
  }

 private:
  std::FILE* file_;
};

class TerminalViewTest : public testing::Test {
 protected:
  // The last argument is the start delay in milliseconds; 0 spares these tests the default wait,
  // which TheProcedureRunsOnceAfterTheDelay measures.
  int Run(bool isTerminal, Procedure procedure) {
    TerminalView view("glimmora-setup", std::move(procedure), out.file(), err.file(), isTerminal,
                      0);
    return view.Run();
  }

  Capture out;
  Capture err;
};

/// A short successful run: two files.
void TwoFiles(InstallerView& view) {
  view.BeginWaitCursor();
  view.SetStatusText("Initializing");
  view.SetProgressRange(2);
  view.SetStatusText("a.jpg");
  view.SetProgressPosition(1);
  view.SetStatusText("b.jpg");
  view.SetProgressPosition(2);
  view.SetStatusText("Launching Glimmora!");
  view.OnOK();
  view.EndWaitCursor();
}

// Progress positions and the wait cursor leave no trace in a log: the four statuses give four
// lines and nothing else.
TEST_F(TerminalViewTest, WithoutATerminalEachStatusIsOneLine) {
  EXPECT_EQ(Run(false, TwoFiles), 0);
  EXPECT_EQ(out.Text(), "Initializing\na.jpg\nb.jpg\nLaunching Glimmora!\n");
  EXPECT_EQ(err.Text(), "");
}

TEST_F(TerminalViewTest, OnATerminalTheLineIsRedrawnInPlace) {
  EXPECT_EQ(Run(true, TwoFiles), 0);
  const std::string text = out.Text();
  // rfind with position 0 can match only at the very start, so this asks whether the text begins
  // with the line. The carriage return goes back to the first column and "\033[K" erases what a
  // longer earlier line left on the right.
  EXPECT_EQ(text.rfind("\rInitializing\033[K", 0), 0u) << text;
  // At 1 of 2, half of the 20 cells are filled.
  EXPECT_NE(text.find("\r[##########----------] b.jpg\033[K"), std::string::npos) << text;
  EXPECT_NE(text.find("\r[####################] b.jpg\033[K"), std::string::npos) << text;
  EXPECT_NE(text.find("\r[####################] Launching Glimmora!\033[K\n"), std::string::npos)
      << text;
  // The first newline found is also the last character, so there is no other.
  EXPECT_EQ(text.find('\n'), text.size() - 1) << "one line, ended once at the end";
}

TEST_F(TerminalViewTest, OnATerminalALongOrOddStatusStaysOnOneLine) {
  const std::string longName(300, 'x');
  EXPECT_EQ(Run(true,
                [&](InstallerView& view) {
                  view.SetProgressRange(1);
                  view.SetStatusText(longName);
                  // A raw carriage return or tab would move the cursor and spoil the count of
                  // columns, so each is drawn as one '?'.
                  view.SetStatusText("a\rb\tc.jpg");
                  view.OnOK();
                }),
            0);
  const std::string text = out.Text();
  std::size_t start = 0;
  // Goes from draw to draw: what lies between a carriage return and the next erase sequence is one
  // drawn line. The search resumes at the erase sequence, so the loop moves forward each time.
  while ((start = text.find('\r', start)) != std::string::npos) {
    const std::size_t end = text.find("\033[K", start);
    ASSERT_NE(end, std::string::npos);
    EXPECT_LE(end - start - 1, 79u) << "fits an 80-column terminal";
    start = end;
  }
  EXPECT_NE(text.find("] a?b?c.jpg\033[K"), std::string::npos) << text;
}

struct BoxCase {
  std::string text;
  std::string written;
};

// Found by the test library through the argument's type. PrintToString escapes control bytes, so a
// test's name or failure text does not send them to the real terminal.
void PrintTo(const BoxCase& c, std::ostream* out) { *out << testing::PrintToString(c.text); }

class TerminalMessageBoxTest : public TerminalViewTest,
                               public testing::WithParamInterface<BoxCase> {};

// The caption goes before the first line only, and a newline is added only when the text does not
// end with one. "First.\n\nSecond." therefore keeps its blank line and gains one newline, while
// "Ends its own line.\n" gains none.
TEST_P(TerminalMessageBoxTest, IsWrittenWholeAfterTheCaption) {
  EXPECT_EQ(Run(false,
                [](InstallerView& view) {
                  view.MessageBox(GetParam().text);
                  view.OnCancel();
                }),
            1);
  EXPECT_EQ(err.Text(), GetParam().written);
  EXPECT_EQ(out.Text(), "");
}

// Escape, bell and carriage return become one '?' each, while a newline is kept. The literal is
// split after "\x07" because the 'a' of "a.jpg" is a hexadecimal digit and would be taken into the
// escape.
INSTANTIATE_TEST_SUITE_P(
    Texts, TerminalMessageBoxTest,
    testing::Values(BoxCase{"Unable to copy [a] to [b]",
                            "glimmora-setup: Unable to copy [a] to [b]\n"},
                    BoxCase{"Ends its own line.\n", "glimmora-setup: Ends its own line.\n"},
                    BoxCase{"First.\n\nSecond.", "glimmora-setup: First.\n\nSecond.\n"},
                    BoxCase{"", "glimmora-setup: \n"},
                    // Names from a package or a profile cannot drive the terminal: a title
                    // change, a cleared screen and a line that pretends to be the end.
                    BoxCase{"Unable to copy [\x1B]0;pwned\x07"
                            "a.jpg] to [b]",
                            "glimmora-setup: Unable to copy [?]0;pwned?a.jpg] to [b]\n"},
                    BoxCase{"x\x1B[2J\x1B[H\rInstallation complete.\r\n",
                            "glimmora-setup: x?[2J?[H?Installation complete.?\n"}));

// The same replacement holds for statuses. The bell and the escape after "title" are neighbours
// and give two question marks, not one: characters are replaced singly, not by sequence.
TEST_F(TerminalViewTest, ControlCharactersInAStatusAreShownAsQuestionMarks) {
  EXPECT_EQ(Run(false,
                [](InstallerView& view) {
                  view.SetStatusText("\x1B]0;title\x07\x1B[2Ja.jpg");
                  view.OnOK();
                }),
            0);
  EXPECT_EQ(out.Text(), "?]0;title??[2Ja.jpg\n");
}

TEST_F(TerminalViewTest, ABoxByIdShowsTheStringTableText) {
  EXPECT_EQ(Run(false,
                [](InstallerView& view) {
                  view.MessageBoxById(IDS_NO_COLLECTION_INI);
                  view.OnCancel();
                }),
            1);
  // The expected text is loaded from the same table, so a change of wording there does not break
  // this test.
  EXPECT_EQ(err.Text(), "glimmora-setup: " + LoadString(IDS_NO_COLLECTION_INI) + "\n");
}

// The line drawn in place has no newline yet. The view must end it before the message, or both
// would share a row when the two streams go to one terminal.
TEST_F(TerminalViewTest, OnATerminalABoxStartsOnALineOfItsOwn) {
  EXPECT_EQ(Run(true,
                [](InstallerView& view) {
                  view.SetStatusText("Initializing");
                  view.MessageBox("No files to install.");
                  view.OnCancel();
                }),
            1);
  EXPECT_EQ(out.Text(), "\rInitializing\033[K\n");
  EXPECT_EQ(err.Text(), "glimmora-setup: No files to install.\n");
}

// The exception leaves the procedure and is turned into a message and a status inside Run, so it
// does not reach the test. The status line written before it stays.
TEST_F(TerminalViewTest, AFileErrorEndsTheRunWithStatusTwo) {
  const platform::FileError error(platform::FileErrorKind::kAccessDenied, "C:\\pkg\\filelist.txt");
  EXPECT_EQ(Run(false,
                [&](InstallerView& view) {
                  view.SetStatusText("Initializing");
                  throw error;
                }),
            2);
  EXPECT_EQ(out.Text(), "Initializing\n");
  EXPECT_EQ(err.Text(), "glimmora-setup: C:\\pkg\\filelist.txt: access denied.\n");
}

TEST_F(TerminalViewTest, LackOfMemoryEndsTheRunWithStatusTwo) {
  EXPECT_EQ(Run(true, [](InstallerView&) { throw std::bad_alloc(); }), 2);
  EXPECT_EQ(err.Text(), "glimmora-setup: Out of memory.\n");
}

// A procedure that returns without OnOK or OnCancel counts as cancelled, so a forgotten ending
// cannot pass for a completed installation.
TEST_F(TerminalViewTest, AProcedureThatEndsNeitherWayIsNoSuccess) {
  EXPECT_EQ(Run(false, [](InstallerView&) {}), 1);
}

TEST_F(TerminalViewTest, TheProcedureRunsOnceAfterTheDelay) {
  int calls = 0;
  std::chrono::steady_clock::duration waited{};
  // Taken before the view is built, so the measured wait cannot come out shorter than the delay
  // itself.
  const auto start = std::chrono::steady_clock::now();
  // The delay argument is left out here to get the default of half a second.
  TerminalView view(
      "t",
      [&](InstallerView& v) {
        ++calls;
        waited = std::chrono::steady_clock::now() - start;
        v.OnOK();
      },
      out.file(), err.file(), false);
  EXPECT_EQ(view.Run(), 0);
  EXPECT_EQ(calls, 1);
  EXPECT_GE(waited, std::chrono::milliseconds(500));
}

// ---- Fitting the line to the terminal ----

struct WidthCase {
  int columns;
  std::string line;
};

class ProgressLineTest : public testing::TestWithParam<WidthCase> {};

// The line may use one column less than the terminal has, since a character in the last column can
// make a terminal wrap. The test text is plain ASCII, so its size in bytes is also its width.
TEST_P(ProgressLineTest, FitsTheColumnsLessOne) {
  const std::string line = ProgressLine("sunset-over-the-bay.jpg", 1, 2, GetParam().columns);
  EXPECT_EQ(line, GetParam().line);
  EXPECT_LT(static_cast<int>(line.size()), GetParam().columns);
}

// With 40 columns 39 may be used: a bar of 12 cells with brackets and a blank takes 15 and the
// name 23, 38 together. With 30, a bar of 8 cells takes 11 and leaves 18 for the name. The bar's
// length follows the columns and not the name, as the wide cases below confirm for 40 and 30.
INSTANTIATE_TEST_SUITE_P(
    Widths, ProgressLineTest,
    testing::Values(WidthCase{80, "[##########----------] sunset-over-the-bay.jpg"},
                    WidthCase{40, "[######------] sunset-over-the-bay.jpg"},
                    WidthCase{30, "[####----] sunset-over-the-ba"},  // the bar shrinks
                    WidthCase{29, "sunset-over-the-bay.jpg"},        // then goes
                    WidthCase{10, "sunset-ov"}, WidthCase{2, "s"}));

struct WideCase {
  testing_support::TestLocale locale;
  std::string status;
  int columns;
  int maximum;  // 0: no bar
  std::string line;
};

void PrintTo(const WideCase& c, std::ostream* out) {
  *out << testing::PrintToString(c.status) << " in " << c.columns << " columns";
}

class WideProgressLineTest : public testing::TestWithParam<WideCase> {};

// Fitted by the columns the terminal gives each character as it is shown, never by
// bytes or characters, and never splitting one.
TEST_P(WideProgressLineTest, FitsTheScreenColumnsLessOne) {
  const WideCase& c = GetParam();
  GLIMMORA_USE_LOCALE(locale, c.locale);
  // The position is 1 throughout, so a maximum of 2 gives a half-filled bar.
  EXPECT_EQ(ProgressLine(c.status, 1, c.maximum, c.columns), c.line);
}

using testing_support::TestLocale;

// "写真.jpg" needs 2 + 2 + 4 = 8 columns. A terminal of 6 leaves 5, enough for both characters and
// the dot; one of 4 leaves 3, where the second character would need a fourth. With 30 columns and
// a bar, 18 remain, which is nine characters of two columns. In UTF-8 a broken sequence gives one
// '?' for each byte: FF, E5 and 86 make three.
INSTANTIATE_TEST_SUITE_P(
    Table, WideProgressLineTest,
    testing::Values(
        // Japanese and Chinese characters take two columns each.
        WideCase{TestLocale::kUtf8, "写真.jpg", 10, 0, "写真.jpg"},
        WideCase{TestLocale::kUtf8, "写真.jpg", 6, 0, "写真."},
        WideCase{TestLocale::kUtf8, "写真.jpg", 5, 0, "写真"},
        WideCase{TestLocale::kUtf8, "写真.jpg", 4, 0, "写"},  // not half of 真
        WideCase{TestLocale::kUtf8, "日本语的照片.jpg", 40, 2, "[######------] 日本语的照片.jpg"},
        WideCase{TestLocale::kUtf8, "日本語の写真アルバム.jpg", 40, 2,
                 "[######------] 日本語の写真アルバム.jpg"},  // 39 columns
        WideCase{TestLocale::kUtf8, "日本語の写真アルバム.jpg", 30, 2,
                 "[####----] 日本語の写真アルバ"},
        WideCase{TestLocale::kUtf8, "\U0001F305\U0001F305\U0001F305.jpg", 6, 0,
                 "\U0001F305\U0001F305"},  // emoji
        // A combining accent takes no column of its own and stays with its letter.
        WideCase{TestLocale::kUtf8, "e\u0301e\u0301.jpg", 2, 0, "e\u0301"},
        // C1 controls and bytes that begin no character are shown as '?'.
        WideCase{TestLocale::kUtf8, "x\xC2\x85y\xC2\x9Bz", 10, 0, "x?y?z"},
        WideCase{TestLocale::kUtf8, "x\xFF\xE5\x86y", 10, 0, "x???y"},
        WideCase{TestLocale::kLatin1, "caf\xE9\x85\x9B.jpg", 20, 0, "caf\xE9??.jpg"}));

/// A view on a terminal whose width the test sets, drawing every change.
class TerminalLookTest : public TerminalViewTest {
 protected:
  int RunWithLook(TerminalLook look, Procedure procedure) {
    TerminalView view("glimmora-setup", std::move(procedure), out.file(), err.file(), true, 0,
                      std::move(look));
    return view.Run();
  }
  // Read through the look's function at each query, so a test can resize the terminal while the
  // procedure runs.
  int columns = 100;
};

TEST_F(TerminalLookTest, AWidthChangeIsFollowedAtTheNextRedraw) {
  const std::string name(90, 'n');
  RunWithLook({[this] { return columns; }, true, 0}, [&](InstallerView& view) {
    view.SetProgressRange(2);
    view.SetStatusText(name);
    // Changed between two draws, with no notice to the view, which has to ask for the width again
    // when it redraws.
    columns = 30;
    view.SetProgressPosition(1);
    view.SetProgressPosition(2);
    view.OnOK();
  });
  // The line drawn at 100 columns (99 characters) is wrapped over 4 rows of 30 now:
  // up 3, clear, and every line from then on fits 30 columns.
  const std::string text = out.Text();
  // At 30 columns 29 may be used; the bar of 8 cells takes 11 with its brackets and blank, which
  // leaves 18 characters of the name.
  const std::string narrow = "\r\033[3A\033[J[####----] " + name.substr(0, 18) + "\033[K";
  EXPECT_NE(text.find(narrow), std::string::npos) << text;
  EXPECT_NE(text.find("\r[########] " + name.substr(0, 18) + "\033[K\n"), std::string::npos)
      << text;
  // Once the wrapped line has been cleared, later lines fit one row, and clearing again would wipe
  // rows that are not the view's.
  EXPECT_EQ(text.find("\033[J", text.find(narrow) + narrow.size()), std::string::npos)
      << "cleared once: " << text;
}

// Without erase controls a shorter line must cover the longer one itself: "b.jpg" has 5 characters
// and "a-long-name.jpg" 15, so 10 blanks follow.
TEST_F(TerminalLookTest, ADumbTerminalGetsBlanksInsteadOfControls) {
  RunWithLook({[] { return 40; }, false, 0}, [](InstallerView& view) {
    view.SetStatusText("a-long-name.jpg");
    view.SetStatusText("b.jpg");
    view.OnOK();
  });
  EXPECT_EQ(out.Text(), "\ra-long-name.jpg\rb.jpg          \n");
}

TEST_F(TerminalLookTest, RedrawsAreThrottledAndTheLastStateIsDrawn) {
  constexpr int kFiles = 2000;
  // The look's last value is the least time between redraws, here 50 ms. At that pace 100 draws
  // would take about 5 s, hence the limit checked below.
  RunWithLook({[] { return 80; }, true, 50}, [this](InstallerView& view) {
    view.SetProgressRange(kFiles);
    for (int i = 1; i <= kFiles; ++i) {
      view.SetStatusText("f" + std::to_string(i));
      view.SetProgressPosition(i);
    }
    // A change that nothing follows for a while is drawn by itself.
    view.SetStatusText("Launching Glimmora!");
    // The procedure makes no call to the view meanwhile, so the held state has to be drawn without
    // one. 200 ms is four redraw intervals.
    platform::SleepMilliseconds(200);
    EXPECT_NE(out.Text().find("] Launching Glimmora!\033[K"), std::string::npos)
        << "the last state waits for nothing";
    view.OnOK();
  });
  const std::string text = out.Text();
  std::size_t draws = 0;
  // Each draw starts with one carriage return, so counting those counts the draws. The step of one
  // passes the match just found.
  for (std::size_t at = 0; (at = text.find('\r', at)) != std::string::npos; ++at) ++draws;
  EXPECT_LT(draws, 100u) << "4000 changes in well under 5 s";
  EXPECT_EQ(text.substr(text.rfind('\r')), "\r[####################] Launching Glimmora!\033[K\n");
}

TEST_F(TerminalViewTest, OffATerminalLinesAreBufferedUntilAMessage) {
  Run(false, [this](InstallerView& view) {
    view.SetStatusText("Initializing");
    view.SetStatusText("a.jpg");
    // Nothing has reached the file yet: read it past the stream's buffer.
    char buffer[64];
    // Text would flush the stream and so hide the buffering. pread asks the descriptor directly
    // and leaves the file position alone, so the view's later writes are not disturbed.
    EXPECT_EQ(pread(fileno(out.file()), buffer, sizeof buffer, 0), 0);
    view.MessageBox("No files to install.");
    // "Initializing\n" is 13 bytes and "a.jpg\n" is 6. The message pushes both lines out, so they
    // are not left waiting behind it.
    EXPECT_EQ(pread(fileno(out.file()), buffer, sizeof buffer, 0), 19);
    view.OnCancel();
  });
  EXPECT_EQ(out.Text(), "Initializing\na.jpg\n");
}

// A note behaves like a box here: the drawn line is ended on one stream, then the note goes to the
// other with the caption and a newline.
TEST_F(TerminalViewTest, ANoteEndsTheLineDrawnInPlaceFirst) {
  Run(true, [](InstallerView& view) {
    view.SetStatusText("a.jpg");
    view.WriteNote("interrupted after 0 of 1 files; run the setup again to finish");
  });
  EXPECT_EQ(out.Text(), "\ra.jpg\033[K\n");
  EXPECT_EQ(err.Text(),
            "glimmora-setup: interrupted after 0 of 1 files; run the setup again to finish\n");
}

}  // namespace
