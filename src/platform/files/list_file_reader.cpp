#include "platform/files/list_file_reader.h"

#include <cstring>

#include "platform/names/resolve.h"

namespace platform {
namespace {

// Large reads: a list of thousands of names is read in a handful of calls.
constexpr std::size_t kBlockSize = 64 * 1024;
constexpr char kCtrlZ = 26;

}  // namespace

ListFileReader::ListFileReader(std::string_view windows_path) {
  if (const Status opened = file_.OpenForReading(windows_path); !opened) {
    throw FileError(opened.error(), FullPathName(windows_path).value_or(std::string(windows_path)));
  }
  // So that a second reader of the same list can tell that it is ours that holds it;
  // where the host gives no such lock, a second reader meets the sharing check instead.
  static_cast<void>(file_.MarkAsReader());
}

bool ListFileReader::IsReadByAnother(std::string_view windows_path) {
  return IsMarkedByAReader(windows_path);
}

bool ListFileReader::ReadLine(std::string& line) {
  line.clear();
  for (;;) {
    if (pos_ == buffer_.size() && !Fill()) return !line.empty();
    const char* start = buffer_.data() + pos_;
    const std::size_t available = buffer_.size() - pos_;
    const auto* lf = static_cast<const char*>(std::memchr(start, '\n', available));
    if (lf == nullptr) {
      line.append(start, available);
      pos_ = buffer_.size();
      continue;
    }
    line.append(start, static_cast<std::size_t>(lf - start));
    pos_ += static_cast<std::size_t>(lf - start) + 1;
    // The CR may have come in the previous block, so it is taken off the line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
  }
}

// Reads the next block. A Ctrl-Z ends the text: the block is cut there and nothing
// after it is read.
bool ListFileReader::Fill() {
  pos_ = 0;
  if (end_of_text_) {
    buffer_.clear();
    return false;
  }
  buffer_.resize(kBlockSize);
  buffer_.resize(file_.Read(buffer_.data(), buffer_.size()));
  if (buffer_.empty()) {
    end_of_text_ = true;
    return false;
  }
  if (const void* ctrl_z = std::memchr(buffer_.data(), kCtrlZ, buffer_.size())) {
    buffer_.resize(static_cast<std::size_t>(static_cast<const char*>(ctrl_z) - buffer_.data()));
    end_of_text_ = true;
  }
  return !buffer_.empty();
}

}  // namespace platform
