#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "app/command_output.h"

extern char** environ;

namespace {

// The pipe's two ends, closed in any case.
struct TPipe {
  int ends[2] = {-1, -1};
  ~TPipe() {
    for (const int fd : ends) {
      if (fd >= 0)
        ::close(fd);
    }
  }
  void CloseWriteEnd() {
    ::close(ends[1]);
    ends[1] = -1;
  }
};

// The program ignores a broken pipe for itself; the command gets the
// default back, as a shell started by the user would have it.
bool Spawn(const std::string& command, int output_fd, pid_t& child) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  posix_spawn_file_actions_adddup2(&actions, output_fd, STDOUT_FILENO);
  char shell[] = "/bin/sh";
  char option[] = "-c";
  std::string text = command;
  char* argv[] = {shell, option, text.data(), nullptr};
  const int failed =
      posix_spawn(&child, shell, &actions, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return failed == 0;
}

void ReadAll(int fd, std::string& output) {
  char block[4096];
  for (;;) {
    const ssize_t got = ::read(fd, block, sizeof block);
    if (got > 0) {
      output.append(block, static_cast<std::size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      return;
    }
  }
}

bool EndedWithZero(pid_t child) {
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR)
      return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

bool RunForOutput(const std::string& command, std::string& output) {
  TPipe pipe;
  if (::pipe2(pipe.ends, O_CLOEXEC) != 0)
    return false;
  pid_t child = 0;
  if (!Spawn(command, pipe.ends[1], child))
    return false;
  // Only the command holds the writing end now, so its exit ends the read.
  pipe.CloseWriteEnd();
  ReadAll(pipe.ends[0], output);
  return EndedWithZero(child);
}
