// A Windows program for the end-to-end tests of the rule run: the real stop-controls thread,
// the browser fixture (its installed copy) and the executor thread as the desktop program
// starts it, with the product's worker as the router and the standard-controls worker as the
// observer, so that the harness can hold keys with xdotool while a chord rule runs.
//
//   e2e_executor_probe DIR
//
// DIR/ready gets "ok" or what failed. Then each command file DIR/cmd-N (N = 1, 2, ...) is
// answered in DIR/out-N:
//   run RULE   brings the fixture to the front and runs the browser rule RULE (an index into
//              the probe's rulebook: 0 is next tab) as its shortcut would; once the
//              run's progress message has arrived, DIR/progress-N gets "shift=1" or "shift=0",
//              whether Shift was down at that moment; out-N holds the lines final=, urgent=,
//              title= (the fixture's) and journal= (the one line the run added)
//   exit       ends the probe
#include "windows/win32.h"

#include <cstdio>
#include <string>

#include "base/wide.h"
#include "execute/loaded_rulebook.h"
#include "probe_files.h"
#include "windows/execute/stop_controls.h"
#include "windows/support/browser_fixture.h"
#include "windows/support/executor_session.h"
#include "windows/support/test_programs.h"
#include "windows/worker/spawner_win32.h"

namespace {

using pm::win::test::BrowserFixture;
using pm::win::test::ExecutorSession;

constexpr char RULES[] = R"(version: 1
retention_days: 7
rules:
  - id: edge.next-tab
    trigger: {exact: next tab}
    when: {app: msedge.exe}
    action: next_tab
)";

using pm::e2e::read_file;
using pm::e2e::write_file;

std::string run(ExecutorSession& session, const pm::SharedRulebook& book,
                const BrowserFixture& browser, std::size_t rule, const std::wstring& progress) {
  if (!browser.bring_to_front()) return "final=the fixture did not come to the front\n";
  auto job = session.job(book, browser.window(), rule, pm::TriggerKind::Shortcut);
  if (!job) return "final=" + job.error() + "\n";
  auto pending = session.begin_run(std::move(*job));
  if (!pending) return "final=" + pending.error() + "\n";
  if (session.status().wait_for_messages(pending->first_message + 1, pm::win::test::RUN_LIMIT)) {
    const bool shift = (static_cast<unsigned>(GetAsyncKeyState(VK_SHIFT)) & 0x8000u) != 0;
    write_file(progress, shift ? "shift=1" : "shift=0");
  }
  auto end = session.finish_run(*pending);
  if (!end) return "final=" + end.error() + "\n";
  const pm::StatusMessage& final_message = end->messages.back();
  return "final=" + final_message.text + "\nurgent=" + (final_message.urgent ? "1" : "0") +
         "\ntitle=" + pm::string_from_wide(std::wstring_view(browser.title())) +
         "\njournal=" + (end->journal.size() == 1 ? end->journal[0] : "") + "\n";
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  const std::wstring dir = std::wstring(argv[1]) + L"\\";
  if (!pm::win::start_stop_controls()) {
    write_file(dir + L"ready", "the stop controls could not be installed");
    return 1;
  }
  auto book = pm::load_rulebook(RULES);
  if (!book) {
    write_file(dir + L"ready", book.error());
    return 1;
  }
  auto browser = BrowserFixture::start();
  if (!browser) {
    write_file(dir + L"ready", browser.error());
    return 1;
  }
  pm::win::Win32Spawner product(pm::win::test::pellmoran_program(), L"--worker");
  pm::win::Win32Spawner controls(pm::win::test::controls_worker_program(), L"");
  auto session = ExecutorSession::start(product, controls);
  if (!session || !(*session)->reload(*book)) {
    write_file(dir + L"ready", session ? "no reload" : session.error());
    return 1;
  }
  write_file(dir + L"ready", "ok");

  for (int n = 1;; ++n) {
    const std::wstring index = std::to_wstring(n);
    std::string command;
    while (!read_file(dir + L"cmd-" + index, command)) Sleep(5);
    if (command == "exit") return 0;
    std::string answer = "final=unknown command\n";
    if (command.starts_with("run ")) {
      answer = run(**session, *book, *browser, std::stoul(command.substr(4)),
                   dir + L"progress-" + index);
    }
    write_file(dir + L"out-" + index, answer);
  }
}
