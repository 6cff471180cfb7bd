#pragma once
// CInstallerApp: the application object. It takes its names from the program file,
// chooses the front end and runs the setup dialog once.

#include <string>
#include <string_view>
#include <vector>

#include "shell/display_probe.h"

/// The application title: the program file's base name without its extension. Only a
/// full stop in the file's own name begins an extension; '/', '\' and ':' end a folder.
///
///   /x/glimmora-setup  =>  glimmora-setup
///   /x/a.b.exe         =>  a.b
///   /x.y/setup         =>  setup
///   /x/setup.exe       =>  setup
///   /x/.hidden         =>  .hidden   (nothing would be left before the full stop)
std::string AppTitleFromProgramPath(std::string_view programPath);

/// The help file: the program path with its extension replaced by ".HLP", or with
/// ".HLP" appended when the file's name has none.
///
///   /x/setup.exe       =>  /x/setup.HLP
///   /x.y/setup         =>  /x.y/setup.HLP
///   /x/a.b.exe         =>  /x/a.b.HLP
std::string HelpFilePathFromProgramPath(std::string_view programPath);

/// The display environment as Qt's own options on the command line change it: the
/// last -platform replaces QT_QPA_PLATFORM, the last -display replaces DISPLAY, so
/// that the front end is chosen for what Qt will be asked to open.
///
///   {}, {"-platform", "offscreen"}           => qpaPlatform "offscreen"
///   DISPLAY=:0, {"-display", ":1"}           => display ":1"
///   {}, {"-style", "fusion", "-reverse"}      => unchanged
DisplayEnvironment WithQtOptions(DisplayEnvironment environment,
                                 const std::vector<std::string>& qtArguments);

class CInstallerApp {
 public:
  /// An application without a name: the title comes from the program file.
  CInstallerApp();
  CInstallerApp(const CInstallerApp&) = delete;
  CInstallerApp& operator=(const CInstallerApp&) = delete;
  virtual ~CInstallerApp();

  /// The start of the program: takes the names from the program file, reads the
  /// arguments that follow the program name, and prints the help or the version,
  /// reports a usage error (64), or enters the package folder (that of a collectn.ini
  /// named instead) and runs InitInstance.
  /// A write error on standard output is reported last and makes a status of 0 a 1.
  /// Returns the exit status.
  int Run(const std::vector<std::string>& arguments = {});

  /// Chooses the front end, runs the setup dialog modally and returns the exit
  /// status (ExitStatus): OK 0, Cancel 1, a file error or lack of memory 2, the copy
  /// stopped in the window 130.
  virtual int InitInstance();

  /// Sets the program path, the application title and the help file path from the
  /// given program file. Run does this with the running program file.
  void SetNamesFromProgramFile(const std::string& programPath);

  const std::string& GetAppTitle() const { return m_strAppTitle; }
  const std::string& GetHelpFilePath() const { return m_strHelpFilePath; }
  const std::string& GetProgramPath() const { return m_strProgramPath; }

 private:
  /// Enters the folder named on the command line, or the folder of the package's
  /// collectn.ini when that file is named; false (with one line on standard error
  /// naming the folder and why) when it cannot be entered.
  bool EnterPackageFolder(const std::string& argument) const;

  std::string m_strProgramPath;
  std::string m_strAppTitle;
  std::string m_strHelpFilePath;
  /// Qt's own options from the command line, passed on to QApplication.
  std::vector<std::string> m_qtArguments;
};

extern CInstallerApp theApp;
