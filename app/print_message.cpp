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

void TFetchRun::PrintRawMessage(std::int32_t number) {
  TIdMessage& message = objects_.message;
  message.ClearMessage();
  objects_.watchdog.Arm();
  bool fetched = false;
  try {
    fetched = objects_.client.FetchRawMessage(number, message.Body());
  } catch (...) {
    // Any exception is a failed fetch, told below like a failure result.
  }
  if (!fetched) {
    Fail(number, texts::kReceiveFailed, 2);
  }
  objects_.watchdog.Disarm();
  WriteList(objects_.output, message.Body());
}

void TFetchRun::PrintHeader(std::int32_t number) {
  TIdMessage& message = objects_.message;
  message.ClearMessage();
  objects_.watchdog.Arm();
  bool fetched = false;
  try {
    fetched = objects_.client.FetchHeader(number, message);
  } catch (...) {
    // Any exception is a failed fetch, told below like a failure result.
  }
  if (!fetched) {
    Fail(number, texts::kHeaderFailed, 2);
  }
  objects_.watchdog.Disarm();
  WriteList(objects_.output, message.HeaderLines());
}

void TFetchRun::PrintMessageSize(std::int32_t number) {
  objects_.message.ClearMessage();
  objects_.watchdog.Arm();
  std::int32_t size = -1;
  try {
    size = objects_.client.FetchMessageSize(number);
  } catch (...) {
    // Any exception is a failed fetch, told below like a failure result.
  }
  if (size == -1) {
    Fail(number, texts::kSizeFailed, 2);
  }
  objects_.watchdog.Disarm();
  objects_.output.Write(std::to_string(size));
  objects_.output.EndStatement();
}
