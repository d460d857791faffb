#pragma once

#include <string>

// The bytes of the CAFile at `path`, unchanged. Raises EIdTLSError when it
// cannot be read (missing, a folder, a name with a NUL in it).
std::string ReadCAFile(const std::string& path);
