/*
 * Tests the POP3 command pipeline. CommandText gives a step's wire text, and TCommandWindow pulls
 * steps from a source into batches bounded by kMaxCommands and kMaxBytes. It keeps them in flight
 * until Take matches replies in the order sent. Fill sends only as many new commands as Take has
 * freed, and DropNewest and Clear take commands out of the window.
 */
#include "pop3/command_window.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

TEST(CommandTextTest, EachVerbAsSent) {
  EXPECT_EQ(CommandText({TPop3Verb::Retr, 7}), "RETR 7");
  // TOP is sent with a line count of 0.
  EXPECT_EQ(CommandText({TPop3Verb::Top, 12}), "TOP 12 0");
  EXPECT_EQ(CommandText({TPop3Verb::List, 3}), "LIST 3");
  EXPECT_EQ(CommandText({TPop3Verb::Dele, 2147483647}), "DELE 2147483647");
}

// A source that hands out `count` copies of `step`.
TStepSource Repeat(TPop3Step step, int count) {
  // mutable lets the lambda count down its own copy of count; an exhausted source answers nullopt.
  return [step, count]() mutable -> std::optional<TPop3Step> {
    if (count == 0)
      return std::nullopt;
    --count;
    return step;
  };
}

std::size_t LinesIn(const std::string& text) {
  std::size_t lines = 0;
  for (char c : text) lines += c == '\n';
  return lines;
}

// Short commands are bounded by their number, long ones by their bytes.
struct TBudgetCase {
  const char* name;
  TPop3Step step;
  std::size_t expected;
};

class WindowBudgetTest : public ::testing::TestWithParam<TBudgetCase> {};

// A full window makes the second Fill send nothing; one Take frees one slot, and the next Fill
// sends exactly one command.
TEST_P(WindowBudgetTest, FillStopsAtTheBudgetAndRefillsOneForOne) {
  const TBudgetCase& c = GetParam();
  TCommandWindow window;
  window.SetSource(Repeat(c.step, 5000));
  const std::string first = window.Fill();
  EXPECT_EQ(LinesIn(first), c.expected);
  EXPECT_LE(first.size(), TCommandWindow::kMaxBytes);
  EXPECT_EQ(window.InFlight(), c.expected);
  EXPECT_EQ(window.Fill(), "");
  EXPECT_TRUE(window.Take(CommandText(c.step)));
  EXPECT_EQ(window.Fill(), CommandText(c.step) + "\r\n");
  EXPECT_EQ(window.InFlight(), c.expected);
}

// sizeof counts the terminating NUL, so this is 17: five bytes of verb and blank, ten digits, and
// CRLF.
const std::size_t kLongLine = sizeof("DELE 2147483647\r\n") - 1;

// Short commands fill kMaxCommands; long ones stop at the byte budget, kMaxBytes / 17 of them, if
// that is fewer.
INSTANTIATE_TEST_SUITE_P(
    Budgets, WindowBudgetTest,
    ::testing::Values(
        TBudgetCase{"ShortCommands", {TPop3Verb::Retr, 1},
                    TCommandWindow::kMaxCommands},
        TBudgetCase{"LongCommands", {TPop3Verb::Dele, 2147483647},
                    std::min(TCommandWindow::kMaxCommands,
                             TCommandWindow::kMaxBytes / kLongLine)}),
    [](const auto& info) { return info.param.name; });

TEST(CommandWindowTest, RepliesAreTakenInTheOrderSent) {
  TCommandWindow window;
  EXPECT_FALSE(window.Take("RETR 1"));  // nothing in flight
  std::vector<TPop3Step> steps = {{TPop3Verb::Retr, 2}, {TPop3Verb::Retr, 1}};
  window.SetSource([&steps]() -> std::optional<TPop3Step> {
    if (steps.empty())
      return std::nullopt;
    TPop3Step step = steps.front();
    steps.erase(steps.begin());
    return step;
  });
  EXPECT_EQ(window.Fill(), "RETR 2\r\nRETR 1\r\n");
  // Take accepts only the oldest command in flight; "RETR 1", though sent, and the never-sent
  // "RETR 20" both throw.
  EXPECT_THROW(window.Take("RETR 1"), std::logic_error);
  EXPECT_THROW(window.Take("RETR 20"), std::logic_error);
  EXPECT_TRUE(window.Take("RETR 2"));
  EXPECT_TRUE(window.Take("RETR 1"));
  EXPECT_FALSE(window.Take("RETR 1"));
}

TEST(CommandWindowTest, ASourceWithNothingYetIsAskedAgainLater) {
  TCommandWindow window;
  std::optional<TPop3Step> next;
  // A source that has no step now returns nullopt without being dropped.
  window.SetSource([&next] {
    std::optional<TPop3Step> step = next;
    next.reset();
    return step;
  });
  EXPECT_EQ(window.Fill(), "");
  next = TPop3Step{TPop3Verb::Dele, 4};
  EXPECT_EQ(window.Fill(), "DELE 4\r\n");
}

TEST(CommandWindowTest, CommandsThatNeverWentOutLeaveTheWindow) {
  TCommandWindow window;
  window.SetSource(Repeat({TPop3Verb::List, 1}, 3));
  window.Fill();
  // DropNewest removes from the end, leaving the first of the three LIST 1 commands.
  window.DropNewest(2);
  EXPECT_EQ(window.InFlight(), 1u);
  EXPECT_TRUE(window.Take("LIST 1"));
  EXPECT_FALSE(window.Take("LIST 1"));
}

TEST(CommandWindowTest, ClearForgetsTheSource) {
  TCommandWindow window;
  window.SetSource(Repeat({TPop3Verb::Top, 1}, 3));
  window.Fill();
  window.Clear();
  EXPECT_EQ(window.InFlight(), 0u);
  EXPECT_EQ(window.Fill(), "");
}

}  // namespace
