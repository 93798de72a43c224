#pragma once
// Worker failures in test assertions: the kind of an exchange's failure, printed by name.
#include <expected>
#include <optional>
#include <ostream>

#include "worker/worker_failure.h"

namespace pm {

inline void PrintTo(WorkerFailureKind kind, std::ostream* out) {
  *out << worker_failure_name(kind);
}

namespace test {

// The kind of an exchange's failure; none when it succeeded.
template <class T>
[[nodiscard]] std::optional<WorkerFailureKind> failure_kind(
    const std::expected<T, WorkerFailure>& result) {
  if (result) return std::nullopt;
  return result.error().kind;
}

}  // namespace test
}  // namespace pm
