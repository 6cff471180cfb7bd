#include "shell/installer_app.h"

#include <unistd.h>

#include <cstdio>
#include <vector>

#include "platform/text/code_page.h"
#include "shell/display_probe.h"
#include "shell/exit_status.h"
#include "shell/terminal_view.h"

#if GLIMMORA_HAVE_QT
#include <QApplication>

#include "shell/installer_dlg.h"
#endif

namespace {

/// Start of the file's own name: just after the last '/', '\' or ':'.
std::size_t NameStart(std::string_view path) {
  std::ptrdiff_t last = -1;
  for (char separator : {'/', '\\', ':'}) {
    const std::ptrdiff_t found = platform::FindLastChar(path, separator);
    if (found > last) last = found;
  }
  return static_cast<std::size_t>(last + 1);
}

/// Length of the file's name without its extension. A full stop that begins the
/// name begins no extension (nothing would be left of the name).
std::size_t StemLength(std::string_view name) {
  const std::ptrdiff_t dot = platform::FindLastChar(name, '.');
  return dot > 0 ? static_cast<std::size_t>(dot) : name.size();
}

#if GLIMMORA_HAVE_QT
int RunDialog(const std::string& programPath, const std::string& qtPlatform) {
  // Qt is given the program's own path and, when the probe chose one, the platform
  // whose display it opened; the program's command line is not passed on.
  std::vector<std::string> arguments = {programPath.empty() ? "glimmora-setup" : programPath};
  if (!qtPlatform.empty()) {
    arguments.emplace_back("-platform");
    arguments.push_back(qtPlatform);
  }
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  int argc = static_cast<int>(arguments.size());
  QApplication application(argc, argv.data());

  CInstallerDlg dlg;
  const int result = dlg.DoModal();
  if (dlg.EndedByError()) return kExitError;
  return result == QDialog::Accepted ? kExitOk : kExitCancel;
}
#endif

}  // namespace

std::string AppTitleFromProgramPath(std::string_view programPath) {
  const std::string_view name = programPath.substr(NameStart(programPath));
  return std::string(name.substr(0, StemLength(name)));
}

std::string HelpFilePathFromProgramPath(std::string_view programPath) {
  const std::size_t nameStart = NameStart(programPath);
  const std::string_view name = programPath.substr(nameStart);
  return std::string(programPath.substr(0, nameStart + StemLength(name))) + ".HLP";
}

std::string GetProgramFilePath() {
  std::vector<char> buffer(256);
  for (;;) {
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return "";
    if (static_cast<std::size_t>(length) < buffer.size()) {
      return std::string(buffer.data(), static_cast<std::size_t>(length));
    }
    buffer.resize(buffer.size() * 2);
  }
}

CInstallerApp::CInstallerApp() = default;

CInstallerApp::~CInstallerApp() = default;

int CInstallerApp::Run() {
  SetNamesFromProgramFile(GetProgramFilePath());
  return InitInstance();
}

void CInstallerApp::SetNamesFromProgramFile(const std::string& programPath) {
  m_strProgramPath = programPath;
  m_strAppTitle = AppTitleFromProgramPath(programPath);
  if (m_strAppTitle.empty()) m_strAppTitle = "glimmora-setup";
  m_strHelpFilePath = HelpFilePathFromProgramPath(programPath);
}

int CInstallerApp::InitInstance() {
  const FrontEndChoice choice = ChooseFrontEnd(CurrentDisplayEnvironment(), SystemDisplayProbes());
#if GLIMMORA_HAVE_QT
  if (choice.useQt) return RunDialog(m_strProgramPath, choice.qtPlatform);
#endif
  if (!choice.failure.empty()) {
    std::fprintf(stderr, "%s: %s; running in the terminal\n", m_strAppTitle.c_str(),
                 choice.failure.c_str());
  }
  TerminalView view(m_strAppTitle);
  return view.Run();
}
