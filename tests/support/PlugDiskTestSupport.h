#pragma once
// The System and Plug engines over a fresh disk folder whose sub-folders are
// the engine's roots: files written there load through their fids, and each
// nod loaded is let go of its fid before the engines shut down.
#include "../system/SystemEngineFixture.h"
#include "MwNodRef.h"
#include "PlugEngine.h"

#include <gtest/gtest.h>

#include <vector>

class PlugDiskFixture : public SystemEngineFixture
{
protected:
    void SetUp() override
    {
        SystemEngineFixture::SetUp();
        ASSERT_TRUE(Main->AddEngine(MwEngineId_Plug, new CPlugEngine()));
        SetDiskRoots();
    }
    void TearDown() override
    {
        for (CMwNodRef& nod : Loaded)
            if (nod.Nod)
                Engine->DetachNodFromItsFid(nod.Nod);
        Loaded.clear();
        SystemEngineFixture::TearDown();
    }

    // The nod of fid, held until the end; null when there is no fid or it
    // does not load.
    CMwNod* LoadFid(CSystemFid* fid)
    {
        Loaded.emplace_back();
        return fid && NodRef_LoadFromFid(Loaded.back(), fid, 0) ? Loaded.back().Nod : nullptr;
    }

    std::vector<CMwNodRef> Loaded;
};
