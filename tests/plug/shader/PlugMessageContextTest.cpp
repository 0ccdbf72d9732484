// Message contexts: the "[Context]" lines the scopes open at a report add as
// they close, and the scopes that are refused.
#include "PlugMessageContext.h"

#include "Plug.h"
#include "PlugTestEnvironment.h"
#include "SystemFid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment());

// Fids without a folder: their full name is their own name.
class PlugMessageContextTest : public ::testing::Test
{
protected:
    CSystemFid* Fid(u32 i) { return &Fids[i]; }
    std::string Text(const CPlugMessageContext& context)
    {
        // Copies by the stored length, so the text compared does not depend on a terminator.
        return std::string(context.ErrorText.GetText(), context.ErrorText.GetLength());
    }

    CSystemFid Fids[10];
};

} // namespace

// Trace: outer is open for both reports, inner for the second alone. Inner's close adds the first
// context line and outer's the second, so two reports end in two lines, not three.
TEST_F(PlugMessageContextTest, EveryScopeOpenAtAReportAddsItsLineOnceAsItCloses)
{
    CPlugMessageContext context(0, nullptr);
    CPlugMessageScope outer(&context, Fid(0));
    context.ReportError(true).Append("first");
    {
        CPlugMessageScope inner(&context, Fid(1));
        context.ReportError(true).Append("second");
        inner.Close();
        // A scope opened and closed after the last report adds nothing.
        CPlugMessageScope later(&context, Fid(2));
        // This scope takes the depth that inner has just left, so it also shows that inner's
        // pending line is not passed on to the next scope there.
        later.Close();
    }
    outer.Close();
    EXPECT_EQ(context.ErrorCount, 2u);
    EXPECT_EQ(context.Depth, 0u);
    const std::string text = Text(context);
    // The messages contain no bracket, so each '[' counted is the start of a context line.
    EXPECT_EQ(std::count(text.begin(), text.end(), '['), 2) << text;
    EXPECT_EQ(text.rfind("first\r\nsecond\r\n[Context] ", 0), 0u) << text;
}

TEST_F(PlugMessageContextTest, AReportWithoutScopesIsLeftAsWritten)
{
    CPlugMessageContext context(3, nullptr);
    context.ReportError(false).Append("alone");
    // With false the second text joins the first directly, while the reports made with true above
    // end up on lines of their own.
    context.ReportError(false).Append(" and more");
    EXPECT_EQ(Text(context), "alone and more");
    CFastString subject;
    context.GetSubjectName(subject);
    EXPECT_STREQ(subject.GetText(), "??");
    context.Finish();
    EXPECT_EQ(context.ErrorText.GetLength(), 0u);
}

TEST_F(PlugMessageContextTest, RefusedScopesLeaveTheirHolderEmpty)
{
    CPlug subject;
    subject.Fid = Fid(9);
    CPlugMessageContext context(0, &subject);
    // A subject that has a file is known by its fid, and the nod pointer stays null.
    EXPECT_EQ(context.SubjectFid, Fid(9));
    EXPECT_EQ(context.SubjectNod, nullptr);

    CPlugMessageScope own(&context, Fid(9));
    EXPECT_EQ(own.Context, nullptr) << "the subject's own file";
    CPlugMessageScope first(&context, Fid(0));
    CPlugMessageScope again(&context, Fid(0));
    EXPECT_EQ(again.Context, nullptr) << "a file already open";
    again.Close();
    EXPECT_EQ(context.Depth, 1u) << "closing a refused scope pops nothing";

    // Slot 0 stays null because first already holds one level. Seven more scopes bring the depth
    // to the limit of 8.
    CPlugMessageScope* deep[8] = {};
    for (u32 i = 1; i < 8; i++)
        deep[i] = new CPlugMessageScope(&context, Fid(i));
    EXPECT_EQ(context.Depth, 8u);
    CPlugMessageScope ninth(&context, Fid(8));
    EXPECT_EQ(ninth.Context, nullptr);
    EXPECT_EQ(context.Depth, 8u);

    CPlugMessageScope none(nullptr, Fid(8));
    none.Close();
    // Closes whatever is still open and empties the holders, so deleting them afterwards finds
    // nothing left to pop.
    context.Finish();
    EXPECT_EQ(context.Depth, 0u);
    for (u32 i = 1; i < 8; i++)
    {
        EXPECT_EQ(deep[i]->Context, nullptr);
        delete deep[i];
    }
    subject.Fid = nullptr;
}
