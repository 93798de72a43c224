// A stand-in worker for the spawner contract: serves frames on standard input and output.
// Load "silent" gets no reply, "exit" ends the process with code 7, "wrong serial" a Loaded
// under the next serial; any other Load gets Loaded with the text's length, Route gets Unique
// with the version as the index, Observe a View whose tab count is the pid. Ends with 0 at the
// end of its input.
#include <cstdio>
#include <variant>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

#include "worker/frame.h"
#include "worker/stream.h"

int main() {
#if defined(_WIN32)
  // Frames are bytes: text mode would turn each 0x0A written into 0D 0A and stop reading at 0x1A.
  if (_setmode(_fileno(stdin), _O_BINARY) == -1 || _setmode(_fileno(stdout), _O_BINARY) == -1)
    return 2;
#endif
  pm::FileInput in(stdin);
  pm::FileOutput out(stdout);
  for (;;) {
    auto request = pm::read_frame<pm::Request>(in);
    if (!request) return 0;
    pm::ReplyFrame reply{request->serial, pm::FailedReply{}};
    if (const auto* load = std::get_if<pm::LoadRequest>(&request->body)) {
      if (load->text == "silent") continue;
      if (load->text == "exit") return 7;
      if (load->text == "wrong serial") reply.serial += 1;
      reply.body = pm::LoadedReply{load->text.size()};
    } else if (const auto* r = std::get_if<pm::RouteRequest>(&request->body)) {
      reply.body = pm::RouteReply{pm::RouteVerdict::Unique, r->version};
    } else if (const auto* o = std::get_if<pm::ObserveRequest>(&request->body)) {
      pm::Observation seen;
      seen.tabs = o->pid;
      reply.body = pm::ViewReply{seen};
    }
    if (!pm::write_frame(out, reply)) return 1;
  }
}
