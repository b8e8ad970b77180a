// The process's resident memory as the system counts it, for soak runs that watch it level
// by level.
#pragma once

#include <cstdint>
#include <optional>

namespace sr {

// Resident memory now, in KiB; nothing where the system does not say (no /proc).
[[nodiscard]] std::optional<std::int64_t> ResidentKilobytes();

}  // namespace sr
