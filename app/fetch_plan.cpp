#include "app/fetch_plan.h"

#include <utility>

TFetchPlan TFetchPlan::Ascending(TPop3Verb verb, std::int32_t count,
                                 TWanted wanted) {
  TFetchPlan plan;
  plan.wanted_ = std::move(wanted);
  plan.verb_ = verb;
  plan.next_ = 1;
  plan.last_ = count;
  plan.step_ = 1;
  return plan;
}

TFetchPlan TFetchPlan::WholeMessages(std::int32_t count, bool deletes,
                                     TWanted wanted) {
  TFetchPlan plan;
  plan.wanted_ = std::move(wanted);
  plan.verb_ = TPop3Verb::Retr;
  plan.next_ = count;
  plan.last_ = 1;
  plan.step_ = -1;
  plan.deletes_ = deletes;
  return plan;
}

std::optional<TPop3Step> TFetchPlan::Next() {
  if (deletable_ > 0) {
    const std::int32_t number = deletable_;
    deletable_ = 0;
    return TPop3Step{TPop3Verb::Dele, number};
  }
  if (!fetch_open_)
    return std::nullopt;
  while (step_ > 0 ? next_ <= last_ : next_ >= last_) {
    const std::int32_t number = next_;
    next_ += step_;
    if (!wanted_ || wanted_(number)) {
      fetch_open_ = !deletes_;
      fetched_ = number;
      return TPop3Step{verb_, number};
    }
    if (deletes_)
      return TPop3Step{TPop3Verb::Dele, number};
  }
  return std::nullopt;
}

void TFetchPlan::Printed(std::int32_t number) {
  // A message passed over had its deletion planned already.
  if (!deletes_ || number != fetched_)
    return;
  deletable_ = number;
  fetch_open_ = true;
}
