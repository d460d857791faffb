#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "app/console.h"
#include "app/ini_file.h"
#include "app/options.h"
#include "app/process.h"
#include "app/report.h"
#include "app/run.h"
#include "app/token_source.h"
#include "app/usage.h"
#include "app/watchdog.h"
#include "core/timer.h"
#include "message/message.h"
#include "net/antifreeze.h"
#include "pop3/pop3.h"

namespace {

TConsoleChannel* report_output = nullptr;
std::string module_name;

// Reports whatever is being raised on standard output and ends the run
// with code 1; also stands in for the abort of an exception that could not
// be raised further (one leaving a destructor, for example).
[[noreturn]] void EndByReport() {
  if (report_output != nullptr) {
    ReportUncaught(*report_output, module_name, std::current_exception());
  }
  EndRun(ExitCode::Uncaught);
}

// The objects live until the process ends and are never released.
void Run(const std::vector<std::string>& args, TConsoleChannel& output,
         TConsoleChannel& errors) {
  if (const TInfoRequest request = FindInfoRequest(args);
      request != TInfoRequest::kNone) {
    output.Write(request == TInfoRequest::kHelp ? UsageText() : VersionText());
    output.EndStatement();
    output.Flush();
    return;
  }
  TRunSettings settings;
  auto* client = new TIdPOP3(nullptr);
  auto* message = new TIdMessage(nullptr);
  auto* anti_freeze = new TIdAntiFreeze();
  anti_freeze->ApplicationHasPriority = true;
  anti_freeze->OnlyWhenIdle = true;
  anti_freeze->IdleTimeOut = TIdAntiFreeze::DefaultIdleTimeOut;
  anti_freeze->Active = true;
  auto* my_timer = new TMyTimer(*client, errors);
  auto* timer = new TTimer();
  timer->SetInterval(kDefaultTimeout);
  timer->SetOnTimer(
      [my_timer](TObject* sender) { my_timer->WatchdogTimeout(sender); });
  timer->SetEnabled(false);

  TIniFileSource ini_files;
  ReadIniFiles(args, ini_files, settings);
  ApplySwitches(args, settings);
  client->Host = settings.Host;
  if (settings.Verbose) {
    client->OnTrace = [&errors](const std::string& line) {
      // A trace that cannot be written must not fail the step it watches.
      try {
        WriteLine(errors, line);
      } catch (...) {
      }
    };
  }
  client->UserId = settings.UserId;
  timer->SetInterval(settings.Interval);

  auto* watchdog = new TWatchdog(*timer, *client);
  const TTokenSource tokens = HttpsTokenSource(*client);
  TFetchRun run(settings,
                {*client, *message, *watchdog, output, errors, tokens});
  run.Execute();
  // The normal end checks that everything printed reached its reader.
  output.Flush();
}

}  // namespace

int main(int argc, char** argv) {
  const TMissingStandardChannels missing = ClaimStandardChannels();
  IgnoreBrokenPipe();
  std::set_terminate(EndByReport);
  try {
    module_name = ModuleFileName(argc > 0 ? argv[0] : nullptr);
    TConsoleChannel* output = OpenStandardOutput().release();
    SetRunOutput(output);
    report_output = output;
    TConsoleChannel* errors = OpenErrorChannel().release();
    // Nothing the run prints could reach its reader, so it ends before it
    // connects; a missing standard error only loses its lines.
    if (missing.output) {
      RaiseMissingOutput();
    }
    Run(std::vector<std::string>(argv + 1, argv + argc), *output, *errors);
  } catch (...) {
    EndByReport();
  }
  EndRun(ExitCode::Normal);
}
