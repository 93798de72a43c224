// A rules worker in its own process, over the same kind of byte streams the desktop uses: the
// round trip of one Route request against a raw ping-pong of the same byte counts over the same
// kind of socketpairs, and the cold start from spawning to the first Loaded of the
// starter rulebook. Both report their median and 99th percentile as counters. The frame bodies'
// JSON reader alone is timed on the frames that carry the most fields and the most text.
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "rules/router.h"
#include "rules/rulebook.h"
#include "rules/starter.h"
#include "support/spawner_posix.h"
#include "worker/frame.h"
#include "worker/protocol_json.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string child_path() {
  std::error_code ignored;
  // The child is looked for beside this executable, so the working directory does not matter. If
  // the link cannot be read, the path is empty and only the bare child name is left for the
  // spawner.
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ignored);
  return (self.parent_path() / "worker_bench_child").string();
}

struct Percentiles {
  double p50 = 0;
  double p99 = 0;
};

// Takes its own copy because it sorts in place; an empty list gives zeros.
Percentiles percentiles_us(std::vector<double> samples) {
  if (samples.empty()) return {};
  std::sort(samples.begin(), samples.end());
  const auto at = [&](double q) {
    // The product is truncated to a 0-based index: 200 samples give index 100 for the median and
    // 198 for the 99th percentile, and a single sample serves for both.
    return samples[std::min(samples.size() - 1, static_cast<std::size_t>(q * samples.size()))];
  };
  return {at(0.50), at(0.99)};
}

void report(benchmark::State& state, std::vector<double> samples) {
  const Percentiles p = percentiles_us(std::move(samples));
  state.counters["p50_us"] = p.p50;
  state.counters["p99_us"] = p.p99;
}

// The fingerprint of the Loaded reply; zero when the reply is anything else.
std::uint64_t load_starter(pm::SpawnedChild& child, std::uint64_t serial) {
  if (!pm::write_frame(
          *child.input,
          pm::RequestFrame{serial, pm::LoadRequest{std::string(pm::STARTER_RULEBOOK)}}))
    return 0;
  auto reply = pm::read_frame<pm::Reply>(*child.output);
  if (!reply) return 0;
  const auto* loaded = std::get_if<pm::LoadedReply>(&reply->body);
  return loaded ? loaded->fingerprint : 0;
}

void end_child(pm::SpawnedChild& child) {
  // Closing the input comes first: the child's request loop ends at end of input, so waiting with
  // the pipe still open would block forever.
  child.input.reset();
  child.process->wait();
}

void BM_RouteRoundTrip(benchmark::State& state) {
  pm::PosixSpawner spawner(child_path(), {});
  auto child = spawner.spawn();
  if (!child) return state.SkipWithError(child.error().c_str());
  const std::uint64_t fingerprint = load_starter(*child, 1);
  if (fingerprint == 0) return state.SkipWithError("the starter rulebook did not load");

  // The load used serial 1, so the first Route request carries 2.
  std::uint64_t serial = 1;
  std::vector<double> samples;
  // Room for 65536 samples up front keeps regrowth of the list out of most runs of the loop.
  samples.reserve(1 << 16);
  for (auto _ : state) {
    const auto start = Clock::now();
    const pm::RequestFrame request{++serial,
                                   pm::RouteRequest{fingerprint, pm::AppKind::Edge, "next tab"}};
    if (!pm::write_frame(*child->input, request)) return state.SkipWithError("write failed");
    auto reply = pm::read_frame<pm::Reply>(*child->output);
    if (!reply || !std::holds_alternative<pm::RouteReply>(reply->body))
      return state.SkipWithError("no route reply");
    // The clock stops once the reply is parsed and known to be a RouteReply, so a sample covers
    // building, writing, the worker's answer and reading.
    samples.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    benchmark::DoNotOptimize(reply);
  }
  end_child(*child);
  report(state, std::move(samples));
}
BENCHMARK(BM_RouteRoundTrip)->MinTime(2.0);

// The byte counts of one Route round trip on the wire: the request frame and its reply, each
// with its 4-byte length.
struct RouteFrameSizes {
  std::size_t request = 0;
  std::size_t reply = 0;
};

// Those of BM_RouteRoundTrip: the starter rulebook's fingerprint and verdict, and a serial of
// the digits its runs reach.
RouteFrameSizes route_frame_sizes() {
  const auto book = pm::compile_rulebook(pm::STARTER_RULEBOOK);
  if (!book) return {};
  constexpr std::uint64_t SERIAL = 100'000;
  std::string request;
  pm::write_frame_json(
      pm::RequestFrame{SERIAL, pm::RouteRequest{book->fingerprint, pm::AppKind::Edge, "next tab"}},
      request);
  std::string reply;
  pm::write_frame_json(pm::ReplyFrame{SERIAL, pm::RouteReply{pm::route_command(
                                                  *book, pm::AppKind::Edge, "next tab")}},
                       reply);
  return {request.size() + 4, reply.size() + 4};
}

