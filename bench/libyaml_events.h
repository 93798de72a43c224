#pragma once
// libyaml alone, as the yardstick of the YAML reader: every event of a text parsed and
// dropped. Zero when libyaml refuses the text.
#include <yaml.h>

#include <cstddef>
#include <string_view>

namespace pm_bench {

inline std::size_t libyaml_events(std::string_view text) {
  yaml_parser_t parser;
  yaml_parser_initialize(&parser);
  yaml_parser_set_input_string(&parser, reinterpret_cast<const unsigned char*>(text.data()),
                               text.size());
  std::size_t events = 0;
  for (;;) {
    yaml_event_t event;
    if (!yaml_parser_parse(&parser, &event)) {
      events = 0;
      break;
    }
    const bool end = event.type == YAML_STREAM_END_EVENT;
    yaml_event_delete(&event);
    ++events;
    if (end) break;
  }
  yaml_parser_delete(&parser);
  return events;
}

}  // namespace pm_bench
