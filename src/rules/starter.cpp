#include "rules/starter.h"

namespace pm {

// ASCII only, no tab, no carriage return; every line, the last included, ends with a line feed.
const std::string_view STARTER_RULEBOOK =
    R"yaml(# Edit this file with a text editor. Valid changes take effect between runs.
# Use a unique lowercase ID. "shortcut: Ctrl+Alt+K" adds a global binding.
# Add aliases, a full-phrase regex, or a sequence of tokens in a trigger.
# The app accepts the same document as JSON. See README.md for examples.
version: 1
palette: Ctrl+Space
retention_days: 7
# Limit the opt-in, five-second capture diagnostics to 30 or 60 FPS.
capture_fps: 30
# Example: exclude: {apps: [example.exe], titles: [Private]}
exclude: {apps: [], titles: []}
rules:
  - id: window.left
    trigger: {exact: snap left, aliases: [move left, left half]}
    action: snap_left
  - id: window.right
    trigger: {exact: snap right, aliases: [move right, right half]}
    action: snap_right
  - id: window.maximize
    trigger: {exact: maximize, aliases: [maximize window]}
    action: maximize
  - id: window.restore
    trigger: {exact: restore, aliases: [restore window]}
    action: restore
  - id: window.minimize
    trigger: {exact: minimize, aliases: [minimize window]}
    action: minimize
  - id: edge.next-tab
    trigger: {exact: next tab}
    when: {app: msedge.exe, window: browser}
    action: {type: hotkey, keys: [Ctrl, Tab]}
    expect: {active_tab: next}
  - id: edge.previous-tab
    trigger: {exact: previous tab, aliases: [prev tab]}
    when: {app: msedge.exe}
    action: previous_tab
  - id: edge.last-tab
    trigger: {exact: last tab}
    when: {app: msedge.exe}
    action: last_tab
  - id: edge.address
    trigger: {exact: address bar, aliases: [edit address]}
    when: {app: msedge.exe}
    action: address_bar
  - id: edge.find
    trigger: {exact: find on page, aliases: [find]}
    when: {app: msedge.exe}
    action: find_on_page
  - id: edge.zoom-in
    trigger: {exact: zoom in}
    when: {app: msedge.exe}
    action: zoom_in
  - id: edge.zoom-out
    trigger: {exact: zoom out}
    when: {app: msedge.exe}
    action: zoom_out
  - id: edge.reset-zoom
    trigger: {exact: reset zoom}
    when: {app: msedge.exe}
    action: reset_zoom
  - id: edge.top
    trigger: {exact: page top, aliases: [top of page]}
    when: {app: msedge.exe}
    action: page_top
  - id: edge.bottom
    trigger: {exact: page bottom, aliases: [end of page]}
    when: {app: msedge.exe}
    action: page_bottom
  - id: explorer.parent
    trigger: {exact: parent folder, aliases: [up one level]}
    when: {app: explorer.exe, window: folder}
    action: parent_folder
  - id: explorer.back
    trigger: {exact: go back, aliases: [back]}
    when: {app: explorer.exe}
    action: go_back
  - id: explorer.forward
    trigger: {exact: go forward, aliases: [forward]}
    when: {app: explorer.exe}
    action: go_forward
  - id: explorer.search
    trigger: {exact: search folder, aliases: [search here]}
    when: {app: explorer.exe}
    action: search_folder
  - id: explorer.path
    trigger: {exact: edit path, aliases: [folder path]}
    when: {app: explorer.exe}
    action: edit_path
  - id: edge.research
    trigger: {exact: research view}
    when: {app: msedge.exe}
    steps: [snap_left, address_bar]
)yaml";

}  // namespace pm
