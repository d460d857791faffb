#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Where the child's standard output (or standard error) goes.
enum class TStdoutTarget {
  kCapture,     // a pipe read by the runner
  kDevFull,     // /dev/full: every write fails with "no space"
  kClosedPipe,  // a pipe whose reading end is closed before the child starts
  kTerminal,    // a pseudo-terminal in raw mode, read by the runner
  kClosed,      // no descriptor at all: the child starts with it closed
};

struct TRunOptions {
  std::vector<std::string> args;  // without the program's own name
  std::string working_dir;        // empty: the runner's own
  TStdoutTarget stdout_target = TStdoutTarget::kCapture;
  TStdoutTarget stderr_target = TStdoutTarget::kCapture;
  // A child still running after this long is killed, so a hang fails the
  // test instead of blocking the whole run.
  std::chrono::milliseconds deadline{20000};
  // Called with the child's process id once it is started.
  std::function<void(int pid)> started;
  // Called whenever standard output bytes arrived (kCapture), with the
  // child's process id and all of them so far.
  std::function<void(int pid, const std::string& out)> output_seen;
  // Polled while the child runs; once it holds, the child is killed after a
  // short drain of what it has already written. Lets a test stop a run at an
  // event it can observe instead of betting on a time.
  std::function<bool()> stop_when;
  // "NAME=value" entries added to (or replacing in) the child's environment.
  std::vector<std::string> env;
  // Non-zero: the child may not make a file larger than this many bytes; a
  // write past it fails with "file too large" instead of a signal.
  std::uint64_t file_size_limit = 0;
};

struct TRunResult {
  std::string out;  // standard output bytes (kCapture and kTerminal)
  std::string err;  // standard error bytes (kCapture and kTerminal)
  int exit_code = -1;
  int signal = 0;       // non-zero when the child died by a signal
  bool killed = false;  // the runner killed it at the deadline

  // True when the child ended by exiting, not by a signal or the deadline.
  bool Exited() const { return signal == 0 && !killed; }
};

// Runs the program at `path` as a child process and waits for its end.
// The child gets /dev/null as standard input and the default action for
// SIGPIPE, whatever the test process itself does with that signal.
TRunResult RunProgram(const std::string& path, const TRunOptions& options);
