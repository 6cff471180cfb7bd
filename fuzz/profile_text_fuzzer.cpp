// Fuzzes the profile reader and writer. The input gives a section, a key, a value, a
// second section and key and the bytes of a profile; the harness checks properties
// that hold whatever the line-end rule's details: a write reads back, leaves what
// other keys read alone, and changes bytes only within its own line (or adds whole
// lines with the line end the file's bytes call for), and writing two values at once
// gives the bytes of writing them one after the other.
//
// Input layout (FuzzedDataProvider): section, key, value, other section, other key as
// "random length strings"
// (a backslash followed by anything but a backslash ends one; "\\" is a backslash),
// then the rest of the input is the profile.

#include <algorithm>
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
#include "platform/text/code_page.h"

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

bool IsLineEndByte(char c) { return c == '\r' || c == '\n'; }

bool HasLineEndByte(std::string_view text) { return text.find_first_of("\r\n") != text.npos; }

// A section and key that a file line can carry unchanged: a header name without ']'
// or a line end, a key that does not start a comment or a header and holds no '='.
// Tabs at the ends of a caller's name are the caller's (only spaces are ignored), but
// the file's blanks are trimmed, so such names cannot be found again. A value with a
// CR or an LF would be more than one line.
bool CanRoundTrip(std::string_view section, std::string_view key, std::string_view value) {
  if (section != TrimBlanks(section) || key != TrimBlanks(key)) return false;
  if (Contains(section, ']') || HasLineEndByte(section)) return false;
  if (Contains(key, '=') || HasLineEndByte(key)) return false;
  if (!key.empty() && (key.front() == ';' || key.front() == '[')) return false;
  return !HasLineEndByte(value);
}

// The line end that new lines must get, told from the bytes alone: with only LFs it
// is LF, with only CRs it is CR, and otherwise (CR LF throughout, a mixture, or no
// line end at all) CR LF.
std::string_view ExpectedNewLine(std::string_view body) {
  const bool cr = Contains(body, '\r');
  const bool lf = Contains(body, '\n');
  if (lf && !cr) return "\n";
  if (cr && !lf) return "\r";
  return "\r\n";
}

std::size_t CommonPrefix(std::string_view a, std::string_view b) {
  std::size_t n = 0;
  while (n < a.size() && n < b.size() && a[n] == b[n]) ++n;
  return n;
}

std::size_t CommonSuffix(std::string_view a, std::string_view b, std::size_t limit) {
  std::size_t n = 0;
  while (n < limit && a[a.size() - 1 - n] == b[b.size() - 1 - n]) ++n;
  return n;
}

// A key that existed is rewritten within its own line: the bytes that differ hold no
// line end on either side, and the new line reads "Key=value".
void CheckRewrite(std::string_view old_body, std::string_view new_body, std::string_view value) {
  const std::size_t prefix = CommonPrefix(old_body, new_body);
  const std::size_t suffix =
      CommonSuffix(old_body, new_body, std::min(old_body.size(), new_body.size()) - prefix);
  const std::string_view removed = old_body.substr(prefix, old_body.size() - prefix - suffix);
  const std::string_view added = new_body.substr(prefix, new_body.size() - prefix - suffix);
  Check(!HasLineEndByte(removed) && !HasLineEndByte(added),
        "a key rewrite touched a line end or another line");
  if (removed.empty() && added.empty()) return;
  std::size_t begin = prefix;
  while (begin > 0 && !IsLineEndByte(new_body[begin - 1])) --begin;
  std::size_t end = prefix;
  while (end < new_body.size() && !IsLineEndByte(new_body[end])) ++end;
  const std::string_view line = new_body.substr(begin, end - begin);
  Check(line.size() > value.size() && line.ends_with(value) &&
            line[line.size() - value.size() - 1] == '=' &&
            TrimBlanks(line.substr(0, line.size() - value.size() - 1)) ==
                line.substr(0, line.size() - value.size() - 1),
        "a rewritten key line is not Key=value");
}

