#pragma once

#include <memory>
#include <string>

#include "core/spool.h"

// The system's folder for temporary files: TMPDIR (else /tmp) on POSIX
// systems, the folder GetTempPath names on Windows.
std::string TempFolder();

// A new file in `folder` that has no name another program could open and
// that the system removes when it is released or the process ends.
// ESpoolError when the folder is missing or refuses a new file.
std::unique_ptr<TSpoolFile> OpenTempFile(const std::string& folder);
