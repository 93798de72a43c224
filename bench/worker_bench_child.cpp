// A rules worker for the native benchmarks: the request loop on standard input and output,
// without an automation seam, so every Observe is answered Failed.
#include <cstdio>

#include "worker/stream.h"
#include "worker/worker_loop.h"

int main() {
  pm::FileInput in(stdin);
  pm::FileOutput out(stdout);
  return pm::run_worker(in, out, nullptr) == pm::WorkerEnd::EndOfInput ? 0 : 1;
}
