/*
 * Forks a child that gives up root and runs the callback there; the result comes back only as an
 * exit status, so changes the callback makes to memory do not reach the caller.
 */
#include "support/unprivileged.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {

namespace {
constexpr uid_t kNobody = 65534;
constexpr int kCannotDrop = 254;
}  // namespace

std::optional<int> RunAsNobody(const std::function<int()>& work) {
  if (::geteuid() != 0) return std::nullopt;
  const pid_t child = ::fork();
  if (child < 0) return std::nullopt;
  if (child == 0) {
    // The group first: once the user is given up, nothing else may be.
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
      ::_exit(kCannotDrop);
    }
    int result = 255;
    // An exception that got past this block would carry on in the child as a second copy of the
    // test program.
    try {
      result = work();
    } catch (...) {
      result = 255;
    }
    ::_exit(result);
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return 255;
  if (WEXITSTATUS(status) == kCannotDrop) return std::nullopt;
  return WEXITSTATUS(status);
}

}  // namespace testing_support
