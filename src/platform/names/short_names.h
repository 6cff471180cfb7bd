#pragma once
// Wine's short (8.3) names, worked out from the entry's own name: Wine keeps none on
// disk, so a name such as PROG~FBU is the same function of "Program Files" everywhere.
// Measured with GetShortPathNameW under Wine 8 on 785 names (tests/wine_probes).
//
// A name that is already a valid 8.3 name is its own short name, in its own case.
// Any other: the first four UTF-16 units of the part before the last dot (a dot at the
// very start opens no extension), upper case, each character outside the short-name
// set made '_'; '~' up to five characters; three characters of a 16-bit hash of the
// whole name, case-insensitive; then '.' and the first three units of the extension,
// made the same way.
//
//   Program Files       => PROG~FBU         verylongname.txt => VERY~SVJ.TXT
//   a b                 => A_B~~GOE         x.jpeg           => X~~~~SJT.JPE
//   .profile            => _PRO~SFW         café.jpg         => CAF_~EKF.JPG
//   abc.txt  README     => abc.txt  README  (already 8.3)

#include <string>
#include <string_view>

namespace platform {

/// True for a name that is its own short name: one to eight characters, then
/// optionally a dot and one to three more, every one a letter, a digit or one of
/// !#$%&'()-@^_`{}~ (either case).
///
///   abc.txt  ABCDEFGH.TXT  a~b  readme  => true
///   a b  .a  abcdefghi  a.abcd  a.b.c  café  => false
bool IsShortName(std::string_view name);

/// The short name of a host entry whose name is `utf8_name`; a name that is not UTF-8
/// has none and gives "".
std::string ShortNameOf(std::string_view utf8_name);

/// True for a component that could be a computed short name ("PROG~FBU", "very~svj.txt":
/// '~' at the fifth character after one to four others): only then is it worth
/// comparing with the short names of a folder's entries.
bool LooksLikeComputedShortName(std::string_view component);

}  // namespace platform
