// The executor's jobs over the scripted desktop and workers on a fake clock, with the journal in
// a fresh folder: Reload loads the router's worker and prunes, CleanHistory prunes, capture jobs
// go to the diagnostics, Shutdown or the last sender gone ends the thread and both workers; and
// on a thread of its own, jobs are handled one at a time in the order sent.
#include "execute/executor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "audit/history.h"
#include "execute/run_scene.h"

namespace pm {
namespace {

using namespace std::chrono_literals;
using test::NOTEPAD;
using test::RunScene;
using test::WINDOW_LEFT;
using Messages = std::vector<StatusMessage>;
namespace fs = std::filesystem;

// The two cleanup texts tell the jobs apart: the first comes from the pruning after a reload, the
// second from a CleanHistory job. The tests below rely on that difference.
const StatusMessage WORKER_UNAVAILABLE{"Rules worker unavailable. Check installation", true};
const StatusMessage CLEANUP_FAILED{"History cleanup failed", true};
const StatusMessage UNABLE_TO_CLEAN{"Unable to clean history", true};

std::string rules_with_retention(int days) {
  std::string rules(test::RUN_RULES);
  // 17 is the length of "retention_days: 7", so the old number goes with its key. The shared rules
  // must contain exactly that text, since replacing at a position that was not found throws.
  rules.replace(rules.find("retention_days: 7"), 17, "retention_days: " + std::to_string(days));
  return rules;
}

// A journal of two records: one a second older than a 7-day retention keeps, one just kept.
Record journal_record(std::uint64_t unix_seconds) {
  // Apart from the time, every record carries the same values, so two of them differ only in age.
  Record r;
  r.unix_seconds = unix_seconds;
  r.run = 1;
  r.book = 2;
  r.rule = "window.left";
  r.step = 1;
  r.dispatch_us = 3;
  r.elapsed_us = 4;
  return r;
}
// Seven days are 604'800 seconds. This record is 604'801 seconds old and goes, while the next is
// exactly 604'800 seconds old and stays, so the pair pins down the limit to the second.
const Record OLD = journal_record(RunScene::UNIX_SECONDS - 7 * 86400 - 1);
const Record KEPT = journal_record(RunScene::UNIX_SECONDS - 7 * 86400);

class ExecutorTest : public ::testing::Test {
 public:
  void SetUp() override {
    // The test's name and a random number keep tests that run side by side, or folders left by an
    // earlier run, out of each other's way.
    std::random_device random;
    dir_ = fs::temp_directory_path() /
           ("pm-executor-" +
            std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
            std::to_string(random()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // Taking an error code keeps a folder that cannot be removed from throwing and failing a test
    // that has already passed.
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  [[nodiscard]] std::string folder() const { return dir_.string(); }
  [[nodiscard]] fs::path journal() const { return dir_ / "history.jsonl"; }
  void write_journal(const std::vector<Record>& records) const {
    // Binary mode keeps each line end a single byte on Windows, where text mode would write two.
    std::ofstream out(journal(), std::ios::binary);
    for (const Record& r : records) {
      std::string line;
      write_record_json(r, line);
      out << line << '\n';
    }
  }
  [[nodiscard]] std::vector<Record> journal_records() const {
    auto records = load_history(folder());
    // An EXPECT is used because the ASSERT macros return without a value and cannot stand in a
    // function that returns one. After a failed load the comparison goes on with an empty list.
    EXPECT_TRUE(records.has_value());
    return records.value_or(std::vector<Record>{});
  }
  // A journal that cannot be deleted, read or rewritten: a folder in its place.
  void block_journal() const { fs::create_directory(journal()); }

  // Runs the executor's body on this thread over `jobs`, after which the channel is closed;
  // the status messages it sent.
  Messages run_jobs(RunScene& s, std::vector<Job> jobs) {
    auto [sender, receiver] = make_channel<Job>();
    for (Job& j : jobs) EXPECT_TRUE(sender.send(std::move(j)));
    // All jobs are queued before the executor starts, and dropping the sender closes the channel.
    // Without this the call below would wait forever for another job, as it runs on the same
    // thread that would have to send it.
    sender.reset();
    Messages messages;
    // Since the body runs on the calling thread, the messages can be collected in a plain vector
    // without a lock.
    executor_thread(
        s.state.ports,
        [&](std::string text, bool urgent) { messages.push_back({std::move(text), urgent}); },
        std::move(receiver), folder());
    return messages;
  }

  fs::path dir_;
};

TEST_F(ExecutorTest, AReloadLoadsTheRouterAndPrunesTheJournalSilently) {
  write_journal({OLD, KEPT});
  RunScene s;
  // Success is silent for both halves of the job: neither loading the rules nor pruning the
  // journal sends a message.
  EXPECT_EQ(run_jobs(s, {ReloadJob{s.book}}), Messages{});
  // An ASSERT, because the lines below look into the first child and there must be one.
  ASSERT_EQ(s.spawner.spawned(), 1u);
  EXPECT_EQ(s.spawner.request(0, 0), (RequestFrame{1, LoadRequest{s.book->text}}));
  // The rules keep seven days, so only the record one second past that limit is gone.
  EXPECT_EQ(journal_records(), std::vector<Record>{KEPT});
  EXPECT_TRUE(s.spawner.child(0)->killed) << "the thread's end stops the router's worker";
  EXPECT_TRUE(s.spawner.child(0)->waited);
}

TEST_F(ExecutorTest, AReloadThatNoWorkerConfirmsStillPrunes) {
  struct Case {
    const char* name;
    bool journal_blocked;
    Messages messages;
  };
  const Case cases[] = {
      {"the journal is deleted", false, {WORKER_UNAVAILABLE}},
      {"the journal cannot be deleted", true, {WORKER_UNAVAILABLE, CLEANUP_FAILED}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The folder is made once for the whole test, so whatever the previous row left in it is
    // cleared first.
    fs::remove_all(journal());
    if (c.journal_blocked) {
      block_journal();
    } else {
      write_journal({KEPT});
    }
    RunScene s(rules_with_retention(0));
    // The only attempt to start a worker fails, which brings the first message of both rows.
    // Pruning follows all the same, and with a retention of 0 days it means deleting the journal.
    s.spawner.failures = 1;
    EXPECT_EQ(run_jobs(s, {ReloadJob{s.book}}), c.messages);
    // A file is gone after the job, while the folder put in its place is still there.
    EXPECT_EQ(fs::exists(journal()), c.journal_blocked);
  }
}

TEST_F(ExecutorTest, CleanHistory) {
  struct Case {
    const char* name;
    std::uint16_t days;
    // Each row prepares the journal through the fixture it is given, since the table's lambdas
    // capture nothing.
    std::function<void(const ExecutorTest&)> before;
    Messages messages;
    std::optional<std::vector<Record>> after;  // none: no journal
  };
  const Case cases[] = {
      {"0 days without a journal", 0, [](const ExecutorTest&) {}, {}, std::nullopt},
      {"0 days deletes the journal",
       0,
       [](const ExecutorTest& t) { t.write_journal({KEPT}); },
       {},
       std::nullopt},
      {"7 days drops what is older",
       7,
       [](const ExecutorTest& t) { t.write_journal({OLD, KEPT}); },
       {},
       std::vector{KEPT}},
      {"a journal that cannot be deleted",
       0,
       [](const ExecutorTest& t) { t.block_journal(); },
       {UNABLE_TO_CLEAN},
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(journal());
    c.before(*this);
    RunScene s;
    EXPECT_EQ(run_jobs(s, {CleanHistoryJob{c.days}}), c.messages);
    // Three outcomes are told apart: records that must remain, a blocked journal that must still
    // be a folder, and a journal that must not exist at all. The second is recognised by its
    // expected message.
    if (c.after) {
      EXPECT_EQ(journal_records(), *c.after);
    } else if (!c.messages.empty()) {
      EXPECT_TRUE(fs::is_directory(journal()));
    } else {
      EXPECT_FALSE(fs::exists(journal()));
    }
    EXPECT_EQ(s.spawner.spawned(), 0u) << "cleaning the history needs no worker";
  }
}

TEST_F(ExecutorTest, JobsAfterShutdownAreDroppedUnhandled) {
  RunScene s;
  // The first job is handled and has nothing to clean. The two after Shutdown would each leave a
  // trace, a worker started by the reload or a record and input from the shortcut, and none of
  // these may appear.
  EXPECT_EQ(run_jobs(s, {CleanHistoryJob{7}, ShutdownJob{}, ReloadJob{s.book},
                         s.shortcut(WINDOW_LEFT, NOTEPAD)}),
            Messages{});
  EXPECT_EQ(s.spawner.spawned(), 0u);
  EXPECT_TRUE(s.records.empty());
  EXPECT_TRUE(s.nothing_sent());
}

TEST_F(ExecutorTest, CaptureJobsGoToTheDiagnostics) {
  RunScene with;
  std::vector<std::string> tests;
  // The hooks note their arguments as text, so one list shows both which hook was called and in
  // what order.
  with.state.ports.capture = {
      [&](ExecutorState& state, CaptureDisplayJob job) {
        tests.push_back("display " + std::to_string(job.monitor) + " " + std::to_string(job.fps));
        state.ports.flags.command_running.clear();
      },
      [&](ExecutorState& state, CaptureWindowJob job) {
        tests.push_back("window " + std::to_string(job.target.hwnd) + " " +
                        std::to_string(job.fps));
        state.ports.flags.command_running.clear();
      },
  };
  EXPECT_EQ(
      run_jobs(with, {CaptureDisplayJob{0x55, 30}, CaptureWindowJob{with.target(NOTEPAD), 60}}),
      Messages{});
  // The handles appear in decimal: 0x55 is 85, and the Notepad window's 0x100 is 256.
  EXPECT_EQ(tests, (std::vector<std::string>{"display 85 30", "window 256 60"}));

  // Without the diagnostics the job ends at once and the command it was started for with it.
  RunScene without;
  EXPECT_EQ(run_jobs(without, {CaptureDisplayJob{0x55, 30}}), Messages{});
  // With no hook to hand the job to, the executor clears the flag itself, so the command does not
  // stay marked as running.
  EXPECT_FALSE(without.flags.command_running.is_set());
}

TEST(NotifyUi, PushesAndWakesTheUiEvenWhenItIsGone) {
  auto [sender, receiver] = make_channel<StatusMessage>();
  int wakes = 0;
  NotifyUi notify = make_notify_ui(std::move(sender), [&] { ++wakes; });
  notify("one", false);
  notify("two", true);
  EXPECT_EQ(receiver.receive(), (StatusMessage{"one", false}));
  EXPECT_EQ(receiver.receive(), (StatusMessage{"two", true}));
  // Dropping the receiver stands for a UI that has gone away. The next message is lost without an
  // error, but its wake still happens, which makes three wakes for two messages received.
  receiver.reset();
  notify("lost", true);
  EXPECT_EQ(wakes, 3);
}

// The executor on its own thread, as the desktop program starts it.
class ExecutorThreadTest : public ExecutorTest {
 protected:
  ExecutorHandle start(RunScene& s) {
    // The callback holds the fixture and the executor works on the scene, so a test must join the
    // thread before either is destroyed.
    return start_executor(s.state.ports, [this] { ++wakes; }, folder());
  }
  // Receiving ends only when the channel is closed and empty. The tests join the thread first, so
  // this loop finishes instead of waiting for more.
  static Messages drain(ChannelReceiver<StatusMessage>& statuses) {
    Messages messages;
    while (auto m = statuses.receive()) messages.push_back(std::move(*m));
    return messages;
  }

  // Atomic because the executor's thread may raise it while the test's thread is running.
  std::atomic<int> wakes{0};
};

// Each of the first three jobs is set up to leave its own message, so the order of the messages
// gives the order of handling. The snap succeeds, the reload finds no worker and cannot delete the
// blocked journal, and the cleaning then fails on that same journal.
TEST_F(ExecutorThreadTest, JobsAreHandledOneAtATimeInTheOrderSent) {
  block_journal();
  RunScene s(rules_with_retention(0));
  s.spawner.failures = 1;
  // The window takes 300 ms to move, so the jobs behind the run wait in the channel.
  s.desktop.window(NOTEPAD).apply_delay = 300ms;
  // The job is built before the executor starts, while the scene is still used by one thread only.
  RunJob run = s.shortcut(WINDOW_LEFT, NOTEPAD);
  ExecutorHandle executor = start(s);
  EXPECT_TRUE(executor.jobs.send(std::move(run)));
  EXPECT_TRUE(executor.jobs.send(ReloadJob{s.book}));
  EXPECT_TRUE(executor.jobs.send(CleanHistoryJob{0}));
  EXPECT_TRUE(executor.jobs.send(ShutdownJob{}));
  // After the join no other thread touches the records or the channel, so they can be read without
  // a lock.
  executor.thread.join();

  EXPECT_EQ(
      drain(executor.statuses),
      (Messages{
          {"Done    /    snap left", false}, WORKER_UNAVAILABLE, CLEANUP_FAILED, UNABLE_TO_CLEAN}));
  EXPECT_EQ(wakes, 4) << "one wake for each message";
  ASSERT_EQ(s.records.size(), 1u);
  EXPECT_EQ(s.records[0].outcome, Outcome::verified);
  // The receiving end went away with the thread, so a late job is refused instead of being queued
  // for nobody.
  EXPECT_FALSE(executor.jobs.send(CleanHistoryJob{7})) << "the thread has ended";
}

TEST_F(ExecutorThreadTest, TheEndStopsBothWorkersAndClosesTheStatusChannel) {
  struct Case {
    const char* name;
    bool shutdown;  // else every sender is dropped
  };
  for (const Case& c : {Case{"Shutdown", true}, Case{"every sender dropped", false}}) {
    SCOPED_TRACE(c.name);
    RunScene s;
    // Two workers are expected in this test: the reload starts the router's, and the tab shortcut
    // needs the observer's.
    RunJob run = s.shortcut(test::EDGE_NEXT_TAB, test::EDGE);
    ExecutorHandle executor = start(s);
    EXPECT_TRUE(executor.jobs.send(ReloadJob{s.book}));
    EXPECT_TRUE(executor.jobs.send(std::move(run)));
    if (c.shutdown) {
      EXPECT_TRUE(executor.jobs.send(ShutdownJob{}));
    } else {
      // Closing the channel does not discard what is queued: the reload and the run are still
      // carried out, as the messages below show, and only then does the thread end.
      executor.jobs.reset();
    }
    executor.thread.join();
    EXPECT_EQ(drain(executor.statuses), (Messages{{"1  /  1     next tab     Esc to stop", false},
                                                  {"Done    /    next tab", false}}))
        << "the channel is closed once the messages are taken";
    ASSERT_EQ(s.spawner.spawned(), 2u) << "the router's worker and the observer's";
    // Both flags are checked for each worker: it has to be stopped and its end waited for, so that
    // no process is left behind.
    for (std::size_t i = 0; i < 2; ++i) {
      EXPECT_TRUE(s.spawner.child(i)->killed);
      EXPECT_TRUE(s.spawner.child(i)->waited);
    }
  }
}

}  // namespace
}  // namespace pm
