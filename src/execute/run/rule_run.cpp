#include "execute/run/rule_run.h"

#include <expected>
#include <format>
#include <optional>
#include <span>
#include <utility>
#include <variant>

#include "execute/run/begin_command.h"
#include "execute/run/chord.h"
#include "execute/run/chord_sender.h"
#include "execute/run/observation_request.h"
#include "execute/run/router_requests.h"
#include "execute/run/run_stamps.h"
#include "execute/run/step_failure.h"
#include "execute/run/window_actions.h"
#include "execute/target/target_window.h"
#include "policy/action_text.h"
#include "policy/family.h"
#include "policy/verification.h"
#include "rules/router.h"

namespace pm {

namespace {

// A step that ends with nothing failed is recorded as verified.
using StepResult = std::expected<void, StepFailure>;

std::unexpected<StepFailure> blocked(std::string_view text) {
  return std::unexpected(StepFailure{Outcome::blocked, text});
}
std::unexpected<StepFailure> cancelled() {
  return std::unexpected(StepFailure{Outcome::cancelled, STOPPED_BY_USER});
}
std::unexpected<StepFailure> unverified() {
  return std::unexpected(StepFailure{Outcome::unverified, SENT_NOT_VERIFIED});
}

class RuleRun {
 public:
  RuleRun(ExecutorState& state, const RunJob& job)
      : state_(state),
        job_(job),
        desktop_(state.ports.desktop),
        clock_(state.ports.clock),
        flags_(state.ports.flags),
        current_(job.target) {}

  // Every step, or the text of the first check or step that did not go through.
  std::expected<void, std::string_view> run() {
    if (!job_.rulebook || job_.rule_index >= job_.rulebook->compiled.rules.size()) {
      return std::unexpected(UNKNOWN_COMMAND);
    }
    const Rulebook& book = job_.rulebook->compiled;
    rule_ = &book.rules[job_.rule_index];
    if (!rule_allowed_in_app(*rule_, job_.target.app)) return std::unexpected(WRONG_TARGET_APP);
    if (job_.text) {
      auto confirmed =
          confirm_typed_rule(state_.router, RulebookText{job_.rulebook->text, book.fingerprint},
                             job_.target.app, *job_.text, job_.rule_index);
      if (!confirmed) return std::unexpected(confirmed.error());
    }
    run_ = run_number_at(clock_.system_time());

    const std::size_t n = rule_->steps.size();
    for (std::size_t i = 1; i <= n; ++i) {
      if (auto done = step(i, n, rule_->steps[i - 1]); !done) {
        return std::unexpected(done.error().text);
      }
      after_title_change_ = title_may_change(rule_->steps[i - 1]);
    }
    return {};
  }

  [[nodiscard]] bool history_ok() const noexcept { return history_ok_; }
  [[nodiscard]] const CompiledRule* rule() const noexcept { return rule_; }

 private:
  // The stop test: a stop, a pause, or stop controls that are gone.
  [[nodiscard]] bool halted() const noexcept { return flags_.halts_commands(); }
  // The stop test without stop_requested, which the verification loops look at after a sleep.
  [[nodiscard]] bool paused_or_unguarded() const noexcept {
    return flags_.paused.is_set() || !flags_.stop_controls_active.is_set();
  }

  StepResult step(std::size_t i, std::size_t n, Action a) {
    if (n != 1 || !is_window_action(a)) state_.notify(progress_text(i, n, a), false);
    Record record{
        .unix_seconds = unix_seconds_at_filetime(clock_.system_time()),
        .run = run_,
        .book = job_.rulebook->compiled.fingerprint,
        .rule = rule_->id,
        .step = i,
        .action = a,
        .trigger = job_.trigger,
        .outcome = Outcome::verified,
        .dispatch_us = std::nullopt,
        .elapsed_us = 0,
    };
    StepResult result = attempt(i, a, record);
    record.outcome = result ? Outcome::verified : result.error().outcome;
    record.elapsed_us = micros_between(job_.dispatched_at, clock_.now());
    // A journal that cannot be written never stops a run; it only changes the final message.
    if (!state_.ports.append_journal ||
        !state_.ports.append_journal(state_.profile_dir, record,
                                     job_.rulebook->compiled.retention_days)) {
      history_ok_ = false;
    }
    return result;
  }

