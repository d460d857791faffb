#include "net/tls/ca_file.h"

#include <cstdio>

#include "net/exceptions.h"

// The C library's files, not the C++ streams: a static program that names
// std::ifstream carries the whole stream and locale machinery with it.
std::string ReadCAFile(const std::string& path) {
  std::FILE* file = path.find('\0') == std::string::npos
                        ? std::fopen(path.c_str(), "rb")
                        : nullptr;
  if (file == nullptr)
    throw EIdTLSError("cannot read " + path);
  std::string text;
  char block[4096];
  std::size_t got = 0;
  while ((got = std::fread(block, 1, sizeof block, file)) > 0)
    text.append(block, got);
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed)
    throw EIdTLSError("cannot read " + path);
  return text;
}
