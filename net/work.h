#pragma once

#include <cstdint>
#include <functional>

enum class TWorkMode { wmRead, wmWrite };

// Progress notifications of a connection. Spans nest with one count per
// direction: the outermost begin records the expected size, zeroes the
// running total and raises OnWorkBegin; progress inside an open span adds
// to the total and raises OnWork; the outermost end raises OnWorkEnd.
class TIdWork {
 public:
  std::function<void(TWorkMode, std::int64_t expected)> OnWorkBegin;
  std::function<void(TWorkMode, std::int64_t total)> OnWork;
  std::function<void(TWorkMode)> OnWorkEnd;

  void BeginWork(TWorkMode mode, std::int64_t expected);
  void DoWork(TWorkMode mode, std::int64_t count);
  void EndWork(TWorkMode mode);

 private:
  struct TSpan {
    int depth = 0;
    std::int64_t expected = 0;
    std::int64_t total = 0;
  };
  TSpan& Span(TWorkMode mode) {
    return spans_[mode == TWorkMode::wmRead ? 0 : 1];
  }
  TSpan spans_[2];
};

// Opens a span for as long as it lives, so the end is signalled also when
// the work ends by an exception.
class TWorkSpan {
 public:
  TWorkSpan(TIdWork& work, TWorkMode mode, std::int64_t expected)
      : work_(work), mode_(mode) {
    work_.BeginWork(mode_, expected);
  }
  ~TWorkSpan();
  TWorkSpan(const TWorkSpan&) = delete;
  TWorkSpan& operator=(const TWorkSpan&) = delete;

 private:
  TIdWork& work_;
  TWorkMode mode_;
};
