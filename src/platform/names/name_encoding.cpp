/*
 * Converts names between the viewer's code page and UTF-8 host names, and folds Windows text for
 * comparison. Both conversions pass ASCII through first, then give up when the host is not UTF-8,
 * and only then call the converter. Folding skips that locale check, because its UTF-8 is an
 * intermediate form that never reaches the disk.
 */
#include "platform/names/name_encoding.h"

#include <cstdlib>

#include "platform/base/ascii.h"
#include "platform/text/text_conversion.h"
#include "platform/text/unicode_case.h"

namespace platform {
namespace {

const std::string kUtf8("UTF-8");

// The locale variable that decides the code set: the first of LC_ALL, LC_CTYPE and
// LANG that is set and not empty; "" when none is.
std::string_view CodeSetLocale() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    // The view points into the environment's own storage, so it must be used before that variable
    // changes.
    if (value != nullptr && *value != '\0') return value;
  }
  return {};
}

}  // namespace

bool NamesUtf8CodeSet(std::string_view locale) {
  const std::size_t dot = locale.find('.');
  if (dot == std::string_view::npos) return false;
  std::string_view code_set = locale.substr(dot + 1);
  // With no '@', find gives npos and substr keeps everything: "UTF-8@x" and "UTF-8" both end up as
  // "utf8" below.
  code_set = code_set.substr(0, code_set.find('@'));
  std::string letters;
  for (const char c : code_set) {
    if (c != '-' && c != '_') letters.push_back(AsciiLower(c));
  }
  return letters == "utf8";
}

NameEncoding NameEncoding::FromEnvironment() {
  return NameEncoding{AnsiCodePageOfEnvironment(), NamesUtf8CodeSet(CodeSetLocale())};
}

std::optional<std::string> NameEncoding::ToHost(std::string_view windows) const {
  if (IsAsciiText(windows)) return std::string(windows);
  if (!host_utf8) return std::nullopt;
  return AnsiToHost(windows, code_page, kUtf8);
}

std::optional<std::string> NameEncoding::ToWindows(std::string_view host) const {
  if (IsAsciiText(host)) return std::string(host);
  if (!host_utf8) return std::nullopt;
  return HostToAnsi(host, code_page, kUtf8);
}

std::optional<std::string> NameEncoding::FoldWindowsText(std::string_view windows) const {
  if (IsAsciiText(windows)) return FoldName(windows);
  const std::optional<std::string> unicode = AnsiToHost(windows, code_page, kUtf8);
  if (!unicode) return std::nullopt;
  return FoldName(*unicode);
}

std::string NameEncoding::DescribeMissingSpelling(std::string_view windows) const {
  if (IsAsciiText(windows)) return {};
  if (!host_utf8) {
    // Read again here, as host_utf8 keeps only the verdict and not the locale's name.
    const std::string_view locale = CodeSetLocale();
    return std::string(windows) +
           ": a name with characters beyond ASCII needs a UTF-8 locale, as Wine keeps such "
           "names on disk (the locale is " +
           (locale.empty() ? std::string("C") : std::string(locale)) + ")";
  }
  // The same conversion as in ToHost, so the empty text below means that ToHost succeeds.
  if (!AnsiToHost(windows, code_page, kUtf8)) {
    return std::string(windows) + ": a byte of this name is no character of code page " +
           std::to_string(code_page) + ", the viewer's";
  }
  return {};
}

}  // namespace platform
