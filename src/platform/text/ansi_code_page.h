#pragma once
// The ANSI code page that Wine 8 gives a Windows program, from the locale variables:
// measured with GetACP() under Wine 8.0 for every locale glibc knows
// (tests/wine_probes/tables). The code set in the name plays no part
// (ru_RU.KOI8-R and ru_RU.UTF-8 are both 1251); the language and territory do, and a
// pair Wine does not know (ru_UA, sr_RS) gives 1252, as does C, POSIX or no locale.
// Languages that Windows writes only in Unicode (hi_IN, ka_GE, ...) give 65001: there
// the viewer's ANSI text is UTF-8.
//
// Which variable counts (measured): LC_ALL when set and not empty, whether or not the
// locale is installed; otherwise LC_CTYPE, else LANG, but only when the C library can
// load that locale; when it cannot, Wine runs in the C locale: 1252.
//
//   LC_ALL=ru_RU.UTF-8                      => 1251 (installed or not)
//   LANG=ja_JP.UTF-8 (installed)            => 932
//   LANG=ja_JP.UTF-8 (not installed)        => 1252
//   LC_CTYPE=ko_KR.UTF-8 LANG=ru_RU.UTF-8   => 949
//   LC_ALL=ja LC_CTYPE=ru_RU.UTF-8          => 932

#include <functional>
#include <string_view>

namespace platform {

/// The locale variables as the environment holds them ("" for one not set).
struct LocaleVariables {
  std::string_view lc_all;
  std::string_view lc_ctype;
  std::string_view lang;
};

/// The ANSI code page of one locale name, language[_TERRITORY][.codeset][@modifier],
/// letters of either case, '-' accepted for '_'.
///
///   ru_RU.UTF-8 => 1251     ja => 932      sr_RS.UTF-8@cyrillic => 1251
///   ru_UA => 1252           C  => 1252     ka_GE.UTF-8 => 65001
unsigned CodePageOfLocaleName(std::string_view name);

/// The ANSI code page Wine picks for these variables; `loadable` tells whether the C
/// library can load a locale of that name.
unsigned AnsiCodePageOf(const LocaleVariables& variables,
                        const std::function<bool(std::string_view)>& loadable);

/// AnsiCodePageOf for the process environment, asking the C library (newlocale)
/// whether a locale loads.
unsigned AnsiCodePageOfEnvironment();

/// The ANSI code page of this run: AnsiCodePageOfEnvironment, asked again only when
/// the locale variables have changed since the last call.
unsigned ProcessAnsiCodePage();

}  // namespace platform
