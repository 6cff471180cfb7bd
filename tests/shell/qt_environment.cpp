// One QApplication for the dialog's tests, on Qt's offscreen platform so that they
// run without a display, with the application names taken from the test program.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "platform/process/program_file.h"
#include "shell/installer_app.h"

namespace {

class QtEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    theApp.SetNamesFromProgramFile(platform::ProgramFilePath());
    application_ = new QApplication(argc_, argv_);
  }
  void TearDown() override {
    delete application_;
    application_ = nullptr;
  }

 private:
  char name_[12] = "shell_tests";
  char* argv_[2] = {name_, nullptr};
  int argc_ = 1;
  QApplication* application_ = nullptr;
};

[[maybe_unused]] testing::Environment* const kQtEnvironment =
    testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace
