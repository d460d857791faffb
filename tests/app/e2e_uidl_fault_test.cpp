// Runs with a UIDL file under faults: a kill at every step of a session, a
// connection cut at every step, a full disk, a second run during the first.
// Each is followed by normal runs until the mailbox is done, and then:
// no message is lost, at most one is printed twice (the one whose text was
// out when the fault came), and nothing left the server whose text had
// not reached standard output.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>

#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <thread>

#include "tests/app/e2e_support.h"

namespace e2e {
namespace {

// Where the fault comes: when the server receives a command, or when a
// message's text reaches standard output ("out 3"). The program does not
// wait for the answer to "Quit", so a kill there may find it ended.
struct TFaultCase {
  std::string name;
  bool kill;  // kill the program; otherwise the server cuts the connection
  std::string step;
  bool delete_after;
  bool deletions_at_quit;
};

void PrintTo(const TFaultCase& c, std::ostream* os) { *os << c.name; }

std::vector<std::string> SessionSteps(bool delete_after, bool with_output) {
  std::vector<std::string> steps = {"USER user", "PASS secret", "STAT", "UIDL",
                                    "LIST"};
  for (int n = 3; n >= 1; --n) {
    steps.push_back("RETR " + std::to_string(n));
    if (with_output) steps.push_back("out " + std::to_string(n));
    if (delete_after) steps.push_back("DELE " + std::to_string(n));
  }
  steps.push_back("Quit");
  return steps;
}

std::string CaseName(const std::string& fault, const std::string& step,
                     bool delete_after, bool at_quit) {
  std::string name = fault + "At" + step;
  name += delete_after ? (at_quit ? "DeleteAtQuit" : "DeleteAtOnce") : "Keep";
  std::string clean;
  for (char c : name) {
    if (std::isalnum(static_cast<unsigned char>(c))) clean += c;
  }
  return clean;
}

std::vector<TFaultCase> FaultCases() {
  std::vector<TFaultCase> cases;
  const struct {
    bool delete_after;
    bool at_quit;
  } modes[] = {{false, true}, {true, true}, {true, false}};
  for (bool kill : {true, false}) {
    for (const auto& mode : modes) {
      for (const std::string& step : SessionSteps(mode.delete_after, kill)) {
        cases.push_back({CaseName(kill ? "Kill" : "Cut", step, mode.delete_after,
                                  mode.at_quit),
                         kill, step, mode.delete_after, mode.at_quit});
      }
    }
  }
  return cases;
}

// A mailbox of the three standard messages and the runs made against it.
class TSession {
 public:
  explicit TSession(bool deletions_at_quit) : server_(Box(deletions_at_quit)) {}

  TFakePop3Server& Server() { return server_; }
  std::string File() const { return dir_.Path() + "/seen"; }
  const TTempDir& Dir() const { return dir_; }

  // One run; `options` may carry hooks. Its output joins all the others.
  TRunResult Run(std::vector<std::string> args, TRunOptions options = {}) {
    options.args = Concat(ServerSwitches(server_),
                          Concat({"-u", "user", "-p", "secret", "--uidl-file", File()},
                                 args));
    TRunResult r = RunProgram(kProgram, options);
    all_out_ += r.out;
    return r;
  }

  // Normal runs until one ends with exit code 0, then one more that must
  // find nothing new; then the checks on everything printed.
  void FinishAndCheck(std::vector<std::string> args, bool delete_after) {
    bool done = false;
    for (int run = 0; run < 3 && !done; ++run) {
      TRunResult r = Run(args);
      ExpectExited(r);
      EXPECT_EQ(r.err, "") << "normal run " << run;
      done = r.exit_code == 0;
    }
    ASSERT_TRUE(done) << "three normal runs did not finish the mailbox";
    TRunResult last = Run(args);
    EXPECT_EQ(last.exit_code, 0);
    EXPECT_EQ(last.out, "") << "the mailbox was not done";
    const TMailbox left = server_.Remaining();
    int twice = 0;
    for (int n = 1; n <= 3; ++n) {
      const int printed = Occurrences(P(n));
      EXPECT_GE(printed, 1) << "message " << n << " lost";
      twice += printed > 1 ? printed - 1 : 0;
    }
    EXPECT_LE(twice, 1) << "printed twice: " << twice;
    // With -d every message must have left the server in the end, each
    // after its text was out (checked above: all were printed).
    EXPECT_EQ(left.messages.size(), delete_after ? 0u : 3u);
  }

