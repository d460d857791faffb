/*
 * Tests ParsePriority on header values. Blanks are trimmed, and "urgent" anywhere, in any case,
 * gives mpHigh; it is checked before "non-priority", which gives mpLow. Otherwise a number n gives
 * the byte n minus one, wrapped into 0..255: 300 gives 299, which is 43 modulo 256, and "$10"
 * reads as 16, giving 15. Empty text, words and numbers too large for 32 bits give mpNormal.
 */
#include "message/priority.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct PriorityCase {
  const char* label;
  std::string value;
  int expected;
};

class ParsePriorityTest : public ::testing::TestWithParam<PriorityCase> {};

TEST_P(ParsePriorityTest, Reads) {
  EXPECT_EQ(static_cast<int>(ParsePriority(GetParam().value)),
            GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParsePriorityTest,
    ::testing::Values(
        PriorityCase{"Absent", "", mpNormal},
        PriorityCase{"One", "1", mpHighest},
        PriorityCase{"OneWithComment", "1 (Highest)", mpHighest},
        PriorityCase{"Three", "3", mpNormal},
        PriorityCase{"Five", "5", mpLowest},
        PriorityCase{"Blanks", "  2\t ", mpHigh},
        PriorityCase{"Urgent", "URGENT", mpHigh},
        PriorityCase{"UrgentInside", "5 not-so-urgent", mpHigh},
        PriorityCase{"NonPriority", "Non-Priority", mpLow},
        PriorityCase{"UrgentBeforeNonPriority", "non-priority urgent", mpHigh},
        PriorityCase{"NotANumber", "high", mpNormal},
        // Out of range values are kept in the byte as they are.
        PriorityCase{"Zero", "0", 255}, PriorityCase{"Large", "300", 43},
        PriorityCase{"Negative", "-1", 254},
        PriorityCase{"Hexadecimal", "$10", 15},
        PriorityCase{"LowestInteger", "-2147483648", 255},
        PriorityCase{"TooLargeIsNotANumber", "99999999999", mpNormal}),
    [](const ::testing::TestParamInfo<PriorityCase>& info) {
      return info.param.label;
    });

}  // namespace
