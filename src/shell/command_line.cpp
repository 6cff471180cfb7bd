/*
 * Sorts the program's arguments into one CommandLine value and builds the texts for --help and
 * --version. ParseCommandLine walks the arguments once, left to right, and the first branch that
 * matches takes each one. Tables of Qt spellings decide what is passed on; QtOptionTakesValue
 * exposes one of them, so that a later walk over qtArguments can skip values by the same rule.
 * CollectionProfileFolder stands apart from the parsing: CInstallerApp turns to it when the
 * operand could not be entered because it is no folder.
 */
#include "shell/command_line.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "platform/base/ascii.h"
#include "platform/base/host_path.h"

#ifndef GLIMMORA_LEGAL_NOTICE
#error "GLIMMORA_LEGAL_NOTICE must hold the copyright line of the version fields"
#endif

namespace {

// Qt's own options (QGuiApplication, QApplication and the xcb platform) that take the
// next argument as their value.
constexpr std::array<std::string_view, 15> kQtOptionsWithValue = {
    "-platform",    "-platformpluginpath", "-platformtheme", "-plugin", "-qwindowgeometry",
    "-qwindowicon", "-qwindowtitle",       "-session",       "-style",  "-stylesheet",
    "-display",     "-geometry",           "-title",         "-name",   "-visual",
};

// Qt's own options that stand alone.
constexpr std::array<std::string_view, 6> kQtFlags = {
    "-reverse", "-widgetcount", "-nograb", "-dograb", "-sync", "-testability",
};

// Qt's options written with their value after '=' ("-style=fusion").
constexpr std::array<std::string_view, 3> kQtOptionsWithEquals = {
    "-style=",
    "-stylesheet=",
    "-qmljsdebugger=",
};

// Compares whole strings with case, so "-style=fusion" does not match "-style" and is left to the
// prefix table.
template <std::size_t N>
bool IsOneOf(std::string_view argument, const std::array<std::string_view, N>& names) {
  return std::find(names.begin(), names.end(), argument) != names.end();
}

// The array size is fixed here, so a prefix added to the table needs this 3 changed as well.
bool StartsWithOneOf(std::string_view argument, const std::array<std::string_view, 3>& prefixes) {
  return std::any_of(prefixes.begin(), prefixes.end(),
                     [argument](std::string_view prefix) { return argument.starts_with(prefix); });
}

// Starts from a fresh CommandLine: a folder or Qt options gathered before the error are dropped.
CommandLine UsageError(std::string error) {
  CommandLine line;
  line.action = CommandLine::Action::kUsageError;
  line.error = std::move(error);
  return line;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  // A flag of its own, because an empty argument also counts as the operand and leaves
  // packageFolder as "".
  bool haveFolder = false;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // The size test comes first, so front() is not called on an empty argument.
    const bool isOption = !optionsEnded && argument.size() > 1 && argument.front() == '-';
    if (!isOption) {
      // "-" alone is an operand as well: a folder of that name.
      if (haveFolder) return UsageError("extra operand '" + argument + "'");
      line.packageFolder = argument;
      haveFolder = true;
    } else if (argument == "--") {
      // A second "--" no longer gets here; it is an operand.
      optionsEnded = true;
    } else if (argument == "-h" || argument == "--help") {
      line.action = CommandLine::Action::kHelp;
      return line;
    } else if (argument == "-V" || argument == "--version") {
      line.action = CommandLine::Action::kVersion;
      return line;
    } else if (QtOptionTakesValue(argument)) {
      // Must precede the ++i below, which would otherwise read past the end.
      if (i + 1 == arguments.size()) {
        return UsageError("option '" + argument + "' requires an argument");
      }
      line.qtArguments.push_back(argument);
      // The value is taken whatever it looks like: "-style --help" hands "--help" to Qt and shows
      // no help.
      line.qtArguments.push_back(arguments[++i]);
    } else if (IsOneOf(argument, kQtFlags) || StartsWithOneOf(argument, kQtOptionsWithEquals)) {
      line.qtArguments.push_back(argument);
    } else if (argument.starts_with("--")) {
      return UsageError("unrecognized option '" + argument + "'");
    } else {
      // Short options are not split into letters, so "-hV" is refused as a whole.
      return UsageError("invalid option '" + argument + "'");
    }
  }
  return line;
}

bool QtOptionTakesValue(std::string_view argument) {
  return IsOneOf(argument, kQtOptionsWithValue);
}

std::optional<std::string> CollectionProfileFolder(std::string_view argument) {
  constexpr std::string_view kProfileName = "collectn.ini";
  platform::HostPathParts parts = platform::SplitHostPath(argument);
  // With both ends given, std::equal also compares lengths, so "collectn.ini.bak" does not match.
  // Only the argument's letters are lowered; kProfileName must therefore stay in lower case.
  if (!std::equal(parts.name.begin(), parts.name.end(), kProfileName.begin(), kProfileName.end(),
                  [](char a, char b) { return platform::AsciiLower(a) == b; })) {
    return std::nullopt;
  }
  return std::move(parts.folder);
}

// The status numbers are written out by hand, so a change to ExitStatus must be repeated here.
std::string HelpText(const std::string& programName) {
  return "Usage: " + programName +
         " [OPTION]... [PACKAGE-FOLDER]\n"
         "Install the image collection in PACKAGE-FOLDER (the current directory when none\n"
         "is given) for the Glimmora viewer of the Wine prefix, then start the viewer.\n"
         "\n"
         "  -h, --help     display this help and exit\n"
         "  -V, --version  output version information and exit\n"
         "Qt's own options (-style, -platform, -display, -reverse, ...) are passed to\n"
         "the dialog.\n"
         "\n"
         "PACKAGE-FOLDER holds collectn.ini, filelist.txt and the listed files; naming\n"
         "its collectn.ini instead names the folder.\n"
         "\n"
         "Environment:\n"
         "  WINEPREFIX     the prefix holding the viewer (~/.wine when not set)\n"
         "  DISPLAY, WAYLAND_DISPLAY\n"
         "                 the display for the dialog; without one the setup runs in\n"
         "                 the terminal\n"
         "\n"
         "Exit status:\n"
         "   0  the collection was installed and the viewer started\n"
         "   1  a failure was reported, or the dialog was closed\n"
         "   2  a file error or lack of memory ended the installation\n"
         "  64  the command line was wrong; nothing was done\n";
}

std::string VersionText() {
  // Adjacent literals are joined at compile time, so both macros must expand to string literals.
  return "glimmora-setup " GLIMMORA_VERSION "\n" GLIMMORA_LEGAL_NOTICE "\n";
}
