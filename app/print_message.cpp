#include <string>
#include <string_view>

#include "app/run.h"
#include "core/texts.h"

namespace {

void WriteList(TConsoleChannel& out, const TStrings& lines) {
  // Piece by piece into the channel's buffer: no second copy of the text.
  lines.WriteText([&out](std::string_view piece) { out.Write(piece); });
  out.Write(std::string_view("\r\n", 2));
  out.EndStatement();
}

}  // namespace

template <class Result, class Fetch>
Result TFetchRun::FetchOrFail(std::int32_t number, const char* failure,
                              Result failed, Fetch fetch) {
  objects_.message.ClearMessage();
  objects_.watchdog.Arm();
  Result result = failed;
  try {
    result = fetch();
  } catch (...) {
    // Any exception is a failed fetch, told below like a failure result.
  }
  if (result == failed) {
    Fail(number, failure, ExitCode::FetchFailed);
  }
  objects_.watchdog.Disarm();
  return result;
}

void TFetchRun::PrintRawMessage(std::int32_t number) {
  // Nothing of a message reaches standard output before all of it arrived;
  // a spool that cannot be written fails the fetch like the server would.
  spool_.Clear();
  FetchOrFail(number, texts::kReceiveFailed, false, [&] {
    return objects_.client.FetchRawMessage(number, spool_);
  });
  TConsoleChannel& out = objects_.output;
  try {
    spool_.CopyTo([&out](std::string_view piece) { out.Write(piece); },
                  [&out](std::intptr_t file, std::uint64_t size) {
                    return out.SendFile(file, size);
                  });
  } catch (const ESpoolError&) {
    Fail(number, texts::kReceiveFailed, ExitCode::FetchFailed);
  }
  spool_.Clear();
  out.Write(std::string_view("\r\n", 2));
  out.EndStatement();
}

void TFetchRun::PrintHeader(std::int32_t number) {
  TIdMessage& message = objects_.message;
  FetchOrFail(number, texts::kHeaderFailed, false,
              [&] { return objects_.client.FetchHeader(number, message); });
  WriteList(objects_.output, message.HeaderLines());
}

void TFetchRun::PrintMessageSize(std::int32_t number) {
  const std::int32_t size =
      FetchOrFail(number, texts::kSizeFailed, std::int32_t{-1},
                  [&] { return objects_.client.FetchMessageSize(number); });
  objects_.output.Write(std::to_string(size));
  objects_.output.EndStatement();
}
