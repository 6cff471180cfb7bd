#pragma once
// The lexical rules of Windows path names: what kind a path is, how it is made full
// against a current directory, its components, the characters that Windows forbids,
// and how a full path is written. Text only: nothing here asks the disk, reads the
// environment or keeps state (the code page of the process locale decides where a
// character ends, so that the trail byte 0x5C of a double-byte character never counts
// as a separator). In the examples <95 5C> is Shift_JIS's 表.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

/// The kind of a Windows path, decided by its first characters only.
enum class PathKind {
  kEmpty,          ///< ""
  kDriveAbsolute,  ///< "C:\a", "c:/", "C:\"
  kDriveRelative,  ///< "C:a", "C:" (against the current directory of that drive)
  kRooted,         ///< "\a", "/a" (the root of the current drive)
  kRelative,       ///< "a\b", ".\a", "..\a" (against the current directory)
  kNetwork,        ///< "\\server\share", "\\?\C:\a", "\\.\pipe", "//x": no drive letter
};

/// The kind of `path`. A drive is an ASCII letter and a colon at the very start; a
/// colon elsewhere makes no drive (the component holding it names nothing later).
///
/// @code
///   ""                    => kEmpty
///   C:\a   c:/a   C:\     => kDriveAbsolute
///   C:a    C:     a:b     => kDriveRelative
///   \a     /a     \       => kRooted
///   a\b    .\a    1:\a    => kRelative
///   ab:c   <95 5C>\x      => kRelative
///   \\srv\share  //x  \\?\C:\a  => kNetwork
/// @endcode
PathKind ClassifyPath(std::string_view path);

/// The drive letter of a drive path ("C:\a", "c:x"), as written; 0 for any other kind.
///
/// @code
///   C:\a => 'C'     c:x => 'c'     \a => 0     ab:c => 0
/// @endcode
char DriveLetterOf(std::string_view path);

/// True for "\" and "/", the two separators of a Windows path.
constexpr bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }

/// The components of `text` between separators, empty ones (doubled or trailing
/// separators) included, split by whole characters of the code page.
///
/// @code
///   a\b/c          => {a, b, c}
///   a\\b\          => {a, "", b, ""}
///   ""             => {""}
///   <95 5C>\x      => {<95 5C>, x}
/// @endcode
std::vector<std::string_view> SplitComponents(std::string_view text);

/// True when the last whole character of `path` is a separator.
///
/// @code
///   C:\a\   => true      C:\a   => false      <95 5C>  => false
/// @endcode
bool EndsWithSeparator(std::string_view path);

/// True when the path holds a separator or names a drive: a profile file named without
/// one lives in the Windows directory.
///
/// @code
///   glimmora.ini             => false
///   ""                       => false
///   C:glimmora.ini  C:\a.ini => true
///   .\a.ini   \a.ini  /a     => true
///   <95 5C>.ini              => false  (the 0x5C is a trail byte)
/// @endcode
bool HasDirectoryPart(std::string_view path);

/// True when a component holds a character that Windows forbids in names: <>:"|?* or
/// a control character (below 0x20). Such a component names nothing.
///
/// @code
///   a.jpg  "a b"  <95 5C>   => false
///   a:b  a*  a?  "a\x01"    => true
/// @endcode
bool HasForbiddenCharacter(std::string_view component);

/// A full path taken apart: "C:\a\b\" is {'C', {"a", "b"}, true}. A drive root is a
/// drive with no components; `trailing_separator` is then false.
struct FullPath {
  char drive = 0;
  std::vector<std::string> components;
  bool trailing_separator = false;

  bool operator==(const FullPath&) const = default;
};

/// Reads a full name ("C:\pkg", "D:\") as it is, without dropping anything: a host
/// folder may end in a dot or a space, and the current directory is taken whole.
/// Empty optional unless `full` is a drive-absolute path.
///
/// @code
///   C:\pkg\sub   => {'C', {pkg, sub}}
///   D:\          => {'D', {}}
///   C:\pkg.      => {'C', {"pkg."}}
///   pkg  \\x\y   => <empty>
/// @endcode
std::optional<FullPath> ParseFullPath(std::string_view full);

