#pragma once
// The descriptor-level steps behind File, apart so that they can be tried on any
// descriptor (a pipe) in tests.

namespace platform {

/// What a write lease says about other descriptors open on the file of `fd`.
enum class Sharing {
  kAlone,    ///< the lease was granted (and given back at once): no other opener
  kShared,   ///< another descriptor is open on the file
  kUnknown,  ///< no lease to be had here (another owner, a file system without leases)
};

/// Tries a write lease on `fd` and releases it at once, never keeping it: a kept lease
/// would bring SIGIO when someone else opens the file.
Sharing CheckSharing(int fd);

}  // namespace platform
