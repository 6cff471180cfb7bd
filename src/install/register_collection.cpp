#include "install/register_collection.h"

#include <cstdint>
#include <string>

#include "install/profile_file.h"
#include "platform/profiles/profile_lock.h"
#include "platform/text/code_page.h"

int RegisterCollection(const std::string& albumPath) {
  // Two setups finishing at the same moment would both read the same count and
  // write the same entry number; the lock makes the read and the two writes one step.
  const platform::ProfileLock lock(g_viewerProfile.m_strFileName);

  const int count = g_viewerProfile.ReadInt("Status", "CollectionCount", 0);
  const std::string wanted = platform::ToUpper(albumPath);
  for (std::int64_t i = 1; i <= count; ++i) {
    const std::string entry =
        platform::ToUpper(g_viewerProfile.ReadString("Collections", std::to_string(i), ""));
    if (entry == wanted) return -1;
  }
  // count + 1 wraps like the 32-bit sum it is.
  const int next = static_cast<int>(static_cast<std::uint32_t>(count) + 1u);
  g_viewerProfile.WriteInt("Status", "CollectionCount", next);
  g_viewerProfile.WriteString("Collections", std::to_string(next), albumPath);
  return count;
}