/// The full path of `path` as the system makes one, taken against `current` (the
/// current directory's full name, "" when there is none): "/" read as "\", repeated
/// separators as one, "." and ".." resolved ("..", past a root, stays at the root),
/// trailing spaces and dots of the last component dropped, one trailing dot of each
/// folder dropped (DropFolderTrailingDot), a trailing separator kept.
/// A drive-relative path uses `current` when it is on that drive, else the drive's
/// root. Empty optional for an empty or network path, and for a relative or rooted
/// path without a current directory.
///
/// @code
///   path             current      => full
///   C:\a\.\b\..\c    any          => C:\a\c
///   C:/a//b          any          => C:\a\b
///   sub\x.txt        C:\pkg       => C:\pkg\sub\x.txt
///   ..\..\x          C:\pkg       => C:\x
///   \x               D:\pkg       => D:\x
///   C:x              C:\pkg       => C:\pkg\x
///   D:x              C:\pkg       => D:\x
///   a.jpg. .         C:\pkg       => C:\pkg\a.jpg
///   C:\V\Sunsets.\a   any          => C:\V\Sunsets\a
///   C:\V\b..\         any          => C:\V\b.\  (a folder loses one dot)
///   C:\a\            any          => C:\a\  (kept)
///   x.txt            ""           => <empty>
///   \\srv\share\x    any          => <empty>
/// @endcode
std::optional<FullPath> MakeFullPath(std::string_view path, std::string_view current);

/// MakeFullPath against a current directory already taken apart (ParseFullPath), or
/// none: for a caller that makes many names full against the same one.
std::optional<FullPath> MakeFullPath(std::string_view path, const std::optional<FullPath>& current);

/// Where the last component of `path` starts: after its last separator, whole
/// characters counted (a trail byte 0x5C is no separator).
///
/// @code
///   C:\a\b.jpg  => 5      a.jpg  => 0      C:\a\  => 5
///   C:x         => 0      <95 5C>  => 0
/// @endcode
std::size_t LastNameStart(std::string_view path);

/// A path cut before its last component (see SplitLastName).
struct LastNameSplit {
  std::string_view folder;  ///< everything before the last name; "" for the current directory
  std::string_view name;    ///< the last name, as MakeFullPath keeps it
};

/// `path` cut before its last component when MakeFullPath keeps that component as it
/// is written: not "." or "..", no trailing dot or space to drop, no separator after it.
/// For such a path the full path is the full path of the folder part (MakeFullFolder)
/// with the name added, so that a caller making many names full in the same few folders
/// works each folder out once. Empty optional for any other path (MakeFullPath then
/// makes it full whole). The drive of a drive-relative path stays with the folder.
///
/// @code
///   path              folder        name     full path (current C:\pkg)
///   C:\Viewer\a.jpg   C:\Viewer\    a.jpg    C:\Viewer\a.jpg
///   C:\a\..\b\x.jpg   C:\a\..\b\    x.jpg    C:\b\x.jpg
///   C:/a.jpg          C:/           a.jpg    C:\a.jpg
///   sub\x.jpg         sub\          x.jpg    C:\pkg\sub\x.jpg
///   a.jpg             ""            a.jpg    C:\pkg\a.jpg
///   C:x.jpg  a:b      C:  a:        x.jpg b  C:\pkg\x.jpg  A:\b
///   \\srv\x           \\srv\         x        <none: MakeFullFolder makes none>
///   C:\a\b.  C:\a\..  a\  C:\  ""     => <empty>
/// @endcode
std::optional<LastNameSplit> SplitLastName(std::string_view path);

/// The full path of a folder part that SplitLastName gave, taken against `current`
/// (MakeFullPath, without a trailing separator); "" is `current` itself. Empty optional
/// when MakeFullPath makes none.
///
/// @code
///   folder         current     => full
///   C:\Viewer\     any         => C:\Viewer
///   C:\a\..\        any         => C:\  (a root)
///   sub\           C:\pkg      => C:\pkg\sub
///   ""             C:\pkg      => C:\pkg
///   C:             D:\x        => C:\  (the drive's root)
///   ""  sub\       <none>      => <empty>
///   \\srv\         any         => <empty>
/// @endcode
std::optional<FullPath> MakeFullFolder(std::string_view folder,
                                       const std::optional<FullPath>& current);

