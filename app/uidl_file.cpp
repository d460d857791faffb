#include "app/uidl_file.h"

#include <algorithm>
#include <chrono>

#include "core/clock.h"

namespace {

// How often a waiting run asks for the lock again.
constexpr std::uint32_t kLockPollMs = 100;

}  // namespace

TUidlFile::TUidlFile(std::string path, std::string account_line)
    : path_(std::move(path)), account_line_(std::move(account_line)) {}

TUidlFile::TResult TUidlFile::TakeLock(std::uint32_t wait_ms) {
  lock_ = OpenLockFile(path_ + ".lock");
  const TClock::TimePoint start = ClockNow();
  for (;;) {
    const TLockResult result = TryLockFile(lock_);
    if (result == TLockResult::kLocked) {
      return TResult::kOk;
    }
    if (result == TLockResult::kFailed) {
      return TResult::kReadFailed;
    }
    std::uint32_t pause = kLockPollMs;
    if (wait_ms != 0) {
      const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
                              ClockNow() - start)
                              .count();
      if (waited >= wait_ms) {
        return TResult::kBusy;
      }
      pause = std::min<std::uint32_t>(
          pause, static_cast<std::uint32_t>(wait_ms - waited));
    }
    PauseMilliseconds(pause);
  }
}

TUidlFile::TResult TUidlFile::Open(std::uint32_t wait_ms) {
  if (const TResult locked = TakeLock(wait_ms); locked != TResult::kOk) {
    return locked;
  }
  std::string text;
  const TReadResult read = ReadWholeFile(path_, text);
  if (read == TReadResult::kFailed) {
    return TResult::kReadFailed;
  }
  switch (state_.Parse(text, account_line_)) {
    case TUidlState::TParse::kOtherAccount:
      return TResult::kOtherAccount;
    case TUidlState::TParse::kMalformed:
      return TResult::kReadFailed;
    case TUidlState::TParse::kOk:
      break;
  }
  if (text.empty() || state_.Torn()) {
    // Appending after a torn line would glue the next record to it.
    std::string kept = account_line_ + "\r\n";
    const std::size_t end = text.rfind('\n');
    if (end != std::string::npos) {
      kept = text.substr(0, end + 1);
    }
    if (!ReplaceDurably(path_, path_ + ".new", kept)) {
      return TResult::kWriteFailed;
    }
  }
  append_ = OpenForAppend(path_);
  return append_.IsOpen() ? TResult::kOk : TResult::kWriteFailed;
}

bool TUidlFile::Knows(const std::string& uid, std::int64_t size) const {
  return state_.Knows(uid, size);
}

bool TUidlFile::Record(const std::string& uid, std::int64_t size) {
  if (!AppendDurably(append_, UidlRecordLine(uid, size))) {
    return false;
  }
  state_.Add(uid, size);
  return true;
}

bool TUidlFile::Finish(const std::vector<TServerMessage>& on_server) {
  std::vector<TServerMessage> kept;
  for (const TServerMessage& message : on_server) {
    if (state_.Knows(message.uid, message.size)) {
      kept.push_back(message);
    }
  }
  // The ids on the server are unique, so as many records as kept ids means
  // no record is dropped and none is doubled.
  if (kept.size() == state_.Records()) {
    return true;
  }
  return Rewrite(kept);
}

bool TUidlFile::Rewrite(const std::vector<TServerMessage>& kept) {
  // The appending handle would keep the old file open under the new name's
  // feet on some systems.
  append_.Close();
  return ReplaceDurably(path_, path_ + ".new",
                        UidlFileText(account_line_, kept));
}
