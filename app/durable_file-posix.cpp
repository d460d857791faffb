/*
 * Implements the durable file functions on POSIX with descriptors held in TSystemFile. Appends are
 * made durable with fdatasync. Replacement writes and fsyncs a temporary file, renames it over the
 * target, then fsyncs the directory. Locks use flock, which belongs to the open descriptor and so
 * ends when it is closed.
 */
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "app/durable_file.h"

namespace {

int Fd(const TSystemFile& file) { return static_cast<int>(file.Id()); }

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) {
      continue;
    }
    // A write that returns 0 on a non-empty remainder counts as failure, so the loop cannot spin.
    if (n <= 0) {
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// A rename is only durable once the directory that holds the name is.
bool SyncDirectoryOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  // For example, "uidl" gives ".", "/uidl" gives "/" and "data/uidl" gives "data".
  const std::string dir = slash == std::string::npos ? "."
                          : slash == 0               ? "/"
                                                     : path.substr(0, slash);
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    return false;
  }
  const bool synced = fsync(fd) == 0;
  close(fd);
  return synced;
}

}  // namespace

void TSystemFile::Close() {
  if (IsOpen()) {
    close(static_cast<int>(id_));
    // Resetting the id makes a second Close, or the destructor after Close, do nothing.
    id_ = kNone;
  }
}

TReadResult ReadWholeFile(const std::string& path, std::string& bytes) {
  bytes.clear();
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return errno == ENOENT ? TReadResult::kMissing : TReadResult::kFailed;
  }
  char buffer[16384];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      close(fd);
      // 0 is the end of the file. On a read error, the bytes already appended stay in `bytes`.
      return n == 0 ? TReadResult::kRead : TReadResult::kFailed;
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
}

TSystemFile OpenForAppend(const std::string& path) {
  // Without O_CREAT, a missing file makes open return -1, which is the not-open id.
  return TSystemFile(open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC));
}

bool AppendDurably(const TSystemFile& file, std::string_view bytes) {
  return file.IsOpen() && WriteAll(Fd(file), bytes) &&
         fdatasync(Fd(file)) == 0;
}

bool ReplaceDurably(const std::string& path, const std::string& temporary,
                    std::string_view bytes) {
  // O_TRUNC discards a temporary left by an earlier run, and 0600 limits a newly created one to
  // its owner.
  const int fd = open(temporary.c_str(),
                      O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    return false;
  }
  const bool written = WriteAll(fd, bytes) && fsync(fd) == 0;
  // Close is checked because it can report a delayed write error.
  const bool closed = close(fd) == 0;
  if (!written || !closed ||
      rename(temporary.c_str(), path.c_str()) != 0) {
    // The temporary still exists when the rename failed, so it is removed here.
    unlink(temporary.c_str());
    return false;
  }
  // The new contents are already in place here, but the call still fails if the directory entry
  // cannot be synced.
  return SyncDirectoryOf(path);
}

TSystemFile OpenLockFile(const std::string& path) {
  // O_CREAT with 0600 creates a missing lock file for its owner only.
  return TSystemFile(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
}

TLockResult TryLockFile(const TSystemFile& file) {
  if (!file.IsOpen()) {
    return TLockResult::kFailed;
  }
  while (flock(Fd(file), LOCK_EX | LOCK_NB) != 0) {
    if (errno != EINTR) {
      // EWOULDBLOCK means another open file holds the lock; any other error is a plain failure.
      return errno == EWOULDBLOCK ? TLockResult::kBusy : TLockResult::kFailed;
    }
  }
  return TLockResult::kLocked;
}

void PauseMilliseconds(std::uint32_t milliseconds) {
  // For example, 1500 ms becomes 1 second and 500,000,000 nanoseconds.
  timespec left{static_cast<time_t>(milliseconds / 1000),
                static_cast<long>(milliseconds % 1000) * 1000000L};
  // nanosleep writes the remaining time into `left`, so an interrupted sleep resumes for the rest
  // rather than restarting.
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}