/// Writes a full path: drive, ":\", components joined by "\", then the trailing
/// separator.
///
/// @code
///   {'C', {a, b}, false}  => C:\a\b
///   {'C', {a}, true}      => C:\a\  (kept)
///   {'d', {}, false}      => d:\  (a root)
/// @endcode
std::string FormatFullPath(const FullPath& path);

/// A folder component as a full path name spells it: one trailing dot dropped, as
/// Wine 8's GetFullPathNameA does for every component but the last (which loses all
/// its trailing dots and spaces instead). Trailing spaces of a folder stay; "." and
/// ".." are not names and stay as they are.
///
/// @code
///   Sunsets.    => Sunsets        Sunsets..  => Sunsets.       ...   => ..
///   Sunsets .   => "Sunsets "     a. .       => "a. "          a.b.  => a.b
///   "Sunsets "  => "Sunsets "     ". "       => ". "           ..    => ..
/// @endcode
std::string_view DropFolderTrailingDot(std::string_view component);

/// True when a component names a DOS device rather than a file: CON, PRN, AUX, NUL,
/// COM1-COM9, LPT1-LPT9, CONIN$ or CONOUT$ in any letter case, alone or before a dot or
/// a colon, trailing spaces before it ignored. Wine 8 opens the device for such a last
/// component in any folder; COM0, COM10, LPT0, CLOCK$ and " con" are files there.
///
/// @code
///   CON  con  aux.jpg  nul.txt  lpt1.x.jpg  "con .txt"  con.  com1:  CONIN$  => true
///   COM0  COM10  LPT0  CLOCK$  " con"  conx  CONX.txt  co n  c.on            => false
/// @endcode
bool IsDosDeviceName(std::string_view component);

/// The most characters a Windows path may have for the viewer's ANSI file functions
/// under Wine 8 (CreateFileA, CreateDirectoryA, GetFileAttributesA): 260 open, 261 fail
/// with error 206. Characters, not bytes: a double-byte character counts once.
inline constexpr std::size_t kMaxAnsiPathCharacters = 260;

/// The number of characters of `path` in the system code page (a double-byte character
/// counts once), to hold against kMaxAnsiPathCharacters.
///
/// @code
///   C:\a.jpg       => 8
///   C:\<95 5C>     => 4   (Shift_JIS)
/// @endcode
std::size_t CountCharacters(std::string_view path);

/// The drive of a volume root: a letter of either case and a colon, with or without
/// one separator after it. Anything longer, or any other kind, names no volume.
///
/// @code
///   C:\  c:  C:  c:/        => 'C', 'c', 'C', 'c'
///   C:\windows  ""  1:  \   => 0
/// @endcode
char VolumeRootDrive(std::string_view root);

/// How a path given relative to a folder (a list entry, a collection's base folder)
/// could leave it. Each deliberate refusal is a rule of its own.
enum class InsideRule {
  kStaysInside,
  /// Not relative: a drive, a root, a network name ("C:x", "\a", "//srv").
  kNotRelative,
  /// A colon anywhere: beyond a drive, "a.jpg:x" would name an alternate data stream.
  kColon,
  /// ".." or another component that starts with a dot and holds only dots and blanks
  /// ("...", ". ", ".. "): a full path name drops the trailing dots and blanks of the
  /// last component, so these could come to mean "..". Exactly "." is the folder
  /// itself and stays inside.
  kDotsAndBlanks,
};

/// The rule that keeps `path` from staying inside the folder it is taken against, or
/// kStaysInside.
///
/// @code
///   sunsets\a.jpg  a b\c.jpg  .\a.jpg  a\.\b  ""   => kStaysInside
///   C:x  C:\x  a:b  \abs  /etc  \\srv\x           => kNotRelative
///   ab:c  a.jpg:stream                            => kColon
///   ..\x  a\..\b  a\...\b  a\. \b  ..             => kDotsAndBlanks
/// @endcode
InsideRule CheckStaysInside(std::string_view path);

/// True when every component of a relative path is empty or "." : it names the folder
/// it is taken against itself.
///
/// @code
///   ""  .  .\  .\.   => true
///   a  .\a           => false
/// @endcode
bool NamesTheFolderItself(std::string_view path);

}  // namespace platform