// A key that was missing is added as whole new lines at one place, nothing removed:
// "key=value" (into its section) or "[section]" and "key=value" (at the end), each
// with the file's line end; a last line without one first gets it.
void CheckInsertion(std::string_view old_body, std::string_view new_body, std::string_view section,
                    std::string_view key, std::string_view value) {
  Check(new_body.size() > old_body.size(), "an insertion added nothing");
  const std::size_t grown = new_body.size() - old_body.size();
  const std::size_t prefix = CommonPrefix(old_body, new_body);
  const std::size_t suffix = CommonSuffix(old_body, new_body, old_body.size());
  Check(prefix + suffix >= old_body.size(), "an insertion removed or changed bytes");
  const std::string e(ExpectedNewLine(old_body));
  const std::string key_line = std::string(key) + "=" + std::string(value) + e;
  const std::string section_lines = "[" + std::string(section) + "]" + e + key_line;
  // The same bytes may have been inserted at any place within the common run.
  for (std::size_t at = old_body.size() - suffix; at <= std::min(prefix, old_body.size()); ++at) {
    std::string_view inserted = new_body.substr(at, grown);
    const bool unterminated_end =
        at == old_body.size() && !old_body.empty() && !IsLineEndByte(old_body.back());
    if (unterminated_end) {
      if (!inserted.starts_with(e)) continue;
      inserted.remove_prefix(e.size());
    } else if (at > 0 && !IsLineEndByte(old_body[at - 1])) {
      continue;  // not at the start of a line
    }
    if (at > 0 && at < old_body.size() && old_body[at - 1] == '\r' && old_body[at] == '\n') {
      continue;  // between the CR and the LF of one line end
    }
    if (at < old_body.size() && old_body[at] == '\n' && inserted.ends_with('\r')) continue;
    if (inserted == key_line || (at == old_body.size() && inserted == section_lines)) return;
  }
  Fail("an insertion is not whole new lines with the file's line end");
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
  const std::string other_section = input.ConsumeRandomLengthString(64);
  const std::string other_key = input.ConsumeRandomLengthString(64);
  const std::string profile = input.ConsumeRemainingBytesAsString();

  // Reading: the three readers agree with each other.
  const std::optional<std::string> found = platform::FindProfileValue(profile, section, key);
  const std::string read = platform::ReadProfileString(profile, section, key, "dflt  ", 512);
  if (found) {
    Check(read == found->substr(0, 511), "ReadProfileString differs from FindProfileValue");
    // An empty value reads like a missing one. A long value is read through the
    // integer read's small buffer: its first 28 or 29 characters count.
    const int got = platform::ReadProfileInt(profile, section, key, 77);
    if (found->size() <= 27) {
      Check(got == (found->empty() ? 77 : platform::ProfileIntFromText(*found)),
            "ReadProfileInt differs from the value's reading");
    } else {
      Check(got == platform::ProfileIntFromText(found->substr(0, 28)) ||
                got == platform::ProfileIntFromText(found->substr(0, 29)),
            "ReadProfileInt of a long value differs from its first characters' reading");
    }
  } else {
    Check(read == "dflt", "a missing key did not give the default without trailing spaces");
    Check(platform::ReadProfileInt(profile, section, key, 77) == 77,
          "a missing key did not give the integer default");
  }
  Check(platform::ReadProfileString(std::nullopt, section, key, "x ", 512) == "x",
        "a missing file did not give the default");

  // Writing: the key reads back as written, no other key reads otherwise, and the
  // bytes change only where the write's own line is.
  const std::string written = platform::ProfileWithValue(profile, section, key, value);
  // Two values from one split are the bytes of writing them one after the other.
  const platform::ProfileValue both[] = {{section, key, value}, {other_section, other_key, key}};
  Check(platform::ProfileIndex(profile).WithValues(both) ==
            platform::ProfileWithValue(written, other_section, other_key, key),
        "two values written together differ from writing them one after the other");
  const std::string_view trimmed_section = platform::TrimProfileName(section);
  const std::string_view trimmed_key = platform::TrimProfileName(key);
  if (!CanRoundTrip(trimmed_section, trimmed_key, value)) return 0;

  const std::optional<std::string> back = platform::FindProfileValue(written, section, key);
  Check(back.has_value(), "a written key is not found");
  Check(*back == AsRead(value), "a written key does not read back as written");
  const bool same_name =
      platform::ToUpper(trimmed_section) ==
          platform::ToUpper(platform::TrimProfileName(other_section)) &&
      platform::ToUpper(trimmed_key) == platform::ToUpper(platform::TrimProfileName(other_key));
  if (!same_name) {
    Check(platform::FindProfileValue(profile, other_section, other_key) ==
              platform::FindProfileValue(written, other_section, other_key),
          "a write changed what another key reads");
  }

  std::string_view old_body = profile;
  std::string_view new_body = written;
  const bool old_mark = old_body.starts_with(kByteOrderMark);
  Check(old_mark == new_body.starts_with(kByteOrderMark), "byte-order mark changed");
  if (old_mark) {
    old_body.remove_prefix(kByteOrderMark.size());
    new_body.remove_prefix(kByteOrderMark.size());
  }
  if (found) {
    CheckRewrite(old_body, new_body, value);
  } else {
    CheckInsertion(old_body, new_body, trimmed_section, trimmed_key, value);
  }
  // Writing the same value again changes nothing.
  Check(platform::ProfileWithValue(written, section, key, value) == written,
        "a second identical write changed the profile");
  return 0;
}