  StepResult attempt(std::size_t i, Action a, Record& record) {
    if (halted()) return cancelled();
    if (i == 1 && job_.trigger == TriggerKind::Palette) {
      if (auto back = focus_return_wait(); !back) return back;
    } else if (auto fresh = recheck_target(); !fresh) {
      return fresh;
    }

    std::optional<Rect> expected;
    Observation before;
    if (is_window_action(a)) {
      auto performed = perform_window_action(desktop_, flags_, current_, a, state_.placement);
      if (!performed) return std::unexpected(performed.error());
      expected = *performed;
    } else if (auto sent = chord_step(a, before); !sent) {
      return sent;
    }
    record.dispatch_us = micros_between(job_.dispatched_at, clock_.now());
    return verify(a, expected, before);
  }

  // The target still the same window in the same state before anything is sent. A window may
  // retitle itself a moment after a tab or folder switch, later than that step settled, so the
  // step after such a switch accepts a new title and takes the new snapshot as its target from
  // then on; every other fact is compared as ever, and after any other action so is the title.
  StepResult recheck_target() {
    auto fresh = confirm_target(desktop_, current_, after_title_change_, true);
    if (!fresh) return blocked(fresh.error());
    if (fresh->title != current_.title) current_ = std::move(*fresh);
    return {};
  }

  // The palette has just given the foreground back to the target; it may take a moment to
  // arrive, and meanwhile only the palette or no window may be in front.
  StepResult focus_return_wait() {
    const Clock::TimePoint deadline = clock_.now() + FOCUS_RETURN_TIMEOUT;
    for (;;) {
      if (halted()) return cancelled();
      const WindowHandle fg = desktop_.foreground_window();
      if (fg == current_.hwnd) {
        auto fresh = confirm_target(desktop_, current_, false, false);
        if (!fresh) return blocked(fresh.error());
        if (current_.focus_hwnd == 0 || fresh->focus_hwnd == current_.focus_hwnd) return {};
        // No focused control yet, or the activated window itself before it hands the focus on
        // to its control: the focus is still on its way.
        if (fresh->focus_hwnd != 0 && fresh->focus_hwnd != current_.hwnd) {
          return blocked(FOCUSED_CONTROL_CHANGED);
        }
      } else if (fg != 0 && fg != state_.ports.palette) {
        return blocked(FOCUS_CHANGED_NOTHING_SENT);
      }
      if (clock_.now() >= deadline) return blocked(FOCUS_DID_NOT_RETURN);
      clock_.sleep(FOCUS_POLL_INTERVAL);
    }
  }

  StepResult chord_step(Action a, Observation& before) {
    // Keys the user still holds from the shortcut that started the command would otherwise
    // join the chord.
    const Clock::TimePoint deadline = clock_.now() + MODIFIER_RELEASE_TIMEOUT;
    while (modifier_down(desktop_)) {
      if (halted()) return cancelled();
      if (clock_.now() > deadline) return blocked(RELEASE_MODIFIER_KEYS);
      clock_.sleep(MODIFIER_POLL_INTERVAL);
    }
    auto observed = request_observation(state_.observer, flags_, current_.hwnd, current_.pid, a);
    if (!observed) return std::unexpected(observed.error());
    before = std::move(*observed);
    if (auto reason = blocked_reason(a, before)) return blocked(*reason);
    if (auto fresh = recheck_target(); !fresh) return fresh;
    return send_chord(desktop_, clock_, flags_, current_.hwnd, a);
  }

