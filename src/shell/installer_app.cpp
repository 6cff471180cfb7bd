#include "shell/installer_app.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "platform/process/program_file.h"
#include "platform/process/standard_output.h"
#include "platform/text/code_page.h"
#include "shell/command_line.h"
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
int RunDialog(const std::string& programPath, const std::string& qtPlatform,
              const std::vector<std::string>& qtArguments) {
  // Qt is given the program's own path, the platform whose display the probe opened
  // when it chose one, and Qt's own options from the command line (a -platform of
  // the user's comes later and so wins; the probe has tried that one already).
  std::vector<std::string> arguments = {programPath.empty() ? "glimmora-setup" : programPath};
  if (!qtPlatform.empty()) {
    arguments.emplace_back("-platform");
    arguments.push_back(qtPlatform);
  }
  arguments.insert(arguments.end(), qtArguments.begin(), qtArguments.end());
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  int argc = static_cast<int>(arguments.size());
  QApplication application(argc, argv.data());

  CInstallerDlg dlg;
  const int result = dlg.DoModal();
  return ExitStatusFor(dlg.GetProcedureEnd(), result == QDialog::Accepted);
}
#endif

/// The value of the last `option` among Qt's options, or "" when it is not there.
std::string QtOptionValue(const std::vector<std::string>& qtArguments, const std::string& option) {
  std::string value;
  for (std::size_t i = 0; i < qtArguments.size(); ++i) {
    if (!QtOptionTakesValue(qtArguments[i]) || i + 1 == qtArguments.size()) continue;
    if (qtArguments[i] == option) value = qtArguments[i + 1];
    ++i;  // the value is no option of its own
  }
  return value;
}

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

DisplayEnvironment WithQtOptions(DisplayEnvironment environment,
                                 const std::vector<std::string>& qtArguments) {
  if (std::string platform = QtOptionValue(qtArguments, "-platform"); !platform.empty()) {
    environment.qpaPlatform = std::move(platform);
  }
  if (std::string display = QtOptionValue(qtArguments, "-display"); !display.empty()) {
    environment.display = std::move(display);
  }
  return environment;
}

CInstallerApp::CInstallerApp() = default;

CInstallerApp::~CInstallerApp() = default;

int CInstallerApp::Run(const std::vector<std::string>& arguments) {
  platform::GuardStandardDescriptors();
  SetNamesFromProgramFile(platform::ProgramFilePath());
  const CommandLine commandLine = ParseCommandLine(arguments);
  int status = kExitOk;
  switch (commandLine.action) {
    case CommandLine::Action::kHelp:
      std::fputs(HelpText(m_strAppTitle).c_str(), stdout);
      break;
    case CommandLine::Action::kVersion:
      std::fputs(VersionText().c_str(), stdout);
      break;
    case CommandLine::Action::kUsageError:
      std::fprintf(stderr, "%s: %s; try '%s --help'\n", m_strAppTitle.c_str(),
                   commandLine.error.c_str(), m_strAppTitle.c_str());
      return kExitUsage;
    case CommandLine::Action::kInstall:
      // The run is then exactly one started in that folder.
      if (!commandLine.packageFolder.empty() && !EnterPackageFolder(commandLine.packageFolder)) {
        return kExitCancel;
      }
      m_qtArguments = commandLine.qtArguments;
      status = InitInstance();
      break;
  }
  // As GNU tools do: output that did not arrive is an error, reported last.
  const std::string writeError = platform::CloseStandardOutput();
  if (!writeError.empty()) {
    std::fprintf(stderr, "%s: %s\n", m_strAppTitle.c_str(), writeError.c_str());
    if (status == kExitOk) status = kExitCancel;
  }
  return status;
}

bool CInstallerApp::EnterPackageFolder(const std::string& argument) const {
  std::string folder = argument;
  int result = chdir(folder.c_str());
  // A file manager names the package's collectn.ini: its folder is the package.
  if (result != 0 && errno == ENOTDIR) {
    if (std::optional<std::string> profileFolder = CollectionProfileFolder(argument)) {
      folder = std::move(*profileFolder);
      result = chdir(folder.c_str());
    }
  }
  if (result == 0) return true;
  std::fprintf(stderr, "%s: cannot enter the package folder '%s': %s\n", m_strAppTitle.c_str(),
               folder.c_str(), std::strerror(errno));
  return false;
}

void CInstallerApp::SetNamesFromProgramFile(const std::string& programPath) {
  m_strProgramPath = programPath;
  m_strAppTitle = AppTitleFromProgramPath(programPath);
  if (m_strAppTitle.empty()) m_strAppTitle = "glimmora-setup";
  m_strHelpFilePath = HelpFilePathFromProgramPath(programPath);
}

int CInstallerApp::InitInstance() {
  const FrontEndChoice choice = ChooseFrontEnd(
      WithQtOptions(CurrentDisplayEnvironment(), m_qtArguments), SystemDisplayProbes());
  if (!choice.failure.empty()) {
    std::fprintf(stderr, "%s: %s; running in the terminal\n", m_strAppTitle.c_str(),
                 choice.failure.c_str());
  }
  switch (choice.frontEnd) {
    case FrontEnd::kQtDialog:
#if GLIMMORA_HAVE_QT
      return RunDialog(m_strProgramPath, choice.qtPlatform, m_qtArguments);
#endif
      // Without Qt it is never chosen.
    case FrontEnd::kTerminal:
      break;
  }
  TerminalView view(m_strAppTitle);
  return view.Run();
}
