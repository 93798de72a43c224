#pragma once
// The program behind a window, as far as a command may act on it: its lowercased image path and
// its creation time, or nothing for a process that cannot be read or runs elevated.
#include <cstdint>
#include <optional>
#include <string>

#include "execute/desktop.h"

namespace pm {

struct ProcessIdentity {
  std::string image_path;  // lowercased with the full Unicode mapping
  std::uint64_t created = 0;
};

// None when the process cannot be opened or read (a protected process, one that ended) and when
// its token is elevated: the program never acts on a process with more rights than its own.
[[nodiscard]] std::optional<ProcessIdentity> process_identity(const Desktop& desktop,
                                                              std::uint32_t pid);

}  // namespace pm
