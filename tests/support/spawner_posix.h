#pragma once
// Worker processes on POSIX systems: posix_spawn with the child's standard input and output on
// a socket pair and standard error on /dev/null. The desktop program runs on Windows; this
// spawner lets native tests and benchmarks run the client against real child processes.
#include <string>
#include <vector>

#include "worker/spawner.h"

namespace pm {

class PosixSpawner final : public Spawner {
 public:
  // `program` is run with `arguments` (the program's name is put in front of them), in this
  // process's environment with `extra_environment` ("NAME=value" entries) added.
  PosixSpawner(std::string program, std::vector<std::string> arguments,
               std::vector<std::string> extra_environment = {})
      : program_(std::move(program)),
        arguments_(std::move(arguments)),
        extra_environment_(std::move(extra_environment)) {}

  [[nodiscard]] std::expected<SpawnedChild, std::string> spawn() override;

 private:
  std::string program_;
  std::vector<std::string> arguments_;
  std::vector<std::string> extra_environment_;
};

}  // namespace pm
