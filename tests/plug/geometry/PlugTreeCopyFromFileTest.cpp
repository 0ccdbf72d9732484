// A node copied from another takes the nods that come from files anew from
// their files, and shares those that do not (or whose file no longer gives a
// nod of the class).
#include "../../system/SystemEngineFixture.h"
#include "MwNodRef.h"
#include "PlugTestEnvironment.h"
#include "PlugTree.h"
#include "PlugVisualTriangles.h"
#include "SystemArchiveNod.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment());

class PlugTreeCopyFromFileTest : public SystemEngineFixture
{
protected:
    void SetUp() override
    {
        SystemEngineFixture::SetUp();
        SetDiskRoots();
    }


    static CPlugVisualTriangles* Visual(u32 vertices)
    {
        auto* visual = new CPlugVisualTriangles();
        visual->SetVertexCount(vertices);
        return visual;
    }
};

} // namespace

TEST_F(PlugTreeCopyFromFileTest, FileNodsAreLoadedAgainAndOthersShared)
{
    CSystemFid* file = SavedNod(":user:\\Rock.Visual.hvk", Visual(5));
    CSystemFid* other = SavedNod(":user:\\Rock.Tree.hvk", new CPlugTree());

    struct SCase
    {
        const char* What;
        CSystemFid* Fid;
        bool Shared;
    } cases[] = {{"no file", nullptr, true}, {"its file", file, false}, {"a file of another class", other, true}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.What);
        CMwNodRef visual(Visual(3));
        visual.Nod->Fid = c.Fid; // as a nod loaded from that file names it
        CPlugTree source;
        source.SetVisual(static_cast<CPlugVisual*>(visual.Nod), nullptr, nullptr, false);
        CPlugTree copy;
        copy.CopyFrom(&source, true);
        visual.Nod->Fid = nullptr;
        ASSERT_NE(copy.Visual, nullptr);
        EXPECT_EQ(copy.Visual == visual.Nod, c.Shared);
        EXPECT_EQ(copy.Visual->GetVertexCount(), c.Shared ? 3u : 5u);
        if (!c.Shared)
            Engine->DetachNodFromItsFid(copy.Visual);
    }
}
