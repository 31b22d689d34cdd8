#include <gtest/gtest.h>

#include "Platform/Core/Assert.h"

namespace {

int CountedTrue(int& evaluations) {
    ++evaluations;
    return 1;
}

}  // namespace

// Tests run in a development build of whatever type (RelWithDebInfo, Release, sanitizers): the
// assertion must stay on in all of them.
TEST(DecantAssert, AFalseConditionLogsTheFixWithItsPlaceAndAborts) {
    EXPECT_DEATH(DECANT_ASSERT(1 + 1 == 3, "give a sum that holds"),
                 "\\[Assert\\] give a sum that holds \\(1 \\+ 1 == 3 is false at .*AssertTest\\.cpp:[0-9]+\\)");
}

TEST(DecantAssert, ATrueConditionIsEvaluatedOnceAndPasses) {
    int evaluations = 0;
    DECANT_ASSERT(CountedTrue(evaluations), "never shown");
    EXPECT_EQ(evaluations, 1);
}
