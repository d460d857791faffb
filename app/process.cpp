#include "app/process.h"

namespace {

TConsoleChannel* run_output = nullptr;

}  // namespace

void SetRunOutput(TConsoleChannel* output) { run_output = output; }

void EndRun(ExitCode code) {
  if (run_output != nullptr) {
    try {
      run_output->Flush();
    } catch (...) {
      // Nothing is left to tell it to; the exit code already says the run
      // did not end well, or the caller flushed and checked before.
    }
  }
  ExitProcessNow(static_cast<int>(code));
}
