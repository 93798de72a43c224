#pragma once
// The body of pellmoran.exe, linked by its thin entry and by test programs: with --worker first
// a rules worker, otherwise the single-instance desktop program from start-up to shutdown.
#include "worker/automation.h"

namespace pm::win {

// What the process does in the worker role; the desktop starts its workers from its own image,
// so the entry that picks the body picks its workers' body too.
using WorkerBody = int (*)();

// The rules worker over `automation` on the process's standard input and output, until the
// input ends: 0 then, 1 on a protocol failure, 2 when the streams cannot be made binary.
[[nodiscard]] int serve_worker(Automation& automation);

// The product's worker body: the observation walk over the system's UI Automation.
[[nodiscard]] int run_uia_worker();

// The process exit status: 0 for a normal end and for a hand-over to the running instance, 1
// after a start-up failure box; the worker body's own status in the worker role.
[[nodiscard]] int run_program(WorkerBody worker);

}  // namespace pm::win