  StepResult verify(Action a, const std::optional<Rect>& expected, const Observation& before) {
    const Clock::TimePoint deadline = clock_.now() + VERIFY_TIMEOUT;
    if (flags_.stop_requested.is_set()) return cancelled();
    if (a == Action::minimize) return verify_minimized(deadline);
    for (;;) {
      if (paused_or_unguarded()) return cancelled();
      const Clock::TimePoint now = clock_.now();
      if (now >= deadline) return unverified();
      auto fresh = confirm_target(desktop_, current_, title_may_change(a), false);
      if (!fresh) return unverified();
      bool seen = false;
      Clock::Duration interval = WINDOW_VERIFY_INTERVAL;
      if (is_window_action(a)) {
        seen = window_effect_visible(desktop_, a, current_.hwnd, expected);
      } else {
        interval = VIEW_VERIFY_INTERVAL;
        if (halted()) return cancelled();
        auto reply = state_.observer.worker_request(ObserveRequest{current_.hwnd, current_.pid, a},
                                                    deadline - now);
        // An observation that arrived with a stop is dropped.
        if (halted()) return cancelled();
        const ViewReply* view = reply ? std::get_if<ViewReply>(&*reply) : nullptr;
        if (view == nullptr || view->observation.unsafe_focus) return unverified();
        seen = action_verified(a, before, view->observation);
      }
      if (seen) {
        // The window as it is now becomes the target that later steps compare against, so
        // that a new title after a tab switch is expected from here on.
        auto settled = confirm_target(desktop_, *fresh, false, true);
        if (settled) {
          current_ = std::move(*settled);
          return {};
        }
        // The window changed after this pass's snapshot was taken, as a browser's title does a
        // moment after its tab strip: the next pass snapshots it again, and one that finds
        // another target ends the step.
      }
      clock_.sleep(interval);
      if (flags_.stop_requested.is_set()) return cancelled();
    }
  }

  // A minimized window cannot be confirmed as a target, so it is judged by its process and its
  // iconic state, and the target is not replaced.
  StepResult verify_minimized(Clock::TimePoint deadline) {
    for (;;) {
      if (paused_or_unguarded()) return cancelled();
      if (clock_.now() >= deadline) return unverified();
      if (desktop_.window_thread(current_.hwnd).pid != current_.pid) return unverified();
      if (desktop_.is_iconic(current_.hwnd)) return {};
      clock_.sleep(WINDOW_VERIFY_INTERVAL);
      if (flags_.stop_requested.is_set()) return cancelled();
    }
  }

  ExecutorState& state_;
  const RunJob& job_;
  const Desktop& desktop_;
  Clock& clock_;
  const StopFlags& flags_;
  const CompiledRule* rule_ = nullptr;
  // Replaced by the fresh snapshot after each verified step, except after minimize, and by the
  // snapshot with a new title that the step after a title-changing action accepts.
  TargetWindow current_;
  // The step before this one may have changed the title.
  bool after_title_change_ = false;
  bool history_ok_ = true;
  std::uint64_t run_ = 0;
};

}  // namespace

std::string progress_text(std::size_t step, std::size_t steps, Action action) {
  return std::format("{}  /  {}     {}     Esc to stop", step, steps,
                     steps_summary(std::span<const Action>(&action, 1)));
}

std::string done_text(std::string_view label) { return std::format("Done    /    {}", label); }

void run_rule(ExecutorState& state, RunJob job) {
  RuleRun run(state, job);
  const std::expected<void, std::string_view> ended = run.run();
  state.ports.flags.command_running.clear();
  if (ended && run.history_ok()) {
    state.notify(done_text(run.rule()->label), false);
    return;
  }
  std::string_view text = ended ? HISTORY_NOT_WRITTEN : ended.error();
  if (state.ports.flags.paused.is_set()) text = PAUSED_RESUME_FROM_TRAY;
  state.notify(text, true);
}

}  // namespace pm
