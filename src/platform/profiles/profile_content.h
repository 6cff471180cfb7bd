#pragma once
// A profile's bytes in the encoding they are kept in. A profile that begins with a
// byte-order mark is Unicode: UTF-16 LE (FF FE), UTF-16 BE (FE FF) or UTF-8 (EF BB BF).
// It is read as Wine reads it for an ANSI program (measured under Wine 8: converted to
// the ANSI code page, a character the code page lacks as a substitute) and written back
// in its own encoding, with its mark. Any other profile is Windows text in the code page
// and is read and written as it is.
//
//   FF FE "[S]\r\nk=Glimmöra" (UTF-16 LE), 1252  read:  k => "Glimm\xF6ra"
//   FF FE "[S]\r\nk=Мо"       (UTF-16 LE), 1252  read:  k => "??"
//   FF FE "[S]\r\n; Ω\r\n"    + [S] j="Sch\xF6n" (1252)
//                             => FF FE "[S]\r\nj=Schön\r\n; Ω\r\n" (UTF-16 LE)
//
// Unlike Wine, which rewrites the whole file (CR LF line ends, blank lines dropped,
// blanks around '=' removed), a write keeps every other character where it was, as it
// does for a profile in the code page.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/profiles/profile_text.h"

namespace platform {

enum class ProfileEncoding { kAnsi, kUtf8, kUtf16LittleEndian, kUtf16BigEndian };

/// The encoding that a profile's first bytes announce.
///
///   "[S]..."      => kAnsi       "\xEF\xBB\xBF[S]" => kUtf8
///   "\xFF\xFE[\0" => kUtf16LittleEndian            "\xFE\xFF\0[" => kUtf16BigEndian
ProfileEncoding EncodingOfProfile(std::string_view bytes);

/// The profile as an ANSI program reads it: `bytes` themselves for a profile in the
/// code page, the converted text of a Unicode one (without its mark).
std::string ProfileAsAnsiText(std::string bytes, unsigned code_page);

/// One profile's bytes, read and written in their encoding. Reads go through `index`,
/// which sees Windows text in `code_page`; a write of values (given in the code page)
/// gives the bytes of the file after it. The bytes must outlive the content.
class ProfileContent {
 public:
  ProfileContent(std::string_view bytes, unsigned code_page);
  ProfileContent(const ProfileContent&) = delete;
  ProfileContent& operator=(const ProfileContent&) = delete;

  ProfileEncoding encoding() const { return encoding_; }

  /// The headers and keys as an ANSI program reads them.
  const ProfileIndex& index() const { return ansi_index_; }

  /// The file's bytes after each of `values` is written, as ProfileIndex::WithValues
  /// writes them, in the file's encoding; an empty optional when a section, key or
  /// value has no Unicode spelling (a byte that begins no character of the code page)
  /// and so cannot be stored in a Unicode profile.
  std::optional<std::string> WithValues(std::span<const ProfileValue> values) const;

 private:
  std::string_view bytes_;
  unsigned code_page_;
  ProfileEncoding encoding_;
  std::string unicode_text_;  // a Unicode profile's text in UTF-8, without its mark
  std::string ansi_text_;     // the same as an ANSI program reads it
  ProfileIndex ansi_index_;   // of bytes_ (a profile in the code page) or of ansi_text_
};

}  // namespace platform
