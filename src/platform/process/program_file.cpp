/*
 * Reads the link /proc/self/exe into a buffer that doubles until the target fits.
 */
#include "platform/process/program_file.h"

#include <unistd.h>

#include <vector>

namespace platform {

std::string ProgramFilePath() {
  std::vector<char> buffer(256);
  for (;;) {
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return "";
    // readlink cuts silently, so a full buffer, 256 of 256, may hide a longer path.
    if (static_cast<std::size_t>(length) < buffer.size()) {
      return std::string(buffer.data(), static_cast<std::size_t>(length));
    }
    buffer.resize(buffer.size() * 2);  // perhaps cut: ask again with more room
  }
}

}  // namespace platform
