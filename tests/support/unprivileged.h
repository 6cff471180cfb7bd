#pragma once
// Work done as an ordinary user: tests run as root, where the kernel's permission
// checks pass, so a test of what an ordinary user may do runs that part in a child
// that has become the user `nobody`.

#include <functional>
#include <optional>

namespace testing_support {

/// Runs `work` in a child process as the user and group `nobody` (65534) and returns
/// what `work` returned (0..255), or 255 when it threw. Empty optional when the child
/// could not become that user (the test is not root): the caller then skips.
std::optional<int> RunAsNobody(const std::function<int()>& work);

}  // namespace testing_support
