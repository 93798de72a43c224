#pragma once
// The messages between the desktop process and a rules worker. Every frame carries the serial of
// the request it belongs to; the worker copies it into its reply.
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

#include "policy/action.h"
#include "policy/observation.h"
#include "rules/router.h"

namespace pm {

// A frame body may hold 1 to MAX_FRAME_BYTES bytes; the 4 length bytes are not counted.
inline constexpr std::size_t MAX_FRAME_BYTES = 1048576;

// Compile this rulebook text and hold the result.
struct LoadRequest {
  std::string text;
  friend bool operator==(const LoadRequest&, const LoadRequest&) = default;
};

// Route `text` for `app` in the held rulebook, provided its fingerprint is `version`.
struct RouteRequest {
  std::uint64_t version = 0;
  AppKind app = AppKind::Other;
  std::string text;
  friend bool operator==(const RouteRequest&, const RouteRequest&) = default;
};

// Observe the top-level window `window`, which must belong to process `pid`, for `action`.
struct ObserveRequest {
  std::uint64_t window = 0;
  std::uint32_t pid = 0;
  Action action = Action::snap_left;
  friend bool operator==(const ObserveRequest&, const ObserveRequest&) = default;
};

using Request = std::variant<LoadRequest, RouteRequest, ObserveRequest>;

// The fingerprint of the rulebook the worker compiled and now holds.
struct LoadedReply {
  std::uint64_t fingerprint = 0;
  friend bool operator==(const LoadedReply&, const LoadedReply&) = default;
};

// The router's verdict for the request, unchanged; a Unique one carries its rule's index.
struct RouteReply {
  RouteOutcome outcome;
  friend bool operator==(const RouteReply&, const RouteReply&) = default;
};

// The kinds of verdict, under the name the protocol's users spell them with:
// RouteReply{RouteVerdict::Unique, 3}.
using RouteVerdict = RouteKind;

struct ViewReply {
  Observation observation;
  friend bool operator==(const ViewReply&, const ViewReply&) = default;
};

// The request was read whole but could not be served.
struct FailedReply {
  friend bool operator==(const FailedReply&, const FailedReply&) = default;
};

using Reply = std::variant<LoadedReply, RouteReply, ViewReply, FailedReply>;

template <class Body>
struct Frame {
  std::uint64_t serial = 0;
  Body body;
  friend bool operator==(const Frame&, const Frame&) = default;
};

using RequestFrame = Frame<Request>;
using ReplyFrame = Frame<Reply>;

}  // namespace pm
