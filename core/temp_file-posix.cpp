/*
 * Provides POSIX spool files. OpenTempFile opens an unnamed file in the folder, or a uniquely
 * named one unlinked at once where O_TMPFILE is refused. TPosixTempFile owns and closes the
 * descriptor, retries calls cut short by signals, turns other failures into ESpoolError with the
 * system's message, and exposes the descriptor for system-side copies.
 */
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>

#include "core/temp_file.h"

namespace {

[[noreturn]] void RaiseSpoolError(const char* what, int error_number) {
  throw ESpoolError(std::string(what) + ": " + std::strerror(error_number));
}

class TPosixTempFile : public TSpoolFile {
 public:
  explicit TPosixTempFile(int fd) : fd_(fd) {}
  ~TPosixTempFile() override { ::close(fd_); }
  TPosixTempFile(const TPosixTempFile&) = delete;
  TPosixTempFile& operator=(const TPosixTempFile&) = delete;

  void Write(const char* data, std::size_t size) override {
    // write may take fewer bytes than asked, so the loop advances past what went until everything
    // is written.
    while (size > 0) {
      const ssize_t n = ::write(fd_, data, size);
      if (n < 0) {
        if (errno == EINTR)
          continue;
        RaiseSpoolError("spool write", errno);
      }
      data += n;
      size -= static_cast<std::size_t>(n);
    }
  }

  void Seek(std::uint64_t offset) override {
    if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0)
      RaiseSpoolError("spool seek", errno);
  }

  std::size_t Read(char* into, std::size_t size) override {
    for (;;) {
      const ssize_t n = ::read(fd_, into, size);
      // A result of 0 means end of file and is passed on as 0.
      if (n >= 0)
        return static_cast<std::size_t>(n);
      if (errno != EINTR)
        RaiseSpoolError("spool read", errno);
    }
  }

  std::intptr_t SystemHandle() const override { return fd_; }

 private:
  int fd_;
};

// A named file removed at once: for file systems without unnamed files.
int OpenNamedAndUnlink(const std::string& folder) {
  std::string name = folder + "/veldin-XXXXXX";
  // mkostemp fills in the XXXXXX in place, so the unlink removes the name actually created.
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd >= 0)
    ::unlink(name.c_str());
  return fd;
}

}  // namespace

std::string TempFolder() {
  const char* folder = ::getenv("TMPDIR");
  return folder != nullptr && folder[0] != '\0' ? folder : "/tmp";
}

std::unique_ptr<TSpoolFile> OpenTempFile(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  // Only these errno values lead to the named-file fallback; any other failure is raised below.
  if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL))
    fd = OpenNamedAndUnlink(folder);
  if (fd < 0)
    RaiseSpoolError("spool file", errno);
  return std::make_unique<TPosixTempFile>(fd);
}
