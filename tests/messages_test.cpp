// The end of a failed run: each part of a message written as DOS text,
// and output lost told rather than the input's failure.

#include <cstdlib>

#include <gtest/gtest.h>

#include "common/messages.hpp"

namespace todo {
namespace {

constexpr message lost = {"cannot write standard output\n"};
constexpr message input_failed = {"cannot read ", "\n"};

// The child of a death test starts anew, as the other tests run threads.
class Messages : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(Messages, FailWritesTheNameBetweenThePartsAsDosText)
{
    EXPECT_EXIT(fail(input_failed, "a b.csv"), ::testing::ExitedWithCode(1), "^cannot read a b\\.csv\r\n$");
}

TEST_F(Messages, OutputLostIsToldRatherThanTheInputsFailure)
{
    EXPECT_EXIT(fail_where_lost(false, lost, true, input_failed, "x.csv"), ::testing::ExitedWithCode(1),
                "^cannot write standard output\r\n$");
}

TEST_F(Messages, TheInputsFailureIsToldWhereAllWasWritten)
{
    EXPECT_EXIT(fail_where_lost(true, lost, true, input_failed, "x.csv"), ::testing::ExitedWithCode(1),
                "^cannot read x\\.csv\r\n$");
}

TEST_F(Messages, OutputLostAloneIsTold)
{
    EXPECT_EXIT(fail_where_lost(false, lost, false, input_failed, nullptr), ::testing::ExitedWithCode(1),
                "^cannot write standard output\r\n$");
}

TEST_F(Messages, ARunWithoutAFailureGoesOn)
{
    EXPECT_EXIT(
        {
            fail_where_lost(true, lost, false, input_failed, nullptr);
            std::exit(7);
        },
        ::testing::ExitedWithCode(7), "^$");
}

} // namespace
} // namespace todo
