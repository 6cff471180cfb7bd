/*
 * Supplies the setup's messages by number and fills in their arguments. FormatString looks a text
 * up with LoadString and hands it to FormatText, which scans it once from left to right and takes
 * the arguments in order. The two addresses are macros set at build time, and compilation stops
 * when either is undefined.
 */
#include "install/string_table.h"

#include <cstddef>

#ifndef GLIMMORA_SUPPORT_EMAIL
#error "GLIMMORA_SUPPORT_EMAIL must name the support e-mail address"
#endif
#ifndef GLIMMORA_WEB_SITE
#error "GLIMMORA_WEB_SITE must name the web site"
#endif

namespace {

// A "%" in an address would be read as a directive in a text that is formatted.
std::string EscapePercent(std::string_view text) {
  std::string escaped;
  for (const char c : text) {
    escaped += c;
    // "a%b" becomes "a%%b", which FormatText turns back into "a%b"; a text shown without
    // formatting would keep the doubled sign.
    if (c == '%') escaped += '%';
  }
  return escaped;
}

}  // namespace

std::string SupportEmailAddress() { return GLIMMORA_SUPPORT_EMAIL; }

std::string WebSiteAddress() { return GLIMMORA_WEB_SITE; }

std::string LoadString(int stringId) {
  switch (stringId) {
    case IDS_NO_COLLECTION_INI:
      return "Cannot find [collection.ini] file.";
    case IDS_NO_FILELIST:
      return "Cannot find [filelist.txt] file.";
    case IDS_NO_BASEDIR:
      return "Missing [BaseDir] in the collection.ini file. Contact " + SupportEmailAddress() + ".";
    case IDS_VIEWER_NOT_INSTALLED:
      return "You are installing an image collection that needs the Glimmora software.\n\n"
             "Glimmora does not seem to be installed on this system. Please go to " +
             WebSiteAddress() + " to download Glimmora today!";
    case IDS_NOT_IN_ARCHIVE:
      // Formatted with the entry, so the address goes in escaped.
      return "Setup has encountered a problem. [%s] does not exist in the archive. Contact " +
             EscapePercent(SupportEmailAddress()) + ".\n";
    case IDS_NO_FILES:
      return "No files to install. Contact " + SupportEmailAddress() + ".";
    case IDS_NO_DISK_SPACE:
      // Arguments go by position, so the number comes first and the drive second.
      return "You do not have enough disk space to install this collection. Please free up at "
             "least %dk on the %s drive.";
    case IDS_CANNOT_COPY:
      return "Unable to copy [%s] to [%s]";
    case IDS_CANNOT_CREATE_DIR:
      return "Unable to create directory [%s]. Check your disk space and write permissions.\n";
    case IDS_INITIALIZING:
      return "Initializing";
    case IDS_LAUNCHING:
      return "Launching Glimmora!";
    default:
      return {};
  }
}

std::string FormatArg::ToText() const {
  if (const auto* text = std::get_if<std::string_view>(&value_)) return std::string(*text);
  return std::to_string(std::get<std::int64_t>(value_));
}

std::string FormatText(std::string_view pattern, std::initializer_list<FormatArg> args) {
  std::string result;
  result.reserve(pattern.size());
  const FormatArg* next = args.begin();
  std::size_t i = 0;
  while (i < pattern.size()) {
    const char c = pattern[i];
    // A "%" at the very end has no directive after it; catching it here keeps pattern[i + 1] in
    // range.
    if (c != '%' || i + 1 == pattern.size()) {
      result += c;
      ++i;
      continue;
    }
    const char directive = pattern[i + 1];
    if (directive == '%') {
      result += '%';
    } else if ((directive == 's' || directive == 'd') && next != args.end()) {
      result += next->ToText();
      ++next;
    } else {
      // The pair is copied whole and no argument is used up: "%x %s" with {"a"} gives "%x a".
      result += pattern.substr(i, 2);
    }
    i += 2;
  }
  return result;
}

std::string FormatString(int stringId, std::initializer_list<FormatArg> args) {
  // The loaded string lives until FormatText returns, so the view of it stays valid. An unknown id
  // gives an empty pattern and so an empty result.
  return FormatText(LoadString(stringId), args);
}
