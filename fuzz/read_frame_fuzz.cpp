// The frame reader takes any bytes from a worker or from the desktop: it never crashes, never
// reads past what it was given, and whatever it accepts is written back into a frame that reads
// as the same message.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "worker/frame.h"
#include "worker/framed.h"

namespace {

template <class Body>
void check(std::string bytes) {
  pm::MemoryInput in(std::move(bytes));
  const auto frame = pm::read_frame<Body>(in);
  if (!frame) return;
  pm::MemoryOutput out;
  if (!pm::write_frame(out, *frame)) __builtin_trap();
  pm::MemoryInput again(out.bytes());
  const auto back = pm::read_frame<Body>(again);
  if (!back || !(*back == *frame) || again.remaining() != 0) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // As a body, so that the JSON reader sees every input, and as a raw stream with its own length.
  check<pm::Request>(pm::test::framed(bytes));
  check<pm::Reply>(pm::test::framed(bytes));
  check<pm::Request>(std::string(bytes));
  check<pm::Reply>(std::string(bytes));
  return 0;
}
