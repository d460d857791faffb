#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/durable_file.h"
#include "app/uidl_state.h"

// The UIDL file of one run: which messages of the account were printed
// already. One run at a time holds it, through the lock on "<file>.lock"
// (a file of its own, so the replacing rename never moves the lock away).
// Every record is on the disk before the run takes its next step; at the
// end the file is replaced by one without the ids the server no longer
// lists. A kill at any moment leaves a file the next run reads: the old
// one, the new one, or the old one with a torn last line, which is dropped.
class TUidlFile {
 public:
  enum class TResult { kOk, kBusy, kReadFailed, kOtherAccount, kWriteFailed };

  TUidlFile(std::string path, std::string account_line);
  TUidlFile(const TUidlFile&) = delete;
  TUidlFile& operator=(const TUidlFile&) = delete;

  // Takes the lock, waiting up to `wait_ms` milliseconds (0: without limit),
  // reads the file and checks its account. A missing or empty file is
  // written with the account line; a torn last line is cut off by writing
  // the file anew.
  TResult Open(std::uint32_t wait_ms);

  bool Knows(const std::string& uid, std::int64_t size) const;
  // Appends the record and returns once it is on the disk; false when the
  // system refused.
  bool Record(const std::string& uid, std::int64_t size);
  // Replaces the file by one holding the records of `on_server` it knows;
  // writes nothing when the file holds exactly those already.
  bool Finish(const std::vector<TServerMessage>& on_server);

 private:
  TResult TakeLock(std::uint32_t wait_ms);
  bool Rewrite(const std::vector<TServerMessage>& kept);

  std::string path_;
  std::string account_line_;
  TUidlState state_;
  TSystemFile lock_;
  TSystemFile append_;
};
