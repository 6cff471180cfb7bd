// Test locales on Windows. The program's code page there is the system's (GetACP),
// fixed for the life of the process: a test cannot switch it, so a test written for a
// code page runs when the system already has it and is skipped otherwise. Under Wine
// the system code page follows the Unix locale that Wine starts in
// (LC_ALL=ja_JP.SJIS gives 932), which is how the tests get each one.

#include "support/test_locales.h"

#include <string>

#include "platform/base/windows/windows_api.h"

namespace testing_support {
namespace {

struct CodePageOf {
  const char* name;
  UINT numbers[2];  // the Windows code pages that hold the locale's bytes
};

CodePageOf CodePagesOf(TestLocale which) {
  switch (which) {
    case TestLocale::kLatin1:
      return {"ISO-8859-1", {28591, 1252}};  // 1252 agrees on every letter the tests use
    case TestLocale::kShiftJis:
      return {"Shift_JIS", {932, 932}};
    case TestLocale::kUtf8:
    case TestLocale::kHindiUtf8:
      break;
  }
  return {"UTF-8", {CP_UTF8, CP_UTF8}};
}

}  // namespace

std::string LocaleSearchPath() { return {}; }

std::string PrepareLocale(TestLocale which, std::string* why, bool* tools_missing) {
  *tools_missing = false;
  const CodePageOf wanted = CodePagesOf(which);
  const UINT system = GetACP();
  if (system == wanted.numbers[0] || system == wanted.numbers[1]) return wanted.name;
  *tools_missing = true;
  *why = std::string("this test needs the ") + wanted.name + " code page, and the system's is " +
         std::to_string(system);
  return {};
}

ScopedLocale::ScopedLocale(TestLocale which) {
  active_ = !PrepareLocale(which, &problem_, &tools_missing_).empty();
}

ScopedLocale::~ScopedLocale() = default;

}  // namespace testing_support
