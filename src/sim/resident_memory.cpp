#include "sim/resident_memory.h"

#include <unistd.h>

#include <fstream>

namespace sr {

std::optional<std::int64_t> ResidentKilobytes() {
    // /proc/self/statm: total and resident size in pages, then more.
    std::ifstream statm("/proc/self/statm");
    std::int64_t total = 0, resident = 0;
    if (!(statm >> total >> resident)) return std::nullopt;
    const long page = ::sysconf(_SC_PAGESIZE);
    if (page <= 0) return std::nullopt;
    return resident * page / 1024;
}

}  // namespace sr
