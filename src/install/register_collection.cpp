#include "install/register_collection.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "install/profile_file.h"
#include "platform/profiles/profile_lock.h"
#include "platform/profiles/profile_store.h"
#include "platform/profiles/profile_text.h"
#include "platform/text/code_page.h"

namespace {

// The number that `key` is the "%d" text of, when it is one in 1..count: "7" => 7;
// "07", "+7", "7 ", "0" and "-1" name no entry a read of 1..count would ask for.
std::optional<std::uint32_t> EntryNumber(std::string_view key, int count) {
  if (key.empty() || key.front() < '1' || key.front() > '9') return std::nullopt;
  std::uint32_t number = 0;
  const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), number);
  if (error != std::errc() || end != key.data() + key.size()) return std::nullopt;
  if (number > static_cast<std::uint32_t>(count)) return std::nullopt;
  return number;
}

// Whether one of the entries 1..count of section Collections reads, in capitals, as
// `wanted`. Only the entries that the file holds are looked at: a number that has no
// key reads as the empty text, which only an empty `wanted` equals.
bool IsListed(std::optional<std::string_view> profile, const std::string& wanted, int count) {
  if (count < 1) return false;
  std::unordered_set<std::uint32_t> seen;
  bool listed = false;
  if (profile) {
    platform::ForEachProfileKey(
        *profile, "Collections", [&](std::string_view key, std::string_view value) {
          if (listed) return;
          const std::optional<std::uint32_t> number = EntryNumber(key, count);
          if (!number || !seen.insert(*number).second) return;  // a read takes the first
          listed = platform::ToUpper(ValueAsRead(value)) == wanted;
        });
  }
  return listed || (wanted.empty() && seen.size() < static_cast<std::size_t>(count));
}

}  // namespace

int RegisterCollection(const std::string& albumPath) {
  // Two setups finishing at the same moment would both read the same count and
  // write the same entry number; the lock makes the read and the write one step.
  const platform::ProfileLock lock(g_viewerProfile.m_strFileName);

  // One read of the profile and one replacement of it: the count and the new entry
  // are stored together, with the bytes that writing them one after the other gives.
  int count = 0;
  platform::UpdateProfile(
      AsCText(g_viewerProfile.m_strFileName),
      [&](std::optional<std::string_view> profile) -> std::optional<std::string> {
        count = platform::ReadProfileInt(profile, "Status", "CollectionCount", 0);
        if (IsListed(profile, platform::ToUpper(albumPath), count)) {
          count = -1;
          return std::nullopt;
        }
        // count + 1 wraps like the 32-bit sum it is.
        const int next = static_cast<int>(static_cast<std::uint32_t>(count) + 1u);
        const std::string number = std::to_string(next);
        const std::string with_count = platform::ProfileWithValue(
            profile.value_or(std::string_view()), "Status", "CollectionCount", number);
        return platform::ProfileWithValue(with_count, "Collections", number, AsCText(albumPath));
      });
  return count;
}
