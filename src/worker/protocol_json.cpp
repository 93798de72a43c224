#include "worker/protocol_json.h"

#include <array>
#include <cstdint>
#include <optional>
#include <utility>

#include "json/key_leads.h"
#include "json/record_reader.h"
#include "json/variant.h"
#include "json/writer.h"
#include "policy/action_json.h"

namespace pm {

namespace {

// --- Reading ---------------------------------------------------------------------------------

enum class FrameKey : std::uint8_t { serial, body };
enum class RouteKey : std::uint8_t { version, app, text };
enum class ObserveKey : std::uint8_t { window, pid, action };
enum class ObservationKey : std::uint8_t {
  unsafe_focus,
  editable,
  focus,
  tab,
  tabs,
  tab_set,
  folder,
  parent,
  zoom,
  scroll
};

// A template because pointers to members of Frame<Request> and Frame<Reply> differ in type; the
// keys are the same for both.
template <class Body>
constexpr JsonShape FRAME_SHAPE{
    "struct Frame", JsonKey{FrameKey::serial, "serial", &Frame<Body>::serial, JsonNeed::required},
    JsonKey{FrameKey::body, "body", &Frame<Body>::body, JsonNeed::required}};

constexpr JsonShape ROUTE_SHAPE{
    "struct Route",
    JsonKey{RouteKey::version, "version", &RouteRequest::version, JsonNeed::required},
    JsonKey{RouteKey::app, "app", &RouteRequest::app, JsonNeed::required},
    JsonKey{RouteKey::text, "text", &RouteRequest::text, JsonNeed::required}};

// All three keys are required, because the struct's defaults look like real values: a missing
// action would otherwise pass for snap_left.
constexpr JsonShape OBSERVE_SHAPE{
    "struct Observe",
    JsonKey{ObserveKey::window, "window", &ObserveRequest::window, JsonNeed::required},
    JsonKey{ObserveKey::pid, "pid", &ObserveRequest::pid, JsonNeed::required},
    JsonKey{ObserveKey::action, "action", &ObserveRequest::action, JsonNeed::required}};

// The five optional fields read as null when an object leaves them out.
constexpr JsonShape OBSERVATION_SHAPE{
    "struct Observation",
    JsonKey{ObservationKey::unsafe_focus, "unsafe_focus", &Observation::unsafe_focus,
            JsonNeed::required},
    JsonKey{ObservationKey::editable, "editable", &Observation::editable, JsonNeed::required},
    JsonKey{ObservationKey::focus, "focus", &Observation::focus, JsonNeed::required},
    JsonKey{ObservationKey::tab, "tab", &Observation::tab, JsonNeed::optional},
    JsonKey{ObservationKey::tabs, "tabs", &Observation::tabs, JsonNeed::required},
    JsonKey{ObservationKey::tab_set, "tab_set", &Observation::tab_set, JsonNeed::required},
    JsonKey{ObservationKey::folder, "folder", &Observation::folder, JsonNeed::optional},
    JsonKey{ObservationKey::parent, "parent", &Observation::parent, JsonNeed::optional},
    JsonKey{ObservationKey::zoom, "zoom", &Observation::zoom, JsonNeed::optional},
    JsonKey{ObservationKey::scroll, "scroll", &Observation::scroll, JsonNeed::optional}};

// In the order of the alternatives of Request and Reply.
constexpr std::array<std::string_view, 3> REQUEST_NAMES = {"Load", "Route", "Observe"};
// A name's position selects the alternative: "View" stands at index 2, as ViewReply does in Reply.
// Reordering one list without the other would read a message as the wrong type.
constexpr std::array<std::string_view, 4> REPLY_NAMES = {"Loaded", "Route", "View", "Failed"};

// Every key the protocol does not know is skipped, so that either side may learn new ones.
class FrameReader : public JsonRecordReader<FrameReader> {
 public:
  static constexpr UnknownKeys UNKNOWN_KEYS = UnknownKeys::skip;

  using JsonRecordReader::JsonRecordReader;
  using JsonRecordReader::read;

  // The check for the end of the text belongs here, since the frame is the outermost value. With
  // it, a second value after the frame is an error instead of being ignored.
  template <class Body>
  JsonResult<void> read(Frame<Body>& frame) {
    if (auto body = read_record<FRAME_SHAPE<Body>>(frame); !body) return body;
    return r_.end_of_text();
  }

