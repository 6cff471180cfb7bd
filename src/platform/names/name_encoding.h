#pragma once
// How the Windows names of a prefix are spelled on either side of the host boundary:
// Windows text (profile values, list entries, the names the program builds) is in the
// viewer's ANSI code page, as Wine gives it to an ANSI program; host file names are in
// the locale's code set, as Wine writes them on disk, which this layer supports only as
// UTF-8 (any other locale leaves names of ASCII characters only, as Wine under C or
// POSIX does). A name of ASCII characters is the same on both sides and costs nothing.
//
//   encoding           Windows            host
//   1252, UTF-8        Glimm\xF6ra        Glimmöra
//   1251, UTF-8        \xCC\xEE           Мо
//   932, UTF-8         \x95\x5C           表
//   1252, UTF-8        (no spelling)      Ω.jpg
//   1252, not UTF-8    Glimm\xF6ra        (no spelling: fails)
//   any                a.jpg              a.jpg

#include <optional>
#include <string>
#include <string_view>

#include "platform/text/ansi_code_page.h"

namespace platform {

/// True when the code set of the locale named `locale` is UTF-8, as its name says
/// ("C.UTF-8", "de_DE.utf8", "ja_JP.UTF-8@x"), installed or not.
///
///   C.UTF-8  de_DE.utf8  ru_RU.Utf-8   => true
///   C  POSIX  ""  de_DE.ISO-8859-1  de_DE  => false
bool NamesUtf8CodeSet(std::string_view locale);

/// The ANSI code page and whether host names are UTF-8.
struct NameEncoding {
  unsigned code_page = 1252;
  bool host_utf8 = true;

  /// The encoding that the locale variables give (AnsiCodePageOfEnvironment; the code set
  /// of LC_ALL, else LC_CTYPE, else LANG, the first that is set and not empty).
  static NameEncoding FromEnvironment();

  /// A Windows name (or a part of one) as a host name; empty optional when a byte is
  /// no character of the code page, or the host takes no name beyond ASCII.
  std::optional<std::string> ToHost(std::string_view windows) const;

  /// A host name as Windows text; empty optional when it has no spelling in the code
  /// page (or is no UTF-8, or the host takes no name beyond ASCII).
  std::optional<std::string> ToWindows(std::string_view host) const;

  /// A Windows text folded for comparing names without regard to case, in Unicode and
  /// whatever the locale (FoldName of its UTF-8 form); empty optional when it has no
  /// spelling in Unicode.
  ///
  ///   1252: C:\Caf\xE9  =>  C:\CAF\xC3\x89 (CAFÉ)        C:\a  => C:\A
  std::optional<std::string> FoldWindowsText(std::string_view windows) const;

  /// Why `windows` (a name that names nothing) has no host spelling, for a message
  /// that names it; "" when it has one.
  ///
  ///   1252, not UTF-8: C:\Sch\xF6n  => "C:\Schön: a name with characters beyond ASCII
  ///                                   needs a UTF-8 locale (the locale is C)"
  std::string DescribeMissingSpelling(std::string_view windows) const;

  bool operator==(const NameEncoding&) const = default;
};

}  // namespace platform
