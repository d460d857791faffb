#pragma once

#include <string>

#include "app/console.h"
#include "app/exit_status.h"

// The standard channels the process was started without.
struct TMissingStandardChannels {
  bool output = false;
  bool error = false;
};

// Runs first, before anything else is opened: a standard channel the process
// was started without is given a null device, so nothing opened later (the
// socket above all) can take its place and receive what is meant for it.
TMissingStandardChannels ClaimStandardChannels();

// The channel that every end of the run delivers before the process ends.
void SetRunOutput(TConsoleChannel* output);

// The one way the program ends: delivers what standard output still holds
// (a failure to deliver is ignored; the code stands) and ends the process
// with `code` at once, without unwinding.
[[noreturn]] void EndRun(ExitCode code);

// Ends the process with `code` at once: no unwinding, no destructors, no
// buffers of the program delivered.
[[noreturn]] void ExitProcessNow(int code);

// A closed pipe must show up as a failed write, not end the process.
void IgnoreBrokenPipe();

// The executable's file name without its directory.
std::string ModuleFileName(const char* argv0);
