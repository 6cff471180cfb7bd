/*
 * Turns locale variables into a Windows code page number: a locale name is reduced to the table's
 * spelling and looked up, and a miss gives 1252. The process-wide answer is kept beside the
 * variable text it came from, both guarded by one mutex.
 */
#include "platform/text/ansi_code_page.h"

#include <locale.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <string>
#include <utility>

#include "platform/base/ascii.h"

namespace platform {
namespace {

struct LocaleCodePage {
  std::string_view locale;
  unsigned code_page;
};

// Rows must be spelled as TableKeyOf spells a key, because the comparison is exact: a row with a
// code set or a small-letter territory would never match.
constexpr LocaleCodePage kCodePages[] = {
#include "platform/text/ansi_code_page_table.inc"
};

// "JA-jp.eucJP@Foo" => "ja_JP@Foo": the table's spelling, without the code set.
std::string TableKeyOf(std::string_view name) {
  // The modifier is split off first, so a '.' inside it is not taken for the start of a code set;
  // its letters keep their case.
  const std::size_t at = name.find('@');
  const std::string_view modifier = at == std::string_view::npos ? "" : name.substr(at);
  std::string_view main = name.substr(0, at);
  main = main.substr(0, main.find('.'));
  std::string key;
  bool territory = false;
  for (const char c : main) {
    if (c == '_' || c == '-') {
      territory = true;
      key.push_back('_');
    } else {
      key.push_back(territory ? AsciiUpper(c) : AsciiLower(c));
    }
  }
  key += modifier;
  return key;
}

}  // namespace

unsigned CodePageOfLocaleName(std::string_view name) {
  const std::string key = TableKeyOf(name);
  const auto* found = std::find_if(std::begin(kCodePages), std::end(kCodePages),
                                   [&key](const LocaleCodePage& row) { return row.locale == key; });
  return found == std::end(kCodePages) ? 1252 : found->code_page;
}

unsigned AnsiCodePageOf(const LocaleVariables& variables,
                        const std::function<bool(std::string_view)>& loadable) {
  if (!variables.lc_all.empty()) return CodePageOfLocaleName(variables.lc_all);
  const std::string_view name = !variables.lc_ctype.empty() ? variables.lc_ctype : variables.lang;
  // The empty name is settled before `loadable` is asked, since newlocale takes "" to mean the
  // environment's own locale.
  if (name.empty() || !loadable(name)) return 1252;
  return CodePageOfLocaleName(name);
}

unsigned AnsiCodePageOfEnvironment() {
  const auto variable = [](const char* name) -> std::string_view {
    const char* value = std::getenv(name);
    return value ? value : "";
  };
  return AnsiCodePageOf(
      {variable("LC_ALL"), variable("LC_CTYPE"), variable("LANG")}, [](std::string_view name) {
        // The copy supplies the terminating NUL that a string_view may lack. Only LC_CTYPE is
        // loaded, as no other category matters here.
        const locale_t locale = newlocale(LC_CTYPE_MASK, std::string(name).c_str(), nullptr);
        if (locale == nullptr) return false;
        freelocale(locale);
        return true;
      });
}

unsigned ProcessAnsiCodePage() {
  // newlocale is not cheap, so the answer is kept for as long as the variables read the
  // same; a test that sets LC_ALL gets the new code page.
  static std::mutex mutex;
  static std::string asked;
  static unsigned code_page = 0;
  std::string variables;
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    // The line feed keeps the three values apart: LC_ALL=ja gives "ja\n\n\n" but LANG=ja gives
    // "\n\nja\n".
    variables.append(value ? value : "").push_back('\n');
  }
  const std::lock_guard<std::mutex> lock(mutex);
  if (code_page == 0 || variables != asked) {
    asked = std::move(variables);
    code_page = AnsiCodePageOfEnvironment();
  }
  return code_page;
}

}  // namespace platform
