#pragma once
// Text from a package or a profile, made safe and readable for a terminal: converted
// from the ANSI code page to the terminal's encoding, and every control character
// except the line break shown as '?', so that a name cannot set the window title,
// clear the screen or move the cursor. A byte with no character in the code page and
// a character the terminal cannot show are '?' too.
//
//   "Sch\xF6n" 1252 -> UTF-8          => "Schön"
//   "a\x1B]0;x\x07b" 1252 -> UTF-8    => "a?]0;x?b"
//   "a\x9B" 1252 -> UTF-8             => "a›" (0x9B is › in 1252, no CSI)
//   "\xC3\xA9" 65001 -> ISO-8859-1    => "\xE9"
//   "line\r\nline"                    => "line?\nline"

#include <string>
#include <string_view>

namespace platform {

/// `text` (in `code_page`) as bytes for a terminal whose encoding is `terminal_encoding`
/// (an iconv name, the codeset of the process locale).
std::string TextForTerminal(std::string_view text, unsigned code_page,
                            const std::string& terminal_encoding);

/// TextForTerminal from the process's ANSI code page to the codeset of its locale (the
/// terminal's). ASCII text without a control character is returned as it is, without
/// asking either.
std::string TextForThisTerminal(std::string_view text);

}  // namespace platform
