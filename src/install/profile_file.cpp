#include "install/profile_file.h"

#include <charconv>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/files/file_error.h"
#include "platform/profiles/profile_content.h"
#include "platform/profiles/profile_store.h"
#include "platform/profiles/profile_text.h"
#include "platform/text/ansi_code_page.h"

namespace {

constexpr std::size_t kReadBufferSize = 512;

}  // namespace

std::string_view AsCText(const std::string& text) { return std::string_view(text.c_str()); }

std::string_view ValueAsRead(std::string_view value) {
  value = value.substr(0, kReadBufferSize - 1);
  return value.substr(0, value.find('\0'));
}

CProfileFile::CProfileFile() = default;

CProfileFile::~CProfileFile() = default;

BOOL CProfileFile::SetFileName(const std::string& name) {
  m_strFileName = name;
  return 1;
}

// The text of the profile as the viewer reads it (a Unicode profile converted to the
// code page), none for a missing one; a profile that is there but cannot be read is a
// file error that names it, never a missing key.
std::optional<std::string> CProfileFile::ReadBytes() const {
  const platform::ProfileHost where = platform::ProfileHostPath(AsCText(m_strFileName));
  platform::ErrorOr<std::optional<std::string>> bytes = platform::ReadProfileFile(where);
  if (!bytes) throw platform::FileError(bytes.error(), where.windows_name);
  if (!*bytes) return std::nullopt;
  return platform::ProfileAsAnsiText(std::move(**bytes), platform::ProcessAnsiCodePage());
}

std::string CProfileFile::ReadString(const std::string& section, const std::string& key,
                                     const std::string& defaultValue) const {
  const std::optional<std::string> bytes = ReadBytes();
  std::string value = platform::ReadProfileString(
      bytes ? std::optional<std::string_view>(*bytes) : std::nullopt, AsCText(section),
      AsCText(key), AsCText(defaultValue), kReadBufferSize);
  // The text is taken from a C buffer, so it ends at a NUL that the value holds.
  value.resize(AsCText(value).size());
  return value;
}

int CProfileFile::ReadInt(const std::string& section, const std::string& key,
                          int defaultValue) const {
  const std::optional<std::string> bytes = ReadBytes();
  return platform::ReadProfileInt(bytes ? std::optional<std::string_view>(*bytes) : std::nullopt,
                                  AsCText(section), AsCText(key), defaultValue);
}

BOOL CProfileFile::WriteString(const std::string& section, const std::string& key,
                               const std::string& value) const {
  return platform::WriteProfileString(AsCText(section), AsCText(key), AsCText(value),
                                      AsCText(m_strFileName))
             ? 1
             : 0;
}

BOOL CProfileFile::WriteInt(const std::string& section, const std::string& key, int value) const {
  char buffer[32];
  const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return platform::WriteProfileString(
             AsCText(section), AsCText(key),
             std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)),
             AsCText(m_strFileName))
             ? 1
             : 0;
}
