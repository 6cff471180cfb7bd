#pragma once
// Locales for tests of code-page behaviour. Only C.UTF-8 is installed on a bare
// machine, so the single-byte and double-byte locales are compiled with localedef
// into a cache folder (once per glibc version) and found through LOCPATH.

#include <string>

#include <gtest/gtest.h>

namespace testing_support {

enum class TestLocale {
  kUtf8,       ///< C.UTF-8
  kLatin1,     ///< fr_FR.ISO-8859-1: single-byte, é = 0xE9, É = 0xC9
  kShiftJis,   ///< ja_JP.SJIS: double-byte, 表 = 0x95 0x5C
  kHindiUtf8,  ///< hi_IN.UTF-8: Wine's ANSI code page is 65001 there, Windows text is UTF-8
};

/// The name to pass to setlocale for `which`, compiling the locale when needed.
/// Empty when it cannot be had; `why` then says why and `tools_missing` tells
/// whether localedef or the charmap is simply not installed (a reason to skip).
std::string PrepareLocale(TestLocale which, std::string* why, bool* tools_missing);

/// The LOCPATH value under which the prepared locales and the installed ones are
/// found, for child processes that should start in a prepared locale.
std::string LocaleSearchPath();

/// Switches LC_ALL to a test locale for its lifetime and restores the previous
/// locale afterwards. Use through GLIMMORA_USE_LOCALE.
class ScopedLocale {
 public:
  explicit ScopedLocale(TestLocale which);
  ~ScopedLocale();
  ScopedLocale(const ScopedLocale&) = delete;
  ScopedLocale& operator=(const ScopedLocale&) = delete;

  bool active() const { return active_; }
  bool tools_missing() const { return tools_missing_; }
  const std::string& problem() const { return problem_; }

 private:
  std::string saved_;
  bool active_ = false;
  bool tools_missing_ = false;
  std::string problem_;
};

/// Sets the LC_ALL variable (not the process locale) for its lifetime, and restores it
/// afterwards: the ANSI code page is Wine's choice from the variable, so this is how a
/// test picks a code page (ja_JP.UTF-8 => 932, hi_IN.UTF-8 => 65001). The process's
/// resolver is made anew both times, so that its names follow the variable too.
class ScopedLocaleVariable {
 public:
  explicit ScopedLocaleVariable(const std::string& value);
  ~ScopedLocaleVariable();
  ScopedLocaleVariable(const ScopedLocaleVariable&) = delete;
  ScopedLocaleVariable& operator=(const ScopedLocaleVariable&) = delete;

 private:
  bool had_value_ = false;
  std::string saved_;
};

}  // namespace testing_support

/// Declares a ScopedLocale `var` in a test body or SetUp: skips the test when the
/// locale tools are not installed, fails it when the locale cannot be switched to.
#define GLIMMORA_USE_LOCALE(var, which)                                    \
  ::testing_support::ScopedLocale var(which);                              \
  if (!var.active() && var.tools_missing()) GTEST_SKIP() << var.problem(); \
  ASSERT_TRUE(var.active()) << var.problem()
