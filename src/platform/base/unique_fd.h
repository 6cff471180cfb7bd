#pragma once
// One owner for a file descriptor: closed when the owner goes, unless given away.

#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/base/error_or.h"

namespace platform {

class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() { static_cast<void>(Close()); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.Release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }

  /// Gives the descriptor away: the owner holds none afterwards.
  int Release() { return std::exchange(fd_, -1); }
  /// Closes the descriptor held, if any, and holds `fd` instead.
  void Reset(int fd = -1) {
    static_cast<void>(Close());  // a descriptor given up on: nothing to tell
    fd_ = fd;
  }
  /// Closes the descriptor now; the error is what close() reported. The owner holds
  /// none afterwards either way, as a descriptor is gone once close() was called.
  Status Close() {
    if (fd_ < 0) return {};
    if (::close(std::exchange(fd_, -1)) == 0) return {};
    return Error::FromErrno(errno);
  }

 private:
  int fd_ = -1;
};

}  // namespace platform