  JsonResult<void> read(Request& request) {
    return read_union("enum Request", REQUEST_NAMES, request);
  }
  // The struct does not show in the JSON: {"Load":"..."} holds the text directly. The string
  // overload comes from the base class; without the using-declaration for read, the overloads here
  // would hide it.
  JsonResult<void> read(LoadRequest& load) { return read(load.text); }
  JsonResult<void> read(RouteRequest& route) { return read_record<ROUTE_SHAPE>(route); }
  JsonResult<void> read(ObserveRequest& observe) { return read_record<OBSERVE_SHAPE>(observe); }

  JsonResult<void> read(Reply& reply) { return read_union("enum Reply", REPLY_NAMES, reply); }
  JsonResult<void> read(LoadedReply& loaded) { return read(loaded.fingerprint); }
  JsonResult<void> read(RouteReply& route) { return read(route.outcome); }
  // The observation's fields stand directly under "View", with no "observation" key between them.
  JsonResult<void> read(ViewReply& view) {
    return read_record<OBSERVATION_SHAPE>(view.observation);
  }

  // Only Unique carries something: the rule's index.
  JsonResult<void> read(RouteOutcome& outcome) {
    // Bit n stands for the kind with value n, so this mask marks Unique as the one kind that takes
    // a value.
    constexpr std::uint32_t UNIQUE = 1u << static_cast<std::size_t>(RouteKind::Unique);
    // The callback stores the index straight into outcome.rule. For the other kinds it is not
    // needed, and rule keeps the value it had, which in a fresh frame is its default.
    const auto kind = read_json_variant(r_, "enum RouteOutcome", ROUTE_KIND_NAMES, UNIQUE,
                                        [&](std::size_t) { return read(outcome.rule); });
    if (!kind) return std::unexpected(kind.error());
    // The position in ROUTE_KIND_NAMES is used as the enum value, so that list must follow the
    // order of RouteKind.
    outcome.kind = static_cast<RouteKind>(*kind);
    return {};
  }

