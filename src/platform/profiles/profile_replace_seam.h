#pragma once
// The moment between a profile's new content being complete on disk, beside the
// profile, and its replacing the profile. Defined alone in profile_replace_seam.cpp,
// so that a test program can link a definition of its own in its place (to stop the
// write there, or to end the process there) without a hook in the product.

#include <string>

namespace platform {

/// Called with the temporary file's host path; false makes the write fail there and
/// leave the old profile whole. The program's own definition goes on (true).
bool BeforeProfileReplace(const std::string& temp_path);

}  // namespace platform
