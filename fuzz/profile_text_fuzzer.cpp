// Fuzzes the profile reader and writer. The input gives a section, a key, a value and
// the bytes of a profile; the harness checks that a write can be read back and that it
// touches nothing but the one line it sets (or the lines it adds).
//
// Input layout (FuzzedDataProvider): section, key, value as "random length strings"
// (a backslash followed by anything but a backslash ends one; "\\" is a backslash),
// then the rest of the input is the profile.

#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "platform/profiles/profile_text.h"

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "profile_text_fuzzer: %s\n", what);
  std::abort();
}

void Check(bool ok, const char* what) {
  if (!ok) Fail(what);
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v'; }

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// What a reader makes of a value written as is: blanks trimmed, one pair of matching
// outer quotes removed.
std::string_view AsRead(std::string_view value) {
  value = TrimBlanks(value);
  if (value.size() >= 2 && value.front() == value.back() &&
      (value.front() == '"' || value.front() == '\'')) {
    value = value.substr(1, value.size() - 2);
  }
  return value;
}

bool Contains(std::string_view text, char c) { return text.find(c) != std::string_view::npos; }

// A section and key that a file line can carry unchanged: a header name without ']'
// or a line end, a key that does not start a comment or a header and holds no '='.
// Tabs at the ends of a caller's name are the caller's (only spaces are ignored), but
// the file's blanks are trimmed, so such names cannot be found again.
bool CanRoundTrip(std::string_view section, std::string_view key, std::string_view value) {
  if (section != TrimBlanks(section) || key != TrimBlanks(key)) return false;
  if (Contains(section, ']') || Contains(section, '\n')) return false;
  if (Contains(key, '=') || Contains(key, '\n')) return false;
  if (!key.empty() && (key.front() == ';' || key.front() == '[')) return false;
  // A value ending in CR would lose it to a following LF; a LF would start a new line.
  if (Contains(value, '\n') || (!value.empty() && value.back() == '\r')) return false;
  return true;
}

// The lines of a profile body, each with its line end.
std::vector<std::string_view> Lines(std::string_view body) {
  std::vector<std::string_view> lines;
  while (!body.empty()) {
    const std::size_t lf = body.find('\n');
    const std::size_t length = lf == std::string_view::npos ? body.size() : lf + 1;
    lines.push_back(body.substr(0, length));
    body.remove_prefix(length);
  }
  return lines;
}

std::string_view LineEnd(std::string_view line) {
  if (line.ends_with("\r\n")) return line.substr(line.size() - 2);
  if (line.ends_with("\n")) return line.substr(line.size() - 1);
  return {};
}

std::string_view NewLineFor(std::string_view body) {
  bool any_lf = false;
  for (std::size_t i = 0; i < body.size(); ++i) {
    if (body[i] != '\n') continue;
    if (i > 0 && body[i - 1] == '\r') return "\r\n";
    any_lf = true;
  }
  return any_lf ? "\n" : "\r\n";
}

// The new text is the old one with one line replaced, or with lines added (the last
// old line getting a line end first when it had none). Nothing else may differ.
void CheckOnlyTheKeyLineChanged(std::string_view old_text, std::string_view new_text,
                                bool key_existed, std::string_view value) {
  const bool old_mark = old_text.starts_with(kByteOrderMark);
  Check(old_mark == new_text.starts_with(kByteOrderMark), "byte-order mark changed");
  if (old_mark) {
    old_text.remove_prefix(kByteOrderMark.size());
    new_text.remove_prefix(kByteOrderMark.size());
  }
  const std::vector<std::string_view> before = Lines(old_text);
  const std::vector<std::string_view> after = Lines(new_text);
  std::size_t prefix = 0;
  while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix]) {
    ++prefix;
  }
  std::size_t suffix = 0;
  while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
         before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix]) {
    ++suffix;
  }
  const std::size_t removed = before.size() - prefix - suffix;
  const std::size_t added = after.size() - prefix - suffix;

  if (key_existed) {
    // Rewritten in place: at most one line differs, and it keeps its line end.
    Check(removed == added && removed <= 1, "a key rewrite changed more than its line");
    if (removed == 1) {
      const std::string_view old_line = before[prefix];
      const std::string_view new_line = after[prefix];
      Check(LineEnd(old_line) == LineEnd(new_line), "a key rewrite changed the line end");
      const std::string_view content =
          new_line.substr(0, new_line.size() - LineEnd(new_line).size());
      Check(content.size() > value.size() && content.ends_with(value) &&
                content[content.size() - value.size() - 1] == '=',
            "a rewritten key line is not Key=value");
    }
    return;
  }
  const std::string_view new_line = NewLineFor(old_text);
  std::size_t first_added = prefix;
  if (removed == 1) {
    // Only the last line, when it had no line end, may change: it gains one.
    Check(prefix + 1 == before.size() && LineEnd(before[prefix]).empty(),
          "an insertion changed a line other than an unterminated last one");
    // A CR ending that line is its text, kept so by a CR LF after it.
    const std::string_view end = before[prefix].ends_with('\r') ? "\r\n" : new_line;
    Check(added >= 1 && after[prefix] == std::string(before[prefix]) + std::string(end),
          "the unterminated last line did not just gain a line end");
    ++first_added;
  } else {
    Check(removed == 0, "an insertion removed lines");
  }
  const std::size_t inserted = prefix + added - first_added;
  Check(inserted == 1 || inserted == 2, "an insertion added neither a key nor a section and key");
  for (std::size_t i = first_added; i < prefix + added; ++i) {
    Check(LineEnd(after[i]) == new_line, "an added line has the wrong line end");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The environment's code page (C.UTF-8 unless the run sets another), as the
  // program adopts it.
  std::setlocale(LC_ALL, "");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string section = input.ConsumeRandomLengthString(64);
  const std::string key = input.ConsumeRandomLengthString(64);
  const std::string value = input.ConsumeRandomLengthString(700);
  const std::string profile = input.ConsumeRemainingBytesAsString();

  // Reading: the three readers agree with each other.
  const std::optional<std::string> found = platform::FindProfileValue(profile, section, key);
  const std::string read = platform::ReadProfileString(profile, section, key, "dflt  ", 512);
  if (found) {
    Check(read == found->substr(0, 511), "ReadProfileString differs from FindProfileValue");
    Check(
        platform::ReadProfileInt(profile, section, key, 77) == platform::ProfileIntFromText(*found),
        "ReadProfileInt differs from the value's reading");
  } else {
    Check(read == "dflt", "a missing key did not give the default without trailing spaces");
    Check(platform::ReadProfileInt(profile, section, key, 77) == 77,
          "a missing key did not give the integer default");
  }
  Check(platform::ReadProfileString(std::nullopt, section, key, "x ", 512) == "x",
        "a missing file did not give the default");

  // Writing: the key reads back as written, and nothing else changed.
  const std::string written = platform::ProfileWithValue(profile, section, key, value);
  const std::string_view trimmed_section = platform::TrimProfileName(section);
  const std::string_view trimmed_key = platform::TrimProfileName(key);
  if (!CanRoundTrip(trimmed_section, trimmed_key, value)) return 0;

  const std::optional<std::string> back = platform::FindProfileValue(written, section, key);
  Check(back.has_value(), "a written key is not found");
  Check(*back == AsRead(value), "a written key does not read back as written");
  CheckOnlyTheKeyLineChanged(profile, written, found.has_value(), value);
  // Writing the same value again changes nothing.
  Check(platform::ProfileWithValue(written, section, key, value) == written,
        "a second identical write changed the profile");
  return 0;
}