 private:
  static TMailbox Box(bool deletions_at_quit) {
    TMailbox box = Mailbox(kBox);
    box.deletions_at_quit = deletions_at_quit;
    return box;
  }
  int Occurrences(const std::string& text) const {
    int count = 0;
    for (size_t at = all_out_.find(text); at != std::string::npos;
         at = all_out_.find(text, at + 1)) {
      ++count;
    }
    return count;
  }

  TFakePop3Server server_;
  TTempDir dir_;
  std::string all_out_;
};

// Waits until `flag` is set, for 10 s at most.
void WaitFor(const std::atomic<bool>& flag) {
  for (int waited = 0; !flag && waited < 10000; waited += 5)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

class UidlFaultTest : public ::testing::TestWithParam<TFaultCase> {};

TEST_P(UidlFaultTest, NextRunsFinishWithoutLossOrSecondCopies) {
  const TFaultCase& c = GetParam();
  // Wine's server can fail an assertion of its own when a program it runs
  // is killed while waiting on a socket: it then takes down every program
  // of the session (and the next one to start hands the new server its
  // output pipes), or it keeps the killed program's lock for good. Kills
  // are the Linux runs' to test.
  if (c.kill && UnderWine())
    GTEST_SKIP() << "a killed program can bring down Wine's server";
  TSession session(c.deletions_at_quit);
  std::atomic<int> pid{0};
  std::atomic<bool> armed{true};
  const bool on_output = c.step.rfind("out ", 0) == 0;
  const std::string fetch = on_output ? "RETR " + c.step.substr(4) : "";
  std::atomic<bool> text_sent{false};
  std::atomic<bool> killed{false};
  std::atomic<bool> first_run{true};
  session.Server().OnEveryCommand(
      [&](const std::string& command) -> std::optional<TReaction> {
        if (!first_run)
          return std::nullopt;
        if (on_output) {
          // The text is out before the program's next command: that one
          // waits for the kill, so the kill finds the program running.
          if (text_sent) {
            WaitFor(killed);
            return TReaction::Close();
          }
          text_sent = command == fetch;
          return std::nullopt;
        }
        if (command != c.step || !armed.exchange(false))
          return std::nullopt;
        if (c.kill)
          kill(pid.load(), SIGKILL);
        // The session ends here either way.
        return TReaction::Close();
      });
  session.Server().Start();
  TRunOptions options;
  options.started = [&](int child) { pid = child; };
  if (on_output) {
    const std::string text = P(std::stoi(c.step.substr(4)));
    options.output_seen = [&armed, &killed, text](int child,
                                                  const std::string& out) {
      if (out.find(text) != std::string::npos && armed.exchange(false)) {
        kill(child, SIGKILL);
        killed = true;
      }
    };
  }
  const std::vector<std::string> args =
      c.delete_after ? std::vector<std::string>{"-d"} : std::vector<std::string>{};
  TRunResult first = session.Run(args, options);
  first_run = false;
  EXPECT_FALSE(armed) << "the fault never came";
  // The program does not wait for the answer to "Quit": a kill there, or
  // once the last text is out without deletions, may find it ended.
  const bool may_end_first =
      c.step == "Quit" || (c.step == "out 1" && !c.delete_after);
  if (c.kill && !may_end_first) {
    EXPECT_EQ(first.signal, SIGKILL);
  } else if (!c.kill) {
    ExpectExited(first);
  }
  session.FinishAndCheck(args, c.delete_after);
}

INSTANTIATE_TEST_SUITE_P(EveryStep, UidlFaultTest, ::testing::ValuesIn(FaultCases()),
                         [](const auto& info) { return info.param.name; });

// While the first run waits for message 2, a second run starts: it waits
// for the lock for its time-out and ends without connecting.
TEST(UidlSecondRunTest, WaitsForTheLockThenEndsHavingFetchedNothing) {
  TSession session(true);
  std::atomic<bool> armed{true};
  TRunResult second;
  session.Server().OnEveryCommand(
      [&](const std::string& command) -> std::optional<TReaction> {
        if (command == "RETR 2" && armed.exchange(false))
          second = session.Run({"-d", "-t", "1"});
        return std::nullopt;
      });
  session.Server().Start();
  TRunResult first = session.Run({"-d"});
  ExpectExited(first);
  EXPECT_EQ(first.exit_code, 0);
  EXPECT_EQ(first.out, P(3) + P(2) + P(1));
  // Stops the server, so the second run's result is complete.
  session.FinishAndCheck({"-d"}, true);
  EXPECT_FALSE(armed) << "the second run never started";
  ExpectExited(second);
  EXPECT_EQ(second.exit_code, 1);
  EXPECT_EQ(second.out, "");
  EXPECT_EQ(second.err, ErrLine(texts::kUidlFileBusy));
  // The first run and the two normal ones; never the second run.
  EXPECT_EQ(session.Server().Connections(), 3);
}

// A small file system of its own for the UIDL file, which the test fills.
class TSmallDisk {
 public:
  explicit TSmallDisk(const std::string& dir) : dir_(dir) {
    mounted_ = mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=64k") == 0;
    error_ = errno;
  }
  ~TSmallDisk() {
    if (mounted_) umount2(dir_.c_str(), MNT_DETACH);
  }
  bool Mounted() const { return mounted_; }
  std::string Error() const { return std::strerror(error_); }
  // Takes every free block.
  void Fill() {
    std::ofstream filler(dir_ + "/filler", std::ios::binary);
    const std::string block(4096, 'f');
    while (filler.write(block.data(), block.size()) && filler.flush()) {
    }
  }
  void Free() { std::remove((dir_ + "/filler").c_str()); }

 private:
  std::string dir_;
  bool mounted_ = false;
  int error_ = 0;
};

// Records "pad... 1" after the account line until the file fills exactly
// one block, so the next record needs a new one.
std::string OneFullBlock(const std::string& account) {
  std::string text = account + kCrLf;
  for (int k = 0; text.size() < 4096; ++k) {
    size_t room = 4096 - text.size();
    size_t length = room <= 64 ? room : (room - 64 < 5 ? 40 : 60);
    std::string id = "pad" + std::to_string(k);
    id.resize(length - 4, 'x');
    text += id + " 1" + kCrLf;
  }
  return text;
}

struct TDiskCase {
  std::string name;
  // Before the disk fills: none, one full block of records, or a record of
  // a message gone from the server (so the end of the run rewrites).
  enum TFile { kNone, kFullBlock, kGoneRecord } file;
  std::vector<std::string> args;
  std::string out;            // of the run on the full disk
  bool connects;
};

void PrintTo(const TDiskCase& c, std::ostream* os) { *os << c.name; }

class UidlFullDiskTest : public ::testing::TestWithParam<TDiskCase> {};

TEST_P(UidlFullDiskTest, FailedWriteEndsTheRunAndTheNextRunsFinish) {
  const TDiskCase& c = GetParam();
  TSession session(true);
  TSmallDisk disk(session.Dir().Path());
  if (!disk.Mounted())
    GTEST_SKIP() << "no tmpfs for the test: " << disk.Error();
  session.Server().Start();
  const std::string account = "VELDIN-UIDL " + session.Server().Address() + " " +
                              std::to_string(session.Server().Port()) + " user";
  if (c.file == TDiskCase::kFullBlock)
    session.Dir().Write("seen", OneFullBlock(account));
  if (c.file == TDiskCase::kGoneRecord)
    session.Dir().Write("seen", account + kCrLf + "gone 5" + kCrLf);
  disk.Fill();
  TRunResult full = session.Run(c.args);
  ExpectExited(full);
  EXPECT_EQ(full.exit_code, 1);
  EXPECT_EQ(full.out, c.out);
  EXPECT_EQ(full.err, ErrLine(texts::kUidlFileWriteFailed));
  disk.Free();
  session.FinishAndCheck(c.args, true);
  // The run on the full disk when it got as far as the server, then the
  // normal run that finished the mailbox and the one that found it done.
  EXPECT_EQ(session.Server().Connections(), c.connects ? 3 : 2);
}

INSTANTIATE_TEST_SUITE_P(
    Disk, UidlFullDiskTest,
    ::testing::Values(
        // No room for the file at all: nothing is fetched.
        TDiskCase{"NoRoomToCreate", TDiskCase::kNone, {"-d"}, "", false},
        // No room for the first record: that message is out, not deleted,
        // and printed again by the next run.
        TDiskCase{"NoRoomForARecord", TDiskCase::kFullBlock, {"-d"}, P(3), true},
        // No room for the final rewrite: every record made it already.
        TDiskCase{"NoRoomForTheRewrite", TDiskCase::kGoneRecord, {"-d"},
                  P(3) + P(2) + P(1), true}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace e2e
