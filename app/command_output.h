#pragma once

#include <string>

// Runs `command` through the system's shell ("/bin/sh -c", "cmd.exe /c")
// with the run's environment, standard input and standard error, and
// collects everything it writes on standard output into `output`. False
// when it could not be started or ended other than with exit code 0.
bool RunForOutput(const std::string& command, std::string& output);
