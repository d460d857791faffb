#include "app/fetch_plan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Drains the plan until it has nothing more to give: the commands, then
// "|" where the plan waited for a print.
std::string Drain(TFetchPlan& plan) {
  std::string out;
  while (std::optional<TPop3Step> step = plan.Next()) {
    out += CommandText(*step) + ";";
  }
  return out + "|";
}

struct TPlanCase {
  const char* name;
  TFetchPlan plan;
  std::vector<std::int32_t> printed;  // told after each drain, in order
  std::string expected;
};

class FetchPlanTest : public ::testing::TestWithParam<TPlanCase> {};

TEST_P(FetchPlanTest, GivesTheLoopsCommandsInOrder) {
  TPlanCase c = GetParam();
  std::string out = Drain(c.plan);
  for (std::int32_t number : c.printed) {
    c.plan.Printed(number);
    out += Drain(c.plan);
  }
  EXPECT_EQ(out, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Plans, FetchPlanTest,
    ::testing::Values(
        TPlanCase{"NothingPlanned", TFetchPlan(), {1}, "||"},
        TPlanCase{"Headers", TFetchPlan::Ascending(TPop3Verb::Top, 3), {},
                  "TOP 1 0;TOP 2 0;TOP 3 0;|"},
        TPlanCase{"SizesOfEmptyMailbox",
                  TFetchPlan::Ascending(TPop3Verb::List, 0), {}, "|"},
        TPlanCase{"WholeMessagesLastFirst", TFetchPlan::WholeMessages(3, false),
                  {3, 2}, "RETR 3;RETR 2;RETR 1;|||"},
        // Each deletion only after its print, the next fetch only after it.
        TPlanCase{"WholeMessagesDeleted", TFetchPlan::WholeMessages(3, true),
                  {3, 2, 1},
                  "RETR 3;|DELE 3;RETR 2;|DELE 2;RETR 1;|DELE 1;|"},
        TPlanCase{"EmptyMailboxDeletesNothing",
                  TFetchPlan::WholeMessages(0, true), {}, "|"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
