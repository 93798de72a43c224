#pragma once
// The e2e probe's commands, one report each; main.cpp holds the table that names them.
#include "probe/answer.h"

namespace pm::e2e {

[[nodiscard]] int launch(const Call& call);
[[nodiscard]] int launch_env(const Call& call);
[[nodiscard]] int startup(const Call& call);
[[nodiscard]] int program_windows(const Call& call);
[[nodiscard]] int boxes(const Call& call);
[[nodiscard]] int menus(const Call& call);
[[nodiscard]] int palette(const Call& call);
[[nodiscard]] int overlay(const Call& call);
[[nodiscard]] int window(const Call& call);
[[nodiscard]] int redraw(const Call& call);
[[nodiscard]] int tray(const Call& call);
[[nodiscard]] int untray(const Call& call);
[[nodiscard]] int post(const Call& call);
[[nodiscard]] int post_named(const Call& call);
[[nodiscard]] int broadcast_named(const Call& call);
[[nodiscard]] int await_resize(const Call& call);
[[nodiscard]] int hold(const Call& call);
[[nodiscard]] int free_shortcut(const Call& call);
[[nodiscard]] int processes(const Call& call);

// The tray icons shown now, for the start-up timing.
[[nodiscard]] int shown_tray_icons();
// The popup menus of the desktop program that show now.
[[nodiscard]] int program_menus();

}  // namespace pm::e2e