bool read_exactly(int fd, char* data, std::size_t size) {
  while (size != 0) {
    const ssize_t n = ::read(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool write_exactly(int fd, const char* data, std::size_t size) {
  while (size != 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// The floor under the Route round trip: a child process on the same pair of socketpairs that
// answers each request's bytes with a reply's bytes at once, in one write each way.
void BM_SocketPingPong(benchmark::State& state) {
  const RouteFrameSizes sizes = route_frame_sizes();
  if (sizes.request == 0) return state.SkipWithError("the starter rulebook did not compile");
  int to_child[2];
  int from_child[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, to_child) != 0 ||
      ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, from_child) != 0)
    return state.SkipWithError("socketpair failed");
  const pid_t pid = ::fork();
  if (pid < 0) return state.SkipWithError("fork failed");
  if (pid == 0) {
    ::close(to_child[0]);
    ::close(from_child[0]);
    std::vector<char> request(sizes.request);
    const std::vector<char> reply(sizes.reply, 'r');
    while (read_exactly(to_child[1], request.data(), request.size()) &&
           write_exactly(from_child[1], reply.data(), reply.size())) {
    }
    ::_exit(0);
  }
  ::close(to_child[1]);
  ::close(from_child[1]);
  const std::vector<char> request(sizes.request, 'q');
  std::vector<char> reply(sizes.reply);
  std::vector<double> samples;
  samples.reserve(1 << 16);
  for (auto _ : state) {
    const auto start = Clock::now();
    if (!write_exactly(to_child[0], request.data(), request.size()) ||
        !read_exactly(from_child[0], reply.data(), reply.size())) {
      state.SkipWithError("the ping-pong child stopped");
      break;
    }
    samples.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  ::close(to_child[0]);
  ::close(from_child[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  state.counters["request_bytes"] = static_cast<double>(sizes.request);
  state.counters["reply_bytes"] = static_cast<double>(sizes.reply);
  report(state, std::move(samples));
}
BENCHMARK(BM_SocketPingPong)->MinTime(2.0);

void BM_ColdStartToLoaded(benchmark::State& state) {
  pm::PosixSpawner spawner(child_path(), {});
  std::vector<double> samples;
  for (auto _ : state) {
    // The clock starts before the spawn, so process creation counts as part of the cold start.
    const auto start = Clock::now();
    auto child = spawner.spawn();
    if (!child) return state.SkipWithError(child.error().c_str());
    if (load_starter(*child, 1) == 0) return state.SkipWithError("no Loaded reply");
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    // The library takes seconds here while the samples are in microseconds: 0.004 s is stored as
    // 4000.
    state.SetIterationTime(elapsed);
    samples.push_back(elapsed * 1e6);
    // Runs after the time is taken, so shutdown is not measured, and this child has exited before
    // the next one is spawned.
    end_child(*child);
  }
  report(state, std::move(samples));
}
// With 200 iterations the 99th percentile is the second slowest start.
BENCHMARK(BM_ColdStartToLoaded)->UseManualTime()->Iterations(200)->Unit(benchmark::kMicrosecond);

template <class Frame>
std::string body_of(const Frame& frame) {
  std::string body;
  pm::write_frame_json(frame, body);
  return body;
}

void BM_ReadViewReply(benchmark::State& state) {
  pm::Observation o;
  o.editable = true;
  o.focus = pm::FocusKind::Address;
  o.tab = 3;
  o.tabs = 12;
  // Twenty digits, above the signed 64-bit maximum but within the unsigned one.
  o.tab_set = 12345678901234567890ULL;
  o.zoom = 110;
  o.scroll = 5000;
  const std::string body = body_of(pm::ReplyFrame{41, pm::ViewReply{o}});
  for (auto _ : state) {
    auto frame = pm::read_reply_json(body);
    if (!frame) return state.SkipWithError(frame.error().text().c_str());
    benchmark::DoNotOptimize(frame);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_ReadViewReply);

void BM_ReadLoadRequest(benchmark::State& state) {
  // Whole copies of the starter are appended until the text holds at least 130816 bytes, so it can
  // overshoot by less than one copy. The text is only read as a JSON string here, never compiled
  // as a rulebook.
  std::string text;
  while (text.size() < 131072 - 256) text += pm::STARTER_RULEBOOK;
  const std::string body = body_of(pm::RequestFrame{7, pm::LoadRequest{std::move(text)}});
  for (auto _ : state) {
    auto frame = pm::read_request_json(body);
    if (!frame) return state.SkipWithError(frame.error().text().c_str());
    benchmark::DoNotOptimize(frame);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_ReadLoadRequest);

}  // namespace
