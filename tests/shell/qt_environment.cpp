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
    m_application = new QApplication(m_argc, m_argv);
  }
  void TearDown() override {
    delete m_application;
    m_application = nullptr;
  }

 private:
  char m_name[12] = "shell_tests";
  char* m_argv[2] = {m_name, nullptr};
  int m_argc = 1;
  QApplication* m_application = nullptr;
};

[[maybe_unused]] testing::Environment* const kQtEnvironment =
    testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace
