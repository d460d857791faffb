/*
 * Starts a test program as a child process with chosen standard output and error, collects what it
 * writes and reports how it ended. RunProgram builds argv and the environment and opens the
 * child's descriptors before fork, so the child in ExecChild only places them, resets signals and
 * limits and calls execve. The parent then closes its copies of the child's ends, so a pipe reads
 * end-of-file once the child and its heirs are gone. Collect reads both streams until they close,
 * killing the child at the deadline, and WaitForChild reaps it under the same deadline.
 */
#include "tests/support/program_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>

namespace {

using Clock = std::chrono::steady_clock;

struct TPipe {
  int read = -1;
  int write = -1;
};

TPipe MakePipe() {
  int fds[2];
  // O_CLOEXEC keeps every pipe end out of the program; only the copies dup2 places on 0, 1 and 2
  // lose the flag and survive execve.
  if (pipe2(fds, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe2 failed");
  return {fds[0], fds[1]};
}

void CloseFd(int& fd) {
  if (fd >= 0)
    close(fd);
  fd = -1;
}

// A pseudo-terminal: the runner reads the master side, the child writes to
// the other. Raw mode keeps the bytes as written (no LF to CR LF).
int OpenTerminal(TPipe& capture) {
  int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
    throw std::runtime_error("no pseudo-terminal");
  }
  int slave = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave < 0)
    throw std::runtime_error("cannot open the terminal side");
  struct termios mode;
  tcgetattr(slave, &mode);
  cfmakeraw(&mode);
  tcsetattr(slave, TCSANOW, &mode);
  // The write end is the slave returned to the caller, which RunProgram closes after fork; the
  // runner reads the master.
  capture = {master, slave};
  return slave;
}

// The descriptor the child gets as its standard output, opened before the
// fork so the child only has to duplicate it.
int OpenStdoutTarget(TStdoutTarget target, TPipe& capture) {
  switch (target) {
    case TStdoutTarget::kCapture:
      capture = MakePipe();
      return capture.write;
    case TStdoutTarget::kDevFull: {
      int fd = open("/dev/full", O_WRONLY | O_CLOEXEC);
      if (fd < 0)
        throw std::runtime_error("cannot open /dev/full");
      return fd;
    }
    case TStdoutTarget::kTerminal:
      return OpenTerminal(capture);
    case TStdoutTarget::kClosed:
      // A negative descriptor makes PlaceOn close the child's descriptor.
      return -1;
    case TStdoutTarget::kClosedPipe: {
      TPipe p = MakePipe();
      CloseFd(p.read);  // no reader exists from the start
      return p.write;
    }
  }
  // Reached only for a value outside the enum.
  throw std::logic_error("unknown stdout target");
}

// Makes `fd` the child's descriptor `target`, or leaves `target` closed when
// `fd` is negative. Async-signal-safe.
bool PlaceOn(int fd, int target) {
  if (fd >= 0)
    return dup2(fd, target) == target;
  // A descriptor already closed gives EBADF, which counts as success.
  return close(target) == 0 || errno == EBADF;
}

// The runner's own environment with `changes` ("NAME=value") applied.
std::vector<std::string> ChildEnvironment(
    const std::vector<std::string>& changes) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    // The name keeps its '=', so a change "HOME=/tmp" replaces the entry "HOME=/root" but not
    // "HOMEDIR=/x".
    const std::string name = entry.substr(0, entry.find('=') + 1);
    bool replaced = false;
    for (const auto& c : changes) replaced = replaced || c.starts_with(name);
    if (!replaced)
      env.push_back(entry);
  }
  env.insert(env.end(), changes.begin(), changes.end());
  return env;
}

// Runs in the forked child: only async-signal-safe calls from here on.
[[noreturn]] void ExecChild(const char* path, char* const argv[],
                            char* const envp[], const char* dir, int in,
                            int out, int err, std::uint64_t file_size_limit) {
  // 126 marks a failed setup step and 127 a failed execve.
  if (!PlaceOn(in, 0) || !PlaceOn(out, 1) || !PlaceOn(err, 2))
    _exit(126);
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  // A disposition of SIG_DFL or SIG_IGN survives execve, so the parent's choice for SIGPIPE would
  // otherwise reach the program.
  sigaction(SIGPIPE, &dfl, nullptr);
  if (file_size_limit != 0) {
    struct sigaction ign {};
    // Ignoring SIGXFSZ makes a write past the limit fail with EFBIG instead of killing the child.
    ign.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ign, nullptr);
    const struct rlimit limit = {file_size_limit, file_size_limit};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
      _exit(126);
  }
  sigset_t none;
  sigemptyset(&none);
  // The signal mask is inherited across fork and execve, so the parent's blocked signals are
  // cleared here.
  sigprocmask(SIG_SETMASK, &none, nullptr);
  if (dir != nullptr && chdir(dir) != 0)
    _exit(126);
  execve(path, argv, envp);
  _exit(127);
}

// Reads both pipes until they close, killing the child at the deadline.
void Collect(pid_t pid, int out_fd, int err_fd, Clock::time_point deadline,
             const TRunOptions& options, TRunResult& result) {
  const std::function<bool()>& stop_when = options.stop_when;
  constexpr auto kPoll = std::chrono::milliseconds(20);
  constexpr auto kDrain = std::chrono::milliseconds(200);
  bool stopping = false;
  // poll ignores a negative descriptor, so a stream without a capture (kDevFull, kClosed,
  // kClosedPipe) is never read, and each stream is set to -1 once it ends.
  struct pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  char buffer[65536];
  while (fds[0].fd >= 0 || fds[1].fd >= 0) {
    // The deadline is pulled in to at most 200 ms from now, so the child has that long to flush
    // before it is killed.
    if (stop_when && !stopping && !result.killed && stop_when()) {
      stopping = true;
      deadline = std::min(deadline, Clock::now() + kDrain);
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - Clock::now());
    if (left.count() <= 0 && !result.killed) {
      kill(pid, SIGKILL);
      result.killed = true;
    }
    // While stop_when is unmet, each poll lasts at most 20 ms so it is checked again soon: with
    // 5000 ms left the wait is 20 ms.
    if (stop_when && !stopping)
      left = std::min(left, std::chrono::duration_cast<std::chrono::milliseconds>(kPoll));
    // After the kill a quiet second ends collection, since a pipe still open then is held by
    // another process.
    int wait_ms = result.killed ? 1000 : static_cast<int>(left.count()) + 1;
    int ready = poll(fds, 2, wait_ms);
    if (ready < 0 && errno == EINTR)
      continue;
    if (ready == 0 && result.killed)
      break;  // a stray holder of the pipe
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0)
        continue;
      // One read per ready stream; a hang-up with nothing left reads 0 and closes the stream.
      ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<size_t>(n));
        // output_seen is only called for standard output, with everything gathered so far.
        if (i == 0 && options.output_seen)
          options.output_seen(pid, result.out);
      } else if (n == 0 || errno != EINTR) {
        fds[i].fd = -1;
      }
    }
  }
}

void WaitForChild(pid_t pid, Clock::time_point deadline, TRunResult& result) {
  int status = 0;
  for (;;) {
    // WNOHANG every 2 ms lets the deadline be enforced while reaping.
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid)
      break;
    if (done < 0 && errno != EINTR)
      throw std::runtime_error("waitpid failed");
    if (!result.killed && Clock::now() >= deadline) {
      kill(pid, SIGKILL);
      result.killed = true;
    }
    usleep(2000);
  }
  // exit_code stays -1 after a signal; a kill by the runner is reported as killed, not as signal.
  if (WIFEXITED(status))
    result.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status) && !result.killed)
    result.signal = WTERMSIG(status);
}

}  // namespace

TRunResult RunProgram(const std::string& path, const TRunOptions& options) {
  std::vector<std::string> args;
  args.push_back(path);
  args.insert(args.end(), options.args.begin(), options.args.end());
  std::vector<char*> argv;
  // argv and envp point into args and env, which must stay alive until the fork.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env = ChildEnvironment(options.env);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  TPipe out_pipe;
  int child_out = OpenStdoutTarget(options.stdout_target, out_pipe);
  TPipe err_pipe;
  int child_err = OpenStdoutTarget(options.stderr_target, err_pipe);
  // If /dev/null cannot be opened, null_in is -1 and the child starts with standard input closed.
  int null_in = open("/dev/null", O_RDONLY | O_CLOEXEC);
  const char* dir =
      options.working_dir.empty() ? nullptr : options.working_dir.c_str();

  TRunResult result;
  // One deadline, counted from before the fork, bounds both Collect and WaitForChild.
  const auto deadline = Clock::now() + options.deadline;
  pid_t pid = fork();
  if (pid == 0) {
    ExecChild(path.c_str(), argv.data(), envp.data(), dir, null_in, child_out,
              child_err, options.file_size_limit);
  }
  CloseFd(null_in);
  CloseFd(child_out);
  out_pipe.write = -1;  // the same descriptor as child_out when capturing
  CloseFd(child_err);
  err_pipe.write = -1;
  // On a failed fork the read ends are closed before throwing; the write ends already are.
  if (pid < 0) {
    CloseFd(out_pipe.read);
    CloseFd(err_pipe.read);
    throw std::runtime_error("fork failed");
  }
  if (options.started)
    options.started(pid);
  Collect(pid, out_pipe.read, err_pipe.read, deadline, options, result);
  // Collect only marks ended streams in its own copy, so the runner's descriptors are closed here.
  CloseFd(out_pipe.read);
  CloseFd(err_pipe.read);
  WaitForChild(pid, deadline, result);
  return result;
}
