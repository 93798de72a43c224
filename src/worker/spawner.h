#pragma once
// Starting a worker process: the seam between the worker client and the system. A spawner
// starts one child and hands over its two byte streams and a handle that can end it.
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "worker/stream.h"

namespace pm {

// A started child process. Dropping it releases the handle and leaves the process alone.
class ChildProcess {
 public:
  virtual ~ChildProcess() = default;
  // Ends the process with exit code 1. A process that has already ended counts as ended, so
  // there is nothing to report.
  virtual void kill() noexcept = 0;
  // Waits with no limit for the process to end; its exit code, or none when it cannot be read.
  virtual std::optional<std::uint32_t> wait() noexcept = 0;
};

struct SpawnedChild {
  std::unique_ptr<ChildProcess> process;
  // Our end of the child's standard input.
  std::unique_ptr<OutputStream> input;
  // Our end of the child's standard output.
  std::unique_ptr<InputStream> output;
};

class Spawner {
 public:
  virtual ~Spawner() = default;
  // A new child with standard input and output piped to us and standard error discarded. The
  // child holds no other handle of ours, so it reads the end of its input once we close it,
  // and we read the end of its output once it ends, whatever other children run.
  [[nodiscard]] virtual std::expected<SpawnedChild, std::string> spawn() = 0;
};

}  // namespace pm
