/*
 * Runs the three predicates on a call cause over one table of named causes and bare numbers.
 */
#include "engine/CallCauses.h"

#include <gtest/gtest.h>

TEST(CallCauses, PredicatesOfEachCauseAndItsNeighbours) {
    struct Case {
        CallCause cause;
        bool recall;
        bool reattempt;
        bool heldForTransfer;
    };
    // Each reattempt cause is also a recall, but not the other way round: Recall and
    // RecallNoAnswerReturn are recalls without a reattempt. The held cause is neither. Rows with a
    // bare number expect false three times, so a predicate that covers too wide a range fails
    // there.
    const Case cases[] = {
        {CallCauses::None, false, false, false},
        {CallCauses::NewCall, false, false, false},
        {CallCauses::Busy, false, false, false},
        {CallCauses::Recall, true, false, false},
        {19, false, false, false},
        {113, false, false, false},
        {CallCauses::RecallWhenFree, true, true, false},
        {CallCauses::RecallNoAnswer, true, true, false},
        {116, false, false, false},
        {119, false, false, false},
        {CallCauses::RecallTimeout, true, true, false},
        {CallCauses::RecallNoAnswerReturn, true, false, false},
        {CallCauses::Refused, false, false, false},
        {128, false, false, false},
        {CallCauses::HeldForTransfer, false, false, true},
        {130, false, false, false},
        {CallCauses::SilentRelease, false, false, false},
    };
    for (const Case &c : cases) {
        // The cause is printed on failure because it identifies the row.
        EXPECT_EQ(CallCauses::IsRecall(c.cause), c.recall) << c.cause;
        EXPECT_EQ(CallCauses::IsReattemptCause(c.cause), c.reattempt) << c.cause;
        EXPECT_EQ(CallCauses::IsHeldForTransfer(c.cause), c.heldForTransfer) << c.cause;
    }
}
