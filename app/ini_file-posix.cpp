#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>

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

}  // namespace

std::unique_ptr<TIniReader> TIniFileSource::Open(const std::string& name) {
  if (!IsPlainFileOrOther(name)) {
    return nullptr;
  }
  // An existing file that cannot be read gives every key its default, as
  // the system's reader does.
  std::ifstream file(ExpandFileName(name), std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return std::make_unique<TIniFile>(text.str());
}
