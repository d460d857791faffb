// The run's work with a UIDL file: members of TFetchRun.
#include "app/process.h"
#include "app/run.h"
#include "app/server_list.h"
#include "core/texts.h"

void TFetchRun::OpenUidlFile() {
  const TIdPOP3& client = objects_.client;
  uidl_file_ = std::make_unique<TUidlFile>(
      settings_.UidlFile,
      UidlAccountLine(client.Host, client.Port, client.UserId));
  // The lock is waited for as long as the server would be; the watchdog's
  // countdown then starts afresh for the server.
  objects_.watchdog.Disarm();
  switch (uidl_file_->Open(settings_.Interval)) {
    case TUidlFile::TResult::kOk:
      break;
    case TUidlFile::TResult::kBusy:
      FailUidl(texts::kUidlFileBusy);
    case TUidlFile::TResult::kOtherAccount:
      FailUidl(texts::kUidlFileOtherAccount);
    case TUidlFile::TResult::kReadFailed:
      FailUidl(texts::kUidlFileReadFailed);
    case TUidlFile::TResult::kWriteFailed:
      FailUidl(texts::kUidlFileWriteFailed);
  }
  objects_.watchdog.Arm();
}

void TFetchRun::ListServer(std::int32_t count) {
  switch (ReadServerList(objects_.client, count, on_server_)) {
    case TServerListResult::kOk:
      return;
    case TServerListResult::kUidlRefused:
      FailUidl(texts::kUidlRefused);
    case TServerListResult::kMismatch:
      FailUidl(texts::kListMismatch);
  }
}

bool TFetchRun::IsNew(std::int32_t number) const {
  if (!uidl_file_ || number < 1 ||
      static_cast<std::size_t>(number) > on_server_.size()) {
    return true;
  }
  const TServerMessage& message = on_server_[number - 1];
  return !uidl_file_->Knows(message.uid, message.size);
}

TFetchPlan::TWanted TFetchRun::Wanted() const {
  if (!uidl_file_) {
    return {};
  }
  return [this](std::int32_t number) { return IsNew(number); };
}

std::int32_t TFetchRun::NewCount(std::int32_t count) const {
  if (!uidl_file_) {
    return count;
  }
  std::int32_t fresh = 0;
  for (std::int32_t n = 1; n <= count; ++n) {
    fresh += IsNew(n) ? 1 : 0;
  }
  return fresh;
}

void TFetchRun::RecordPrinted(std::int32_t number) {
  if (!uidl_file_ || number < 1 ||
      static_cast<std::size_t>(number) > on_server_.size()) {
    return;
  }
  // A record claims the text reached its reader: a failed flush raises
  // here, before anything is recorded.
  objects_.output.Flush();
  const TServerMessage& message = on_server_[number - 1];
  if (!uidl_file_->Record(message.uid, message.size)) {
    FailUidl(texts::kUidlFileWriteFailed);
  }
}

void TFetchRun::FinishUidlFile() {
  if (!uidl_file_->Finish(on_server_)) {
    FailUidl(texts::kUidlFileWriteFailed);
  }
}

void TFetchRun::FailUidl(const char* text) {
  WriteLine(objects_.errors, text);
  EndRun(ExitCode::UidlRefused);
}
