#include "install/register_collection.h"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "install/profile_file.h"
#include "platform/files/file_error.h"
#include "platform/profiles/profile_content.h"
#include "platform/profiles/profile_lock.h"
#include "platform/profiles/profile_store.h"
#include "platform/profiles/profile_text.h"
#include "platform/text/ansi_case.h"
#include "platform/text/ansi_code_page.h"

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
bool IsListed(const platform::ProfileIndex& profile, const std::string& wanted, int count) {
  if (count < 1) return false;
  std::unordered_set<std::uint32_t> seen;
  bool listed = false;
  profile.ForEachKey("Collections", [&](std::string_view key, std::string_view value) {
    if (listed) return;
    const std::optional<std::uint32_t> number = EntryNumber(key, count);
    if (!number || !seen.insert(*number).second) return;  // a read takes the first
    listed = platform::AnsiUpper(ValueAsRead(value)) == wanted;
  });
  return listed || (wanted.empty() && seen.size() < static_cast<std::size_t>(count));
}

}  // namespace

int RegisterCollection(const std::string& albumPath, const RegistrationHooks& hooks) {
  const auto note = [&](const std::string& text) {
    if (hooks.note) hooks.note(text);
  };
  // The name is resolved once, for the lock and for the profile.
  const platform::ProfileHost where =
      platform::ProfileHostPath(AsCText(g_viewerProfile.m_strFileName));

  // Two setups finishing at the same moment would both read the same count and
  // write the same entry number; the lock makes the read and the write one step.
  platform::ProfileLockWait wait;
  wait.limit = hooks.lock_wait_limit;
  wait.on_busy = [&](const std::string& lockName) {
    note("waiting for another setup to finish with " + where.windows_name + " (it holds " +
         lockName + ")");
  };
  wait.poll = hooks.while_waiting;
  const platform::ProfileLock lock(where, wait);
  if (lock.timed_out()) {
    const long long ms = wait.limit.count();
    note("gave up waiting for " + lock.windows_name() + " after " +
         (ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms") +
         ": the collection is installed but not registered; run the setup again when the "
         "other setup has finished");
    throw platform::FileError(platform::FileErrorKind::kLockViolation, lock.windows_name(), EAGAIN);
  }

  // One read of the profile and one replacement of it: the count and the new entry
  // are stored together, with the bytes that writing them one after the other gives,
  // from one split of the bytes.
  int count = 0;
  bool unspellable = false;
  const platform::ErrorOr<platform::ProfileUpdate> update = platform::UpdateProfile(
      where, [&](std::optional<std::string_view> profile) -> std::optional<std::string> {
        // A profile kept in Unicode is read as the viewer reads it and stays Unicode.
        const platform::ProfileContent content(profile.value_or(std::string_view()),
                                               platform::ProcessAnsiCodePage());
        const platform::ProfileIndex& index = content.index();
        count = index.ReadInt("Status", "CollectionCount", 0);
        if (IsListed(index, platform::AnsiUpper(albumPath), count)) {
          count = -1;
          return std::nullopt;
        }
        // count + 1 wraps like the 32-bit sum it is.
        const int next = static_cast<int>(static_cast<std::uint32_t>(count) + 1u);
        const std::string number = std::to_string(next);
        const platform::ProfileValue values[] = {{"Status", "CollectionCount", number},
                                                 {"Collections", number, AsCText(albumPath)}};
        std::optional<std::string> written = content.WithValues(values);
        unspellable = !written;
        return written;
      });
  if (unspellable) {
    // Only a path with a byte that begins no character of the code page; the resolver
    // refuses such a name long before, so this is a guard, not a path taken.
    note(albumPath + " has no Unicode spelling for " + where.windows_name +
         ": the collection is installed but not registered in it");
    throw platform::FileError(platform::FileErrorKind::kGeneric, where.windows_name, EILSEQ);
  }
  if (!update) throw platform::FileError(update.error(), where.windows_name);
  if (*update == platform::ProfileUpdate::kReadOnly) {
    note(where.windows_name +
         " is read-only (the file or its folder): the collection is installed but not "
         "registered in it");
  }
  return count;
}
