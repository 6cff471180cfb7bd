#pragma once
// CProfileFile: one profile (INI) file, every access handed to the host layer.

#include <optional>
#include <string>
#include <string_view>

#include "platform/text/win_types.h"

/// A text as the profile functions take it: up to its first NUL.
///
///   "ab\0cd" => "ab"      "abc" => "abc"
std::string_view AsCText(const std::string& text);

/// A stored value as ReadString hands it over: cut to the 511 characters its buffer
/// holds, and at a NUL, as it comes out of a C buffer.
std::string_view ValueAsRead(std::string_view value);

class CProfileFile {
 public:
  CProfileFile();
  virtual ~CProfileFile();

  /// Binds the object to a file name; a bare name lies in the Windows directory.
  BOOL SetFileName(const std::string& name);
  /// The value, or `defaultValue` when the file, section or key is missing; at most
  /// 511 characters. A file that is there but cannot be read throws
  /// platform::FileError naming it (ReadInt too).
  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& defaultValue) const;
  int ReadInt(const std::string& section, const std::string& key, int defaultValue) const;
  BOOL WriteString(const std::string& section, const std::string& key,
                   const std::string& value) const;
  /// Writes `value` as decimal text: "-5", "0", "42".
  BOOL WriteInt(const std::string& section, const std::string& key, int value) const;

  std::string m_strFileName;

 private:
  std::optional<std::string> ReadBytes() const;
};

extern CProfileFile g_collectionProfile;
extern CProfileFile g_viewerProfile;
