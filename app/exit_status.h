#pragma once

// The process's exit codes: the caller's script reads which step failed.
// Several causes share one code; each has its own name for the reader.
enum class ExitCode : int {
  Normal = 0,
  ConnectFailed = 1,  // connecting or logging in
  TimedOut = 1,       // the watchdog expired
  Uncaught = 1,       // an exception no step catches, the report
  UidlRefused = 1,    // the UIDL file or the server's listings refused
  FetchFailed = 2,    // a message, header or size
  DeleteFailed = 3,
};
