/*
 * Yields pipelined POP3 steps from a counter that runs up or down, with an optional deletion slot.
 * With deletions, each fetch closes the plan until Printed reopens it and queues that message's
 * DELE.
 */
#include "app/fetch_plan.h"

TFetchPlan TFetchPlan::Ascending(TPop3Verb verb, std::int32_t count) {
  TFetchPlan plan;
  plan.verb_ = verb;
  plan.next_ = 1;
  plan.last_ = count;
  plan.step_ = 1;
  return plan;
}

TFetchPlan TFetchPlan::WholeMessages(std::int32_t count, bool deletes) {
  TFetchPlan plan;
  plan.verb_ = TPop3Verb::Retr;
  plan.next_ = count;
  plan.last_ = 1;
  plan.step_ = -1;
  plan.deletes_ = deletes;
  return plan;
}

std::optional<TPop3Step> TFetchPlan::Next() {
  // A queued deletion goes before any further fetch.
  if (deletable_ > 0) {
    const std::int32_t number = deletable_;
    deletable_ = 0;
    return TPop3Step{TPop3Verb::Dele, number};
  }
  const bool past_end = step_ > 0 ? next_ > last_ : next_ < last_;
  if (past_end || !fetch_open_)
    return std::nullopt;
  // For example, WholeMessages(2, true) gives RETR 2 and then nothing. After Printed(2), it gives
  // DELE 2 and then RETR 1.
  fetch_open_ = !deletes_;
  const std::int32_t number = next_;
  next_ += step_;
  return TPop3Step{verb_, number};
}

void TFetchPlan::Printed(std::int32_t number) {
  if (!deletes_)
    return;
  deletable_ = number;
  fetch_open_ = true;
}
