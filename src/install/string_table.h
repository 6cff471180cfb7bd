#pragma once
// The program's texts, by string id, and the formatting of the texts that take
// arguments.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

enum StringId : int {
  IDS_NO_COLLECTION_INI = 200,
  IDS_NO_FILELIST = 201,
  IDS_NO_BASEDIR = 202,
  IDS_VIEWER_NOT_INSTALLED = 203,
  IDS_NOT_IN_ARCHIVE = 204,
  IDS_NO_FILES = 205,
  IDS_NO_DISK_SPACE = 206,
  IDS_CANNOT_COPY = 207,
  IDS_CANNOT_CREATE_DIR = 209,
  IDS_INITIALIZING = 210,
  IDS_LAUNCHING = 211,
};

/// A text of our own beside the numbered ones: a second setup started on a package
/// that another is installing from. Formatted with the package folder.
inline constexpr const char* kAnotherSetupText =
    "Another setup is already installing from this folder (%s). Let it finish: this one "
    "stops without changing anything.";

/// The text of a string id; empty for an id the table does not hold.
std::string LoadString(int stringId);

/// The support e-mail address and the web-site address that the texts name.
std::string SupportEmailAddress();
std::string WebSiteAddress();

/// One argument of FormatText: a text or a signed 64-bit number. Holds a view, so the
/// text must outlive the call.
class FormatArg {
 public:
  // Implicit, so that a call reads as a list of its arguments.
  FormatArg(std::string_view text) : value_(text) {}
  FormatArg(const std::string& text) : value_(std::string_view(text)) {}
  FormatArg(const char* text) : value_(std::string_view(text)) {}
  FormatArg(std::int64_t number) : value_(number) {}
  FormatArg(int number) : value_(std::int64_t{number}) {}

  /// The argument as it is written into the text: a text as it is, a number in
  /// signed decimal.
  std::string ToText() const;

 private:
  std::variant<std::string_view, std::int64_t> value_;
};

/// Puts the arguments, in order, in place of the %s and %d of `pattern`; "%%" gives
/// "%". Only the pattern is read for directives: an argument is copied as it is, so a
/// "%" inside it is plain text. Each argument is written by its own kind, whatever
/// the directive says. A directive with no argument left, and any other "%" sequence,
/// stay as written; arguments left over are not used.
///
///   "[%s] to [%s]", {"a%s", "b"}  => "[a%s] to [b]"
///   "%dk on %s", {2, "C:\"}       => "2k on C:\"
///   "100%% of %s", {}             => "100% of %s"
std::string FormatText(std::string_view pattern, std::initializer_list<FormatArg> args);

/// FormatText on the text of a string id.
std::string FormatString(int stringId, std::initializer_list<FormatArg> args);
