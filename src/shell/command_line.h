#pragma once
// The command line: GNU-style options of our own, the options Qt knows (passed on to
// the dialog untouched), and one optional package folder. It never changes what an
// installation does, only where it runs and whether it runs.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct CommandLine {
  enum class Action {
    kInstall,     ///< run the setup (in `packageFolder` when one was given)
    kHelp,        ///< print the synopsis and end with 0
    kVersion,     ///< print the version and end with 0
    kUsageError,  ///< print `error` and "try --help" and end with 64
  };
  Action action = Action::kInstall;
  /// The package folder to run in; "" for the current directory.
  std::string packageFolder;
  /// Qt's own options with their values, in their order, for QApplication.
  std::vector<std::string> qtArguments;
  /// The usage error: "unrecognized option '--x'".
  std::string error;
};

/// Reads the arguments after the program name. Options are taken in their order, so
/// the first of --help, --version or a usage error decides; "--" ends the options.
///
///   (none)                    => install here
///   sunsets                   => install in sunsets
///   -h, --help                => help
///   -V, --version             => version
///   -style fusion pkg         => install in pkg, Qt gets "-style" "fusion"
///   -style=fusion, -reverse   => Qt gets them as they are
///   -- -odd-name              => install in -odd-name
///   --bogus, -x               => usage error "unrecognized option '--bogus'"
///   a b                       => usage error "extra operand 'b'"
///   -style (at the end)       => usage error "option '-style' requires an argument"
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

/// True for Qt's own options that take the next argument as their value: "-style",
/// "-platform", "-display", ...; false for "-reverse", "-style=fusion" and the rest.
bool QtOptionTakesValue(std::string_view argument);

/// The folder of the package whose collection profile `argument` names, as a file
/// manager passes it (the desktop entry's %f): the argument's last component is
/// "collectn.ini" in any letter case, as the setup finds that file in a package.
/// Lexical only: the caller takes it when the argument is not itself a folder.
///
///   /media/cdrom/collectn.ini   => /media/cdrom
///   sunsets/COLLECTN.INI        => sunsets
///   collectn.ini                => .
///   /collectn.ini               => /
///   sunsets/collectn.ini/       => none (the trailing slash makes it a folder)
///   sunsets, a/x.ini            => none
std::optional<std::string> CollectionProfileFolder(std::string_view argument);

/// The text of --help for the program called `programName`, ending in a line end.
std::string HelpText(const std::string& programName);

/// The text of --version: the product and the build's version, "glimmora-setup
/// 1.0.0.1", and on a second line the copyright of the version fields, each line ended.
std::string VersionText();
