/*
 * Tells a profile's encoding from its leading mark, gives its text in the code page for reading,
 * and builds the file's bytes for a write. Without a mark, both go through one index over the
 * original bytes. A marked profile is decoded to UTF-8 once: reads use a code-page copy of that
 * text, while writes edit the UTF-8 text and encode it back, so the lossy copy never reaches the
 * file.
 */
#include "platform/profiles/profile_content.h"

#include <utility>
#include <vector>

#include "platform/text/text_conversion.h"
#include "platform/text/utf16_text.h"

namespace platform {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LittleEndianMark = "\xFF\xFE";
constexpr std::string_view kUtf16BigEndianMark = "\xFE\xFF";

std::string_view MarkOf(ProfileEncoding encoding) {
  switch (encoding) {
    case ProfileEncoding::kUtf8:
      return kUtf8Mark;
    case ProfileEncoding::kUtf16LittleEndian:
      return kUtf16LittleEndianMark;
    case ProfileEncoding::kUtf16BigEndian:
      return kUtf16BigEndianMark;
    case ProfileEncoding::kAnsi:
      break;
  }
  return {};
}

// Answers little-endian for encodings without a byte order too, so both callers ask IsUtf16 first.
ByteOrder OrderOf(ProfileEncoding encoding) {
  return encoding == ProfileEncoding::kUtf16BigEndian ? ByteOrder::kBigEndian
                                                      : ByteOrder::kLittleEndian;
}

bool IsUtf16(ProfileEncoding encoding) {
  return encoding == ProfileEncoding::kUtf16LittleEndian ||
         encoding == ProfileEncoding::kUtf16BigEndian;
}

// The text of a Unicode profile in UTF-8, without its mark (an odd last byte of a
// UTF-16 one left out).
std::string UnicodeTextOf(std::string_view bytes, ProfileEncoding encoding) {
  // Needs the encoding found in these same bytes: removing a mark that is not there would eat
  // text.
  bytes.remove_prefix(MarkOf(encoding).size());
  if (IsUtf16(encoding)) return Utf16ToUtf8(bytes, OrderOf(encoding));
  return std::string(bytes);
}

}  // namespace

ProfileEncoding EncodingOfProfile(std::string_view bytes) {
  // No mark is the beginning of another, so the order of these tests is free.
  if (bytes.starts_with(kUtf16LittleEndianMark)) return ProfileEncoding::kUtf16LittleEndian;
  if (bytes.starts_with(kUtf16BigEndianMark)) return ProfileEncoding::kUtf16BigEndian;
  if (bytes.starts_with(kUtf8Mark)) return ProfileEncoding::kUtf8;
  return ProfileEncoding::kAnsi;
}

std::string ProfileAsAnsiText(std::string bytes, unsigned code_page) {
  const ProfileEncoding encoding = EncodingOfProfile(bytes);
  if (encoding == ProfileEncoding::kAnsi) return bytes;
  return UnicodeToAnsi(UnicodeTextOf(bytes, encoding), code_page);
}

// Each initialiser uses earlier members, so the declaration order in the class must stay:
// encoding_, unicode_text_, ansi_text_, then ansi_index_.
ProfileContent::ProfileContent(std::string_view bytes, unsigned code_page)
    : bytes_(bytes),
      code_page_(code_page),
      encoding_(EncodingOfProfile(bytes)),
      unicode_text_(encoding_ == ProfileEncoding::kAnsi ? std::string()
                                                        : UnicodeTextOf(bytes, encoding_)),
      ansi_text_(encoding_ == ProfileEncoding::kAnsi ? std::string()
                                                     : UnicodeToAnsi(unicode_text_, code_page)),
      ansi_index_(encoding_ == ProfileEncoding::kAnsi ? bytes : std::string_view(ansi_text_)) {}

std::optional<std::string> ProfileContent::WithValues(std::span<const ProfileValue> values) const {
  if (encoding_ == ProfileEncoding::kAnsi) return ansi_index_.WithValues(values);
  // The caller's texts in Unicode, written into the Unicode text, so that every other
  // character stays as the file has it (also those the code page lacks).
  const std::string from = IconvNameOf(code_page_);
  std::vector<std::string> texts;
  texts.reserve(values.size() * 3);
  for (const ProfileValue& value : values) {
    for (const std::string_view text : {value.section, value.key, value.value}) {
      std::optional<std::string> unicode = ConvertText(text, from, "UTF-8");
      if (!unicode) return std::nullopt;
      texts.push_back(std::move(*unicode));
    }
  }
  // Filled only once texts is complete: these are views, and a vector that grew would move its
  // strings and leave views of short ones dangling.
  std::vector<ProfileValue> unicode_values;
  unicode_values.reserve(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    // Three texts for each value: the second value (i = 1) has its section, key and value at 3, 4
    // and 5.
    unicode_values.push_back({texts[3 * i], texts[3 * i + 1], texts[3 * i + 2]});
  }
  const std::string text = ProfileIndex(unicode_text_).WithValues(unicode_values);
  std::string out(MarkOf(encoding_));
  if (!IsUtf16(encoding_)) return out + text;
  // Decoding left out an odd last byte: a file of 9 bytes has 7 after its mark, read as 3 units,
  // and the ninth byte is put back below.
  out += Utf8ToUtf16(text, OrderOf(encoding_));
  // An odd last byte, which no character holds, stays the last byte.
  if ((bytes_.size() - MarkOf(encoding_).size()) % 2 != 0) out.push_back(bytes_.back());
  return out;
}

}  // namespace platform
