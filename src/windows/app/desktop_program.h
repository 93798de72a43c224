#pragma once
// The body of pellmoran.exe, linked by its thin entry and by test programs: with --worker first
// a rules worker, otherwise the single-instance desktop program from start-up to shutdown.

namespace pm::win {

// The process exit status: 0 for a normal end and for a hand-over to the running instance, 1
// after a start-up failure box; a worker's own status in the worker role.
[[nodiscard]] int run_program();

}  // namespace pm::win
