/*
 * Supplies the default that lets each profile replacement go ahead.
 */
#include "platform/profiles/profile_replace_seam.h"

namespace platform {

bool BeforeProfileReplace(const std::string&) { return true; }

}  // namespace platform
