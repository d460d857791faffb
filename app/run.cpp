#include "app/run.h"

#include <string>
#include <string_view>

#include "app/connection_settings.h"
#include "app/login_secret.h"
#include "app/process.h"
#include "core/temp_file.h"
#include "core/texts.h"

namespace {

// A byte that would end the command line early and let the rest of the
// value reach the server as a command of its own.
bool HoldsLineBreak(std::string_view value) {
  return value.find_first_of(std::string_view("\r\n\0", 3)) !=
         std::string_view::npos;
}

}  // namespace

TFetchRun::TFetchRun(const TRunSettings& settings, TRunObjects objects)
    : settings_(settings),
      objects_(objects),
      spool_([] { return OpenTempFile(TempFolder()); }) {}

void TFetchRun::Execute() {
  objects_.watchdog.Arm();
  Connect();
  if (objects_.client.SendsAhead()) {
    objects_.client.PlanAhead([this] { return plan_.Next(); });
  }
  const std::int32_t count = objects_.client.GetMessageCount();
  if (settings_.GetNumOnly) {
    PrintCount(count);
  } else if (settings_.GetHeaderOnly) {
    PrintHeaders(count);
  } else if (settings_.GetMailSize) {
    PrintSizes(count);
  } else {
    PrintMessages(count);
  }
  Quit();
}

void TFetchRun::Quit() {
  if (last_deleted_ == 0) {
    objects_.client.CloseConnection();
    return;
  }
  // The watchdog is disarmed here, as for the reply to "DELE"; the
  // connection's bound on silence limits the wait.
  try {
    objects_.client.CloseConnectionConfirmed();
  } catch (...) {
    Fail(last_deleted_, deletion_failure_, ExitCode::DeleteFailed);
  }
}

void TFetchRun::Connect() {
  TIdPOP3& client = objects_.client;
  // No server named is no server: some resolvers take the empty name for
  // the local machine, which would get the login from a server the user
  // never chose.
  // The secret is obtained last, so no command runs and no token is asked
  // for when a setting already stops the run.
  if (client.Host.empty() || HoldsLineBreak(client.UserId) ||
      !ApplyConnectionSettings(settings_, client) || !PrepareLogin() ||
      HoldsLineBreak(client.Password)) {
    WriteLine(objects_.errors, texts::kConnectFailed);
    EndRun(ExitCode::ConnectFailed);
  }
  try {
    client.OpenConnection();
  } catch (...) {
    WriteLine(objects_.errors, texts::kConnectFailed);
    EndRun(ExitCode::ConnectFailed);
  }
}

bool TFetchRun::PrepareLogin() {
  const std::optional<TIdLoginMechanism> mechanism =
      ParseLoginMechanism(settings_.Auth);
  if (!mechanism)
    return false;
  try {
    objects_.client.Password =
        ObtainLoginSecret(settings_, *mechanism, objects_.tokens);
  } catch (...) {
    return false;
  }
  objects_.client.Login = *mechanism;
  return true;
}

void TFetchRun::PrintCount(std::int32_t count) {
  WriteLine(objects_.output, std::to_string(count));
}

void TFetchRun::PrintHeaders(std::int32_t count) {
  if (settings_.NumOfRcv > 0) {
    PrintHeader(settings_.NumOfRcv);
    return;
  }
  objects_.watchdog.Disarm();
  plan_ = TFetchPlan::Ascending(TPop3Verb::Top, count);
  for (std::int32_t n = 1; n <= count; ++n) {
    PrintBoundary();
    PrintHeader(n);
  }
}

void TFetchRun::PrintSizes(std::int32_t count) {
  TConsoleChannel& out = objects_.output;
  if (settings_.NumOfRcv > 0) {
    PrintMessageSize(settings_.NumOfRcv);
    WriteLine(out, "");
    return;
  }
  objects_.watchdog.Disarm();
  plan_ = TFetchPlan::Ascending(TPop3Verb::List, count);
  for (std::int32_t n = 1; n <= count; ++n) {
    // Three statements, so a console shows the start of the line while the
    // size is being fetched.
    out.Write("Mail No. ");
    out.Write(std::to_string(n));
    out.Write(" : ");
    out.EndStatement();
    PrintMessageSize(n);
    WriteLine(out, " bytes");
  }
}

void TFetchRun::PrintMessages(std::int32_t count) {
  if (settings_.NumOfRcv > 0) {
    PrintRawMessage(settings_.NumOfRcv);
    if (settings_.DelServerFile) {
      DeleteAfterPrint(settings_.NumOfRcv, texts::kDeleteFailed);
    }
    return;
  }
  plan_ = TFetchPlan::WholeMessages(count, settings_.DelServerFile);
  for (std::int32_t n = count; n >= 1; --n) {
    PrintBoundary();
    PrintRawMessage(n);
    if (settings_.DelServerFile) {
      DeleteAfterPrint(n, texts::kDeleteFailedInLoop);
    }
  }
}

void TFetchRun::PrintBoundary() {
  if (!settings_.Boundary.empty()) {
    WriteLine(objects_.output, settings_.Boundary);
  }
}

void TFetchRun::DeleteAfterPrint(std::int32_t number, const char* failure) {
  // A message whose text did not reach its reader must stay on the server;
  // a failed flush raises here, before the deletion is asked for.
  objects_.output.Flush();
  plan_.Printed(number);
  try {
    objects_.client.DeleteMessage(number);
  } catch (...) {
    Fail(number, failure, ExitCode::DeleteFailed);
  }
  last_deleted_ = number;
  deletion_failure_ = failure;
}

void TFetchRun::Fail(std::int32_t number, const char* text, ExitCode code) {
  WriteLine(objects_.errors, std::to_string(number) + text);
  EndRun(code);
}
