// Text for the terminal: converted, and no control character sent.

#include "platform/text/terminal_text.h"

#include <gtest/gtest.h>

namespace {

TEST(TextForTerminalTest, ConvertsAndHidesControlCharacters) {
  struct Case {
    const char* text;
    unsigned code_page;
    // The encoding the terminal reads. A character it lacks comes out as one '?': 0xF6 in 1252 is
    // ö, which ANSI_X3.4-1968 cannot hold.
    const char* terminal;
    const char* shown;
  };
  // Control characters are judged after decoding: byte 9B in 1252 becomes U+203A and survives,
  // while C2 9B in 65001 becomes U+009B and turns into '?'. Only \n passes. Literals are split
  // before "b" because a hex escape would take it as another digit.
  const Case cases[] = {
      {"Sch\xF6n", 1252, "UTF-8", "Sch\xC3\xB6n"},
      {"a\x1B]0;x\x07"
       "b",
       1252, "UTF-8", "a?]0;x?b"},
      {"\x1B[2J\rInstallation complete.", 1252, "UTF-8", "?[2J?Installation complete."},
      {"a\x9B"
       "b",
       1252, "UTF-8",
       "a\xE2\x80\xBA"
       "b"},  // › in 1252, never CSI
      {"a\x81"
       "b",
       1252, "UTF-8", "a?b"},  // U+0081 is a control
      {"a\x9B"
       "b",
       1251, "UTF-8",
       "a\xE2\x80\xBA"
       "b"},
      {"\xCC\xEE", 1251, "UTF-8", "\xD0\x9C\xD0\xBE"},
      {"\x95\x5C\\", 932, "UTF-8", "\xE8\xA1\xA8\\"},
      {"\x95", 932, "UTF-8", "?"},  // a lead byte alone
      {"\xC3\xA9\xC2\x9B", 65001, "ISO-8859-1", "\xE9?"},
      {"Sch\xF6n", 1252, "ANSI_X3.4-1968", "Sch?n"},
      {"line\r\nline\t", 1252, "UTF-8", "line?\nline?"},
      {"\x7F", 1252, "UTF-8", "?"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::TextForTerminal(c.text, c.code_page, c.terminal), c.shown) << c.text;
  }
}

}  // namespace
