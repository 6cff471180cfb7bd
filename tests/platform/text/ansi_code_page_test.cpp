// The ANSI code page Wine 8 picks from the locale, as measured with GetACP().

#include "platform/text/ansi_code_page.h"

#include <string_view>

#include <gtest/gtest.h>

namespace {

using platform::AnsiCodePageOf;
using platform::CodePageOfLocaleName;

// Language and territory decide, not the encoding suffix: ja_JP.eucJP, ja_JP.SJIS and plain ja_JP
// all give 932. In the Japanese rows neither letter case nor a hyphen in place of the underscore
// changes the result. A modifier can matter: sr_RS.UTF-8@cyrillic gives 1251, while sr_RS.UTF-8
// gives 1252.
TEST(CodePageOfLocaleNameTest, MeasuredUnderWine) {
  const std::pair<const char*, unsigned> cases[] = {
      {"C", 1252},
      {"POSIX", 1252},
      {"C.UTF-8", 1252},
      {"en_US.UTF-8", 1252},
      {"de_DE.UTF-8", 1252},
      {"fr_FR.ISO-8859-1", 1252},
      {"pl_PL.UTF-8", 1250},
      {"cs_CZ.UTF-8", 1250},
      {"ru_RU.UTF-8", 1251},
      {"uk_UA.UTF-8", 1251},
      {"ru_RU.KOI8-R", 1251},
      {"el_GR.UTF-8", 1253},
      {"tr_TR.UTF-8", 1254},
      {"he_IL.UTF-8", 1255},
      {"ar_SA.UTF-8", 1256},
      {"fa_IR.UTF-8", 1256},
      {"et_EE.UTF-8", 1257},
      {"lt_LT.UTF-8", 1257},
      {"lv_LV.UTF-8", 1257},
      {"vi_VN.UTF-8", 1258},
      {"th_TH.UTF-8", 874},
      {"ja_JP.UTF-8", 932},
      {"ja_JP.eucJP", 932},
      {"ja_JP", 932},
      {"ja_JP.SJIS", 932},
      {"JA_JP.UTF-8", 932},
      {"ja_jp.UTF-8", 932},
      {"ja-JP", 932},
      {"ja", 932},
      {"ru", 1251},
      {"zh", 936},
      {"zh_CN.UTF-8", 936},
      {"zh_SG.UTF-8", 936},
      {"ko_KR.UTF-8", 949},
      {"zh_TW.UTF-8", 950},
      {"zh_HK.UTF-8", 950},
      {"sr_RS.UTF-8@cyrillic", 1251},
      {"ka_GE.UTF-8", 65001},
      {"hi_IN.UTF-8", 65001},
      // A pair Wine does not know falls back to 1252, whatever the language.
      {"ru_UA.UTF-8", 1252},
      {"ja_US.UTF-8", 1252},
      {"xx_YY.UTF-8", 1252},
      {"sr_RS.UTF-8", 1252},
      {"uz_UZ.UTF-8", 1252},
      {"", 1252},
  };
  for (const auto& [name, code_page] : cases)
    EXPECT_EQ(CodePageOfLocaleName(name), code_page) << name;
}

TEST(AnsiCodePageOfTest, WhichVariableCounts) {
  // Measured with locales compiled into LOCPATH ("installed") and without.
  const auto installed = [](std::string_view) { return true; };
  const auto missing = [](std::string_view) { return false; };
  // The inner braces fill lc_all, lc_ctype and lang in that order; an empty string counts as not
  // set.
  struct Case {
    platform::LocaleVariables variables;
    bool is_installed;
    unsigned code_page;
  };
  // The first non-empty variable is the one that counts, and a poor value in it does not pass the
  // choice on: xx_YY in lc_all gives 1252 although lc_ctype holds ru_RU, and C.UTF-8 in lc_ctype
  // hides ja_JP in lang. A name in lc_all counts even when it is not installed (1251), whereas the
  // same name in lc_ctype or lang then gives 1252.
  const Case cases[] = {
      {{"", "", "ru_RU.UTF-8"}, true, 1251},
      {{"", "", "ru_RU.UTF-8"}, false, 1252},
      {{"", "ru_RU.UTF-8", ""}, true, 1251},
      {{"", "ru_RU.UTF-8", ""}, false, 1252},
      {{"ru_RU.UTF-8", "", ""}, false, 1251},
      {{"ru_RU.UTF-8", "", ""}, true, 1251},
      {{"", "ja_JP.UTF-8", "ru_RU.UTF-8"}, true, 932},
      {{"ja_JP.UTF-8", "", "ru_RU.UTF-8"}, true, 932},
      {{"ja_JP.UTF-8", "ru_RU.UTF-8", ""}, false, 932},
      {{"xx_YY.UTF-8", "ru_RU.UTF-8", ""}, true, 1252},
      {{"C", "ru_RU.UTF-8", ""}, true, 1252},
      {{"", "C.UTF-8", "ja_JP.UTF-8"}, true, 1252},
      {{"", "", ""}, true, 1252},
  };
  for (const Case& c : cases) {
    // Both arms are converted to one std::function type because the two lambdas have different
    // types of their own.
    EXPECT_EQ(AnsiCodePageOf(c.variables, c.is_installed
                                              ? std::function<bool(std::string_view)>(installed)
                                              : std::function<bool(std::string_view)>(missing)),
              c.code_page)
        << c.variables.lc_all << "|" << c.variables.lc_ctype << "|" << c.variables.lang
        << " installed " << c.is_installed;
  }
}

TEST(AnsiCodePageOfTest, LoadabilityAskedOfTheChosenNameOnly) {
  // LC_CTYPE names a locale that does not load: Wine is in the C locale even though
  // LANG would load.
  const auto only_russian = [](std::string_view name) { return name == "ru_RU.UTF-8"; };
  // The chosen ko_KR.EUC-KR fails the predicate, so the result is 1252 and not the 1251 that lang
  // would give.
  EXPECT_EQ(AnsiCodePageOf({"", "ko_KR.EUC-KR", "ru_RU.UTF-8"}, only_russian), 1252u);
  // Here the name that does not load sits in lang, behind a usable lc_ctype, and has no effect.
  EXPECT_EQ(AnsiCodePageOf({"", "ru_RU.UTF-8", "ko_KR.EUC-KR"}, only_russian), 1251u);
}

}  // namespace
