#pragma once
// The command line: GNU-style options of our own, the options Qt knows (passed on to
// the dialog untouched), and one optional package folder. It never changes what an
// installation does, only where it runs and whether it runs.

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

/// The text of --help for the program called `programName`, ending in a line end.
std::string HelpText(const std::string& programName);

/// The text of --version: the product and the build's version, "glimmora-setup
/// 1.0.0.1", and a line end.
std::string VersionText();
