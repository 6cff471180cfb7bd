#pragma once
// The framework's plain result type: a 32-bit integer, non-zero for success.

#include <cstdint>

using BOOL = std::int32_t;
