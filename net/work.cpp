/*
 * Tolerates unbalanced calls: DoWork or EndWork with no open span does nothing, so depth never
 * drops below zero, and any handler may be unset. TWorkSpan's destructor swallows whatever an end
 * handler throws.
 */
#include "net/work.h"

void TIdWork::BeginWork(TWorkMode mode, std::int64_t expected) {
  TSpan& span = Span(mode);
  if (span.depth++ > 0)
    return;
  span.expected = expected;
  span.total = 0;
  if (OnWorkBegin)
    OnWorkBegin(mode, expected);
}

void TIdWork::DoWork(TWorkMode mode, std::int64_t count) {
  TSpan& span = Span(mode);
  if (span.depth == 0)
    return;
  span.total += count;
  if (OnWork)
    OnWork(mode, span.total);
}

void TIdWork::EndWork(TWorkMode mode) {
  TSpan& span = Span(mode);
  if (span.depth == 0)
    return;
  if (--span.depth == 0 && OnWorkEnd)
    OnWorkEnd(mode);
}

TWorkSpan::~TWorkSpan() {
  // A handler that throws here would end the process; handlers are ours.
  try {
    work_.EndWork(mode_);
  } catch (...) {
  }
}
