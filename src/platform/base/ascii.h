#pragma once
// Letter case of the ASCII letters alone, whatever the locale: drive letters, "%d"
// keys, base prefixes. Text in the system code page goes through code_page.h instead.

namespace platform {

/// 'a'..'z' and 'A'..'Z'; no other byte, in any locale.
constexpr bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

/// 'c' => 'C', 'C' => 'C', '1' => '1', '\xE9' => '\xE9'
constexpr char AsciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

/// 'C' => 'c', 'c' => 'c', '1' => '1', '\xC9' => '\xC9'
constexpr char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace platform
