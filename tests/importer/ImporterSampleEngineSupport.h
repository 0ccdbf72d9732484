#pragma once
// ImporterSampleEngineTest: an installation with the sample's work folder
// copied in, and the System and Plug engines started in the test's own process,
// so that the files a command writes load back as the engine loads any object
// file. The test program names the sample folder (TORVU_SAMPLE_DIR).
#include "ImporterRunSupport.h"

#include "MwEngineMain.h"
#include "PlugEngine.h"
#include "SystemEngine.h"
#include "SystemParametrizationStack.h"

class ImporterSampleEngineTest : public ImporterUserInstallTest
{
protected:
    void SetUp() override
    {
        ImporterUserInstallTest::SetUp();
        if (HasFatalFailure())
            return;
        CopySample();

        SystemParametrization_ClearNonParametrizedClasses();
        Main = new CMwEngineMain();
        Main->AddRef();
        ASSERT_TRUE(Main->AddEngine(MwEngineId_System, new CSystemEngine()));
        ASSERT_TRUE(Main->AddEngine(MwEngineId_Plug, new CPlugEngine()));
    }
    void TearDown() override
    {
        if (Main)
        {
            Main->Shutdown();
            Main->Release();
        }
        ImporterUserInstallTest::TearDown();
    }

    CMwEngineMain* Main = nullptr;
};
