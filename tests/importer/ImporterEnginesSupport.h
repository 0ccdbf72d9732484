#pragma once
// The System and Plug engines started inside the test, to read back through
// the engine what a run of the program wrote.
#include "ImporterRunSupport.h"
#include "MwEngineMain.h"
#include "PlugEngine.h"
#include "SystemEngine.h"
#include "SystemParametrizationStack.h"

#include <gtest/gtest.h>

struct SImporterTestEngines
{
    // Fails the test (fatally) when an engine does not join.
    void Start()
    {
        SystemParametrization_ClearNonParametrizedClasses();
        Main = new CMwEngineMain();
        Main->AddRef();
        System = new CSystemEngine();
        ASSERT_TRUE(Main->AddEngine(MwEngineId_System, System));
        ASSERT_TRUE(Main->AddEngine(MwEngineId_Plug, new CPlugEngine()));
    }

    // Called after the nods read back are released; harmless when never started.
    void Stop()
    {
        if (!Main)
            return;
        Main->Shutdown();
        Main->Release();
        Main = nullptr;
        System = nullptr;
    }

    CMwEngineMain* Main = nullptr;
    CSystemEngine* System = nullptr;
};

#ifdef TORVU_SAMPLE_DIR
// A command run on the sample's work folder in an installation of its own,
// with the engines started to read back what it wrote.
class ImporterSampleEnginesTest : public ImporterUserInstallTest
{
protected:
    void SetUp() override
    {
        ImporterUserInstallTest::SetUp();
        CopySample();
        Engines.Start();
    }
    void TearDown() override
    {
        LetGoOfOutputs();
        Engines.Stop();
        ImporterUserInstallTest::TearDown();
    }

    // Whatever a test holds of what it read back, let go before the engines stop.
    virtual void LetGoOfOutputs() {}

    SImporterTestEngines Engines;
};
#endif
