// The setup dialog's window icon and its Help command (F1).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPixmap>
#include <QTimer>
#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "platform/process/program_file.h"
#include "shell/dialog_test_support.h"
#include "shell/installer_app.h"
#include "shell/installer_dlg.h"
#include "shell/window_icon.h"

namespace {

using dialog_test::RecordedBox;
using dialog_test::RecordingDlg;

// sendEvent delivers the key before it returns, so a test can check the effects at once without
// running an event loop.
void SendKey(QWidget& target, int key, Qt::KeyboardModifiers modifiers) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers);
  QCoreApplication::sendEvent(&target, &press);
}

// Looks for the exact size among the images the icon holds; asking for a pixmap instead would not
// show whether that size was stored or scaled.
bool HasSize(const QIcon& icon, int size) {
  const QList<QSize> sizes = icon.availableSizes();
  return std::find(sizes.begin(), sizes.end(), QSize(size, size)) != sizes.end();
}

// The icon: both images from the program's resources, each at its own size and in 16
// colours at most.
TEST(WindowIconTest, HoldsTheSixteenColourImagesAtSixteenAndThirtyTwo) {
  const QIcon icon = LoadWindowIcon();
  for (const int size : {16, 32}) {
    SCOPED_TRACE(size);
    ASSERT_TRUE(HasSize(icon, size));
    const QImage resource(QStringLiteral(":/icons/glimmora-setup-%1.png").arg(size));
    ASSERT_EQ(resource.size(), QSize(size, size));
    // colorCount is 0 for an image without a colour table, so this line is what makes the upper
    // limit of 16 mean anything.
    EXPECT_GT(resource.colorCount(), 0);
    EXPECT_LE(resource.colorCount(), 16);
    const QImage drawn = icon.pixmap(QSize(size, size)).toImage();
    // The pixmap may come back in another pixel format than the indexed resource, so both are
    // converted before their pixels are compared.
    EXPECT_EQ(drawn.convertToFormat(QImage::Format_ARGB32),
              resource.convertToFormat(QImage::Format_ARGB32));
  }
}

TEST(WindowIconTest, TheDialogLoadsItAndGivesTheWindowBothSizesBeforeTheTick) {
  std::vector<QList<QSize>> atTick;
  // The procedure uses dlg inside dlg's own initializer; that works because it is called later,
  // while DoModal runs, and not by the constructor.
  RecordingDlg dlg(nullptr, [&](InstallerView& view) {
    atTick.push_back(dlg.windowIcon().availableSizes());
    view.OnCancel();
  });
  EXPECT_TRUE(HasSize(dlg.m_hIcon, 16));
  EXPECT_TRUE(HasSize(dlg.m_hIcon, 32));
  bool shownWithIcon = false;
  // Queued now but run by DoModal's event loop, so it sees the dialog as shown.
  QTimer::singleShot(0, &dlg, [&] {
    shownWithIcon =
        dlg.isVisible() && HasSize(dlg.windowIcon(), 16) && HasSize(dlg.windowIcon(), 32);
  });
  QTimer::singleShot(5000, &dlg, [&] { dlg.done(99); });  // a hang fails instead
  EXPECT_EQ(dlg.DoModal(), QDialog::Rejected);
  EXPECT_TRUE(shownWithIcon);
  ASSERT_EQ(atTick.size(), 1u);
  EXPECT_EQ(atTick[0].size(), 2);
}

/// F1 in the dialog, with the program's names set from a known program file and a
/// help opener that records what it is given.
class HelpCommandTest : public testing::Test {
 protected:
  void SetUp() override {
    // theApp is shared by the whole test program, so TearDown puts the real program's names back
    // for the tests that follow.
    theApp.SetNamesFromProgramFile("/opt/glimmora/Setup.v2.exe");
    dlg_.SetHelpOpener([this](const std::string& helpFile) {
      opened_.push_back(helpFile);
      // Read when the opener is called, so a test can still change the answer after SetUp.
      return opener_starts_;
    });
  }
  void TearDown() override { theApp.SetNamesFromProgramFile(platform::ProgramFilePath()); }

  // These tests never call DoModal, so the procedure does not run and the state should stay
  // kWaiting throughout.
  RecordingDlg dlg_{nullptr, [](InstallerView&) {}};
  std::vector<std::string> opened_;
  bool opener_starts_ = true;
};