  // The readers for these three enums return a value instead of filling a reference; store bridges
  // the two, so that the shapes can treat enum members like any other.
  JsonResult<void> read(AppKind& app) { return store(read_app_kind_json(r_), app); }
  JsonResult<void> read(FocusKind& focus) { return store(read_focus_kind_json(r_), focus); }
  JsonResult<void> read(Action& action) { return store(read_action_json(r_), action); }
};

// The frame is filled in a local and returned only on success, so a caller gets either a complete
// frame or an error.
template <class Body>
[[nodiscard]] JsonResult<Frame<Body>> read_frame_text(std::string_view text) {
  FrameReader reader(text);
  Frame<Body> frame;
  if (auto read = reader.read(frame); !read) return std::unexpected(std::move(read.error()));
  return frame;
}

// --- Writing ---------------------------------------------------------------------------------

template <class T>
void append_optional_u64(std::string& out, const std::optional<T>& value) {
  // Meant for unsigned fields. The scroll position is signed and is written separately in
  // write_observation, as a negative value would turn into a huge number here.
  if (value)
    append_json_u64(out, *value);
  else
    append_json_null(out);
}

// Each key as the shapes above spell it, and each alternative's name as the unions' lists do
// (in the order of the alternatives, so a body's index picks its own).
template <class Body>
constexpr const auto& FRAME_LEADS = JSON_MEMBER_LEADS<FRAME_SHAPE<Body>>;
constexpr const auto& ROUTE_LEADS = JSON_MEMBER_LEADS<ROUTE_SHAPE>;
constexpr const auto& OBSERVE_LEADS = JSON_MEMBER_LEADS<OBSERVE_SHAPE>;
constexpr const auto& OBSERVATION_LEADS = JSON_MEMBER_LEADS<OBSERVATION_SHAPE>;
constexpr const auto& REQUEST_LEADS = JSON_ALTERNATIVE_LEADS<REQUEST_NAMES>;
constexpr const auto& REPLY_LEADS = JSON_ALTERNATIVE_LEADS<REPLY_NAMES>;
constexpr const auto& ROUTE_KIND_LEADS = JSON_ALTERNATIVE_LEADS<ROUTE_KIND_NAMES>;

void write_observation(const Observation& o, std::string& out) {
  using enum ObservationKey;
  const auto& lead = OBSERVATION_LEADS;
  out += lead[unsafe_focus];
  append_json_bool(out, o.unsafe_focus);
  out += lead[editable];
  append_json_bool(out, o.editable);
  out += lead[focus];
  append_json_string(out, focus_kind_name(o.focus));
  out += lead[tab];
  append_optional_u64(out, o.tab);
  out += lead[tabs];
  append_json_u64(out, o.tabs);
  out += lead[tab_set];
  append_json_u64(out, o.tab_set);
  out += lead[folder];
  append_optional_u64(out, o.folder);
  out += lead[parent];
  append_optional_u64(out, o.parent);
  out += lead[zoom];
  append_optional_u64(out, o.zoom);
  out += lead[scroll];
  if (o.scroll)
    append_json_i64(out, *o.scroll);
  else
    append_json_null(out);
  out += '}';
}

void write_body(const Request& request, std::string& out) {
  if (const auto* load = std::get_if<LoadRequest>(&request)) {
    out += REQUEST_LEADS[request.index()];
    append_json_string(out, load->text);
    out += '}';
  } else if (const auto* route = std::get_if<RouteRequest>(&request)) {
    out += REQUEST_LEADS[request.index()];
    out += ROUTE_LEADS[RouteKey::version];
    append_json_u64(out, route->version);
    out += ROUTE_LEADS[RouteKey::app];
    append_json_string(out, app_kind_name(route->app));
    out += ROUTE_LEADS[RouteKey::text];
    append_json_string(out, route->text);
    out += "}}";
  } else {
    const auto& observe = std::get<ObserveRequest>(request);
    out += REQUEST_LEADS[request.index()];
    out += OBSERVE_LEADS[ObserveKey::window];
    append_json_u64(out, observe.window);
    out += OBSERVE_LEADS[ObserveKey::pid];
    append_json_u64(out, observe.pid);
    out += OBSERVE_LEADS[ObserveKey::action];
    write_action_json(observe.action, out);
    out += "}}";
  }
}

void write_body(const Reply& reply, std::string& out) {
  if (const auto* loaded = std::get_if<LoadedReply>(&reply)) {
    out += REPLY_LEADS[reply.index()];
    append_json_u64(out, loaded->fingerprint);
    out += '}';
  } else if (const auto* route = std::get_if<RouteReply>(&reply)) {
    out += REPLY_LEADS[reply.index()];
    if (route->outcome.is_unique()) {
      out += ROUTE_KIND_LEADS[RouteKind::Unique];
      append_json_u64(out, route->outcome.rule);
      out += '}';
    } else {
      append_json_string(out, route_kind_name(route->outcome.kind));
    }
    out += '}';
  } else if (const auto* view = std::get_if<ViewReply>(&reply)) {
    out += REPLY_LEADS[reply.index()];
    write_observation(view->observation, out);
    out += '}';
  } else {
    append_json_string(out, REPLY_NAMES[reply.index()]);
  }
}

template <class Body>
void write_frame_text(const Frame<Body>& frame, std::string& out) {
  out += FRAME_LEADS<Body>[FrameKey::serial];
  append_json_u64(out, frame.serial);
  out += FRAME_LEADS<Body>[FrameKey::body];
  write_body(frame.body, out);
  out += '}';
}

}  // namespace

void write_frame_json(const RequestFrame& frame, std::string& out) { write_frame_text(frame, out); }
void write_frame_json(const ReplyFrame& frame, std::string& out) { write_frame_text(frame, out); }

JsonResult<RequestFrame> read_request_json(std::string_view text) {
  return read_frame_text<Request>(text);
}

JsonResult<ReplyFrame> read_reply_json(std::string_view text) {
  return read_frame_text<Reply>(text);
}

// Reads the bare name that write_body takes from app_kind_name, so both must spell each kind
// alike.
JsonResult<AppKind> read_app_kind_json(JsonReader& reader) {
  return read_json_unit_variant<AppKind>(reader, APP_KIND_NAMES);
}

// The counterpart of focus_kind_name in write_observation, under the same condition.
JsonResult<FocusKind> read_focus_kind_json(JsonReader& reader) {
  return read_json_unit_variant<FocusKind>(reader, FOCUS_KIND_NAMES);
}

}  // namespace pm
