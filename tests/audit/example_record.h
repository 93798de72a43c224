#pragma once
// The journal's example record: the first, verified step of a palette run of edge.next-tab.
#include "audit/record.h"

namespace pm::test {

inline Record example_record() {
  Record r;
  r.unix_seconds = 5;
  r.run = 4;
  r.book = 3;
  r.rule = "edge.next-tab";
  r.step = 1;
  r.action = Action::next_tab;
  r.trigger = TriggerKind::Palette;
  r.outcome = Outcome::verified;
  r.dispatch_us = 183;
  r.elapsed_us = 412;
  return r;
}

}  // namespace pm::test