struct HelpKey {
  const char* name;
  Qt::KeyboardModifiers modifiers;
  bool opens;
};

void PrintTo(const HelpKey& key, std::ostream* out) { *out << key.name; }

class HelpKeyTest : public HelpCommandTest, public testing::WithParamInterface<HelpKey> {};

// The expected path also shows that only ".exe" is replaced: Setup.v2.exe gives Setup.v2.HLP.
// Whether or not the key opens help, no box may appear and the dialog must still be waiting.
TEST_P(HelpKeyTest, OnlyPlainF1OpensTheHelpFileNamedAfterTheProgram) {
  SendKey(dlg_, Qt::Key_F1, GetParam().modifiers);
  if (GetParam().opens) {
    EXPECT_EQ(opened_, std::vector<std::string>{"/opt/glimmora/Setup.v2.HLP"});
  } else {
    EXPECT_TRUE(opened_.empty());
  }
  EXPECT_TRUE(dlg_.boxes.empty());
  EXPECT_EQ(dlg_.GetState(), CInstallerDlg::State::kWaiting);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, HelpKeyTest,
    testing::Values(HelpKey{"F1", Qt::NoModifier, true},
                    // The modifier of a key on the number pad is no Shift, Ctrl or Alt.
                    HelpKey{"KeypadF1", Qt::KeypadModifier, true},
                    HelpKey{"ShiftF1", Qt::ShiftModifier, false},
                    HelpKey{"CtrlF1", Qt::ControlModifier, false},
                    HelpKey{"AltF1", Qt::AltModifier, false},
                    HelpKey{"CtrlShiftF1", Qt::ControlModifier | Qt::ShiftModifier, false}),
    [](const testing::TestParamInfo<HelpKey>& param) { return param.param.name; });

TEST_F(HelpCommandTest, AnOpenerThatCannotStartIsReportedInTheFrameworksBox) {
  opener_starts_ = false;
  SendKey(dlg_, Qt::Key_F1, Qt::NoModifier);
  // The opener is tried once; its false answer leads to the box and not to a second attempt.
  EXPECT_EQ(opened_.size(), 1u);
  ASSERT_EQ(dlg_.boxes.size(), 1u);
  const RecordedBox& box = dlg_.boxes[0];
  EXPECT_EQ(box.text, QStringLiteral("Failed to launch help."));
  EXPECT_EQ(box.title, QStringLiteral("Setup.v2"));
  EXPECT_EQ(box.icon, QMessageBox::Warning);  // the exclamation mark
  EXPECT_EQ(box.buttons, QMessageBox::Ok);
  EXPECT_EQ(box.parent, &dlg_);
  EXPECT_EQ(dlg_.GetState(), CInstallerDlg::State::kWaiting);
}

// The real box, shown and closed with its OK button as a user would.
TEST(HelpCommandBoxTest, TheBoxIsShownModallyOverTheDialogUntilOk) {
  // Uses CInstallerDlg itself, as RecordingDlg would record the box instead of showing it.
  CInstallerDlg dlg(nullptr, [](InstallerView&) {});
  dlg.SetHelpOpener([](const std::string&) { return false; });
  QString seenText;
  QWidget* seenParent = nullptr;
  bool seenModal = false;
  QTimer closer;
  // OnHelp does not return while the box is open, so the timer must be running beforehand and
  // fires inside the box's own event loop. It repeats every 20 ms until it finds a visible message
  // box.
  QObject::connect(&closer, &QTimer::timeout, [&] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(widget);
      if (box == nullptr || !box->isVisible()) continue;
      seenText = box->text();
      seenParent = box->parentWidget();
      // The box's state is read before the click, which closes it.
      seenModal = QApplication::activeModalWidget() == box;
      box->button(QMessageBox::Ok)->click();
    }
  });
  closer.start(20);
  dlg.OnHelp();
  // If no box had appeared, these values would still be the empty text, null parent and false set
  // above, and the checks would fail.
  EXPECT_EQ(seenText, QStringLiteral("Failed to launch help."));
  EXPECT_EQ(seenParent, &dlg);
  EXPECT_TRUE(seenModal);
}

}  // namespace
