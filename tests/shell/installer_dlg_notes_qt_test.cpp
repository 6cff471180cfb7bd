// What the terminal is told beside the boxes (where the viewer was looked for, a
// launcher that cannot start) reaches the user of the window too: below the next box's
// own text, or in a box of its own before the dialog ends. Standard error still gets
// every note as it is written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "install/string_table.h"
#include "platform/files/file_error.h"
#include "shell/dialog_test_support.h"
#include "shell/installer_dlg.h"

namespace {

using dialog_test::RecordedBox;
using dialog_test::RecordingDlg;

/// Standard error goes to a file while one lives.
class StandardErrorCapture {
 public:
  StandardErrorCapture() : file_(std::tmpfile()), saved_(dup(STDERR_FILENO)) {
    std::fflush(stderr);
    dup2(fileno(file_), STDERR_FILENO);
  }
  ~StandardErrorCapture() {
    Restore();
    std::fclose(file_);
  }
  std::string Text() {
    Restore();
    std::string text;
    std::rewind(file_);
    for (int c; (c = std::fgetc(file_)) != EOF;) text += static_cast<char>(c);
    return text;
  }

 private:
  void Restore() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    saved_ = -1;
  }
  std::FILE* file_;
  int saved_;
};

const char kLookedFor[] = "looked for C:\\windows\\glimmora.ini in the prefix /p (WINEPREFIX)";
const char kCannotStart[] = "cannot start C:\\Viewer\\sglmexec.exe: Permission denied";

struct NoteCase {
  const char* name;
  std::function<void(InstallerView&)> procedure;
  int result;
  bool endedByError;
  /// Each box: its icon, its own text and the notes below it.
  std::vector<std::tuple<QMessageBox::Icon, std::string, std::string>> boxes;
  std::string standardError;
};

void PrintTo(const NoteCase& c, std::ostream* out) { *out << c.name; }

class DialogNoteTest : public testing::TestWithParam<NoteCase> {};

TEST_P(DialogNoteTest, ReachesTheUserOfTheWindowAndStandardError) {
  const NoteCase& c = GetParam();
  RecordingDlg dlg(nullptr, c.procedure);
  // After a file error the dialog waits, Idle, for the user to close it.
  QTimer::singleShot(1500, &dlg, [&] { dlg.OnCancel(); });
  QTimer::singleShot(5000, &dlg, [&] { dlg.done(99); });  // a watchdog
  StandardErrorCapture standardError;
  const int result = dlg.DoModal();
  EXPECT_EQ(result, c.result);
  EXPECT_EQ(dlg.EndedByError(), c.endedByError);
  EXPECT_EQ(standardError.Text(), c.standardError);
  ASSERT_EQ(dlg.boxes.size(), c.boxes.size());
  for (std::size_t i = 0; i < c.boxes.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "box " << i);
    const RecordedBox& box = dlg.boxes[i];
    EXPECT_EQ(box.icon, std::get<0>(c.boxes[i]));
    EXPECT_EQ(box.text.toStdString(), std::get<1>(c.boxes[i])) << "the box's own text, as it is";
    EXPECT_EQ(box.informativeText.toStdString(), std::get<2>(c.boxes[i]));
    EXPECT_EQ(box.parent, &dlg);
    EXPECT_EQ(box.buttons, QMessageBox::Ok);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Notes, DialogNoteTest,
    testing::Values(
        NoteCase{"BesideTheViewerNotFoundBox",
                 [](InstallerView& view) {
                   view.WriteNote(kLookedFor);
                   view.MessageBoxById(IDS_VIEWER_NOT_INSTALLED);
                   view.OnCancel();
                 },
                 QDialog::Rejected,
                 false,
                 {{QMessageBox::Warning, LoadString(IDS_VIEWER_NOT_INSTALLED),
                   "Looked for C:\\windows\\glimmora.ini in the prefix /p (WINEPREFIX)"}},
                 std::string("shell_tests: ") + kLookedFor + "\n"},
        NoteCase{"WithNoBoxAfterItBeforeTheEnd",
                 [](InstallerView& view) {
                   view.SetStatusText("Launching Glimmora!");
                   view.WriteNote(kCannotStart);
                   view.OnOK();
                 },
                 QDialog::Accepted,
                 false,
                 {{QMessageBox::Information,
                   "Cannot start C:\\Viewer\\sglmexec.exe: Permission denied", ""}},
                 std::string("shell_tests: ") + kCannotStart + "\n"},
        NoteCase{
            "TwoBesideAFileErrorBox",
            [](InstallerView& view) {
              view.WriteNote("first");
              view.WriteNote("second");
              throw platform::FileError(platform::FileErrorKind::kAccessDenied,
                                        "C:\\pkg\\filelist.txt");
            },
            QDialog::Rejected,
            true,
            {{QMessageBox::Critical, "C:\\pkg\\filelist.txt: access denied.", "First\nSecond"}},
            "shell_tests: first\nshell_tests: second\n"},
        NoteCase{"EachBoxCarriesOnlyTheNotesSinceTheLast",
                 [](InstallerView& view) {
                   view.WriteNote("first");
                   view.MessageBox("one");
                   view.MessageBox("two");
                   view.WriteNote("third");
                   view.OnCancel();
                 },
                 QDialog::Rejected,
                 false,
                 {{QMessageBox::Warning, "one", "First"},
                  {QMessageBox::Warning, "two", ""},
                  {QMessageBox::Information, "Third", ""}},
                 "shell_tests: first\nshell_tests: third\n"}),
    [](const testing::TestParamInfo<NoteCase>& param) { return param.param.name; });

// In a real box the note is plain text below the box's own, seen without a click, and
// a name that looks like markup is shown as it is.
TEST(DialogNoteTest, IsPlainTextBelowTheBoxsOwn) {
  QString text;
  QString informative;
  Qt::TextFormat informativeFormat = Qt::RichText;
  CInstallerDlg dlg(nullptr, [](InstallerView& view) {
    view.WriteNote("looked for C:\\<b>v</b>\\glimmora.ini");
    view.MessageBoxById(IDS_VIEWER_NOT_INSTALLED);
    view.OnCancel();
  });
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) return;
    text = box->text();
    for (const QLabel* label : box->findChildren<QLabel*>()) {
      if (label->text() == box->informativeText() && label->isVisible()) {
        informative = label->text();
        informativeFormat = label->textFormat();
      }
    }
    box->button(QMessageBox::Ok)->click();
  });
  poll.start(20);
  QTimer::singleShot(5000, &dlg, [&] { dlg.done(99); });  // a watchdog
  EXPECT_EQ(dlg.DoModal(), QDialog::Rejected);
  EXPECT_EQ(text.toStdString(), LoadString(IDS_VIEWER_NOT_INSTALLED));
  EXPECT_EQ(informative, "Looked for C:\\<b>v</b>\\glimmora.ini");
  EXPECT_EQ(informativeFormat, Qt::PlainText);
}

}  // namespace
