#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "app/ini_file.h"

namespace {

bool IsPlainFileOrOther(const std::string& name) {
  struct stat info {};
  return !name.empty() && ::stat(name.c_str(), &info) == 0 &&
         !S_ISDIR(info.st_mode);
}

// The name made absolute against the current directory.
std::string ExpandFileName(const std::string& name) {
  if (!name.empty() && name.front() == '/') {
    return name;
  }
  std::string directory(4096, '\0');
  while (::getcwd(directory.data(), directory.size()) == nullptr) {
    if (errno != ERANGE) {
      return name;
    }
    directory.resize(directory.size() * 2);
  }
  directory.resize(directory.find('\0'));
  return directory == "/" ? "/" + name : directory + "/" + name;
}

// The file's bytes, as far as they can be read; "" when it cannot be
// opened. System calls rather than C++ streams, whose machinery a program
// that links its runtime in would carry and start up at every run.
std::string ReadWhatCanBeRead(const std::string& path) {
  std::string text;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return text;
  char block[4096];
  for (;;) {
    const ssize_t got = ::read(fd, block, sizeof block);
    if (got > 0) {
      text.append(block, static_cast<std::size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      break;
    }
  }
  ::close(fd);
  return text;
}

}  // namespace

std::unique_ptr<TIniReader> TIniFileSource::Open(const std::string& name) {
  if (!IsPlainFileOrOther(name)) {
    return nullptr;
  }
  // An existing file that cannot be read gives every key its default, as
  // the system's reader does.
  return std::make_unique<TIniFile>(ReadWhatCanBeRead(ExpandFileName(name)));
}
