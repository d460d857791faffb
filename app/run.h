#pragma once

#include <cstdint>

#include "app/console.h"
#include "app/exit_status.h"
#include "app/fetch_plan.h"
#include "app/settings.h"
#include "app/token_source.h"
#include "app/watchdog.h"
#include "core/spool.h"
#include "message/message.h"
#include "pop3/pop3.h"

// The long-lived objects one run works with.
struct TRunObjects {
  TIdPOP3& client;
  TIdMessage& message;
  TWatchdog& watchdog;
  TConsoleChannel& output;
  TConsoleChannel& errors;
  // Where an access token comes from when the login needs one and no
  // password source gives it.
  const TTokenSource& tokens;
};

// One POP3 session from the arming of the watchdog to "Quit". A failing
// step writes its line on the error channel and ends the run with its code;
// anything else raised goes to the caller.
class TFetchRun {
 public:
  TFetchRun(const TRunSettings& settings, TRunObjects objects);

  void Execute();

  void PrintRawMessage(std::int32_t number);
  void PrintHeader(std::int32_t number);
  void PrintMessageSize(std::int32_t number);

 private:
  void Connect();
  // Puts the login mechanism and its secret on the client; false when the
  // mechanism is unknown or the secret cannot be had.
  bool PrepareLogin();
  void PrintCount(std::int32_t count);
  void PrintHeaders(std::int32_t count);
  void PrintSizes(std::int32_t count);
  void PrintMessages(std::int32_t count);
  void PrintBoundary();
  // Ends the session. After an accepted deletion the answer to "Quit" is
  // awaited: anything but "+OK" may mean the deletions never happened, and
  // ends the run with code 3 and the last deletion's failure line.
  void Quit();
  // Deletes `number` once everything printed so far has surely reached
  // standard output; a refusal ends the run with code 3 and `failure`.
  void DeleteAfterPrint(std::int32_t number, const char* failure);
  [[noreturn]] void Fail(std::int32_t number, const char* text, ExitCode code);
  // Clears the record and runs `fetch` under the watchdog. Any exception,
  // or a result equal to `failed`, ends the run with code 2 and `failure`;
  // otherwise the watchdog is disarmed and the result returned.
  template <class Result, class Fetch>
  Result FetchOrFail(std::int32_t number, const char* failure, Result failed,
                     Fetch fetch);

  const TRunSettings& settings_;
  TRunObjects objects_;
  // A whole message is gathered here and printed once it is complete; a
  // large one waits in a temporary file.
  TSpool spool_;
  // The last message whose deletion the server accepted (0: none yet), and
  // the line that tells its deletion failed.
  std::int32_t last_deleted_ = 0;
  const char* deletion_failure_ = nullptr;
  // What the loop now running will send, for a session that sends ahead.
  TFetchPlan plan_;
};
