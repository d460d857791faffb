#include "app/watchdog.h"

#include "app/process.h"
#include "core/texts.h"
#include "net/tcp_connection.h"

TWatchdog::TWatchdog(TTimer& timer, TIdTCPConnection& connection)
    : timer_(timer), connection_(connection) {}

void TWatchdog::Arm() {
  timer_.SetEnabled(true);
  connection_.ReadSilenceLimit =
      timer_.Interval() == 0 ? kSilenceLimitWhenOff : 0;
}

void TWatchdog::Disarm() {
  timer_.SetEnabled(false);
  const std::uint32_t interval = timer_.Interval();
  connection_.ReadSilenceLimit =
      interval == 0 ? kSilenceLimitWhenOff : interval;
}

TMyTimer::TMyTimer(TIdTCPConnection& connection, TConsoleChannel& errors)
    : connection_(connection), errors_(errors) {}

void TMyTimer::WatchdogTimeout(TObject* /*sender*/) {
  connection_.Binding().CloseSocket();
  try {
    WriteLine(errors_, texts::kTimedOut);
  } catch (...) {
    // Raising from here would unwind into the wait that ran this handler
    // and be taken for a failure of that step; the exit code tells enough.
  }
  EndRun(ExitCode::TimedOut);
}
