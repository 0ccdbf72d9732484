// The engine objects: registration with the engine main, start, notifications
// in both orders, and the shut-down that stops and deletes them in reverse.
#include "MwEngineMain.h"

#include "MwId.h"
#include "MwTestEnvironment.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One log shared by the engines of a test. It outlives them, so even their destructors can write
// to it, and it has to be cleared before each stretch that is compared.
std::string Events;

// Not registered classes: they answer as CMwEngine, as CMwEngineMain does.
class CTestEngine : public CMwEngine
{
public:
    explicit CTestEngine(char name) : Name(name) {}
    ~CTestEngine() override { Events += std::string("~") + Name; }
    void Start() override { Events += std::string("start") + Name; }
    void Shutdown() override { Events += std::string("stop") + Name; }
    void NotifyInOrder() override { Events += Name; }
    void NotifyInReverse() override { Events += Name; }

    char Name;
};

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CMwTestEnvironment());

} // namespace

TEST(MwEngineMainTest, EnginesStartInOrderAndStopInReverse)
{
    Events.clear();
    CMwEngineMain* main = new CMwEngineMain;
    // The test's own reference keeps the engine main alive for the checks after Shutdown, until
    // Release gives it up.
    main->AddRef();
    EXPECT_EQ(MwEngineMain_Get(), main);
    EXPECT_EQ(main->GetClassId(), 0x01003000u) << "the engine main answers as CMwEngine";

    CTestEngine* foundations = new CTestEngine('F');
    foundations->EngineId = MwEngineId_Foundations;
    CTestEngine* system = new CTestEngine('S');
    system->EngineId = MwEngineId_System;
    CTestEngine* plug = new CTestEngine('P');
    plug->EngineId = MwEngineId_Plug;
    EXPECT_TRUE(main->AddEngine(MwEngineId_Foundations, foundations));
    EXPECT_TRUE(main->AddEngine(MwEngineId_System, system));
    EXPECT_TRUE(main->AddEngine(MwEngineId_Plug, plug));
    EXPECT_EQ(Events, "startFstartSstartP");
    EXPECT_EQ(main->GetEngine(0x0B000000), system);
    // The top byte of an engine id is its slot in the table, here 0x09; by the same rule
    // 0x64000000 below asks for slot 100.
    EXPECT_EQ(main->EnginesById[0x09], plug);

    // A slot already taken, or beyond the table, is refused: the engine stays
    // the caller's.
    CTestEngine other('X');
    // This engine lives on the stack, so a table that took it in would end up deleting it in
    // Shutdown.
    EXPECT_FALSE(main->AddEngine(MwEngineId_System, &other));
    EXPECT_FALSE(main->AddEngine(0x64000000, &other));

    Events.clear();
    main->NotifyInOrder();
    main->NotifyInReverse();
    EXPECT_EQ(Events, "FSPPSF");

    Events.clear();
    main->Shutdown();
    // The last engine added goes first, and each is deleted before the next is stopped. An engine
    // that is stopping can therefore still reach those added before it.
    EXPECT_EQ(Events, "stopP~PstopS~SstopF~F");
    EXPECT_EQ(MwEngineMain_Get(), nullptr);
    EXPECT_EQ(main->GetEngine(MwEngineId_System), nullptr);
    main->Release();
    Events.clear();
}

TEST(MwEngineMainTest, AnEngineIsARegisteredClassWithEmptyDefaults)
{
    CMwNod* nod = CMwNod_CreateByClassId(0x01003000);
    ASSERT_NE(nod, nullptr);
    CMwEngine* engine = static_cast<CMwEngine*>(nod);
    EXPECT_EQ(engine->EngineId, 0u);
    EXPECT_EQ(engine->QueryEngine(), 0u);
    CMwNod* out = nullptr;
    // The default creates nothing and leaves the null set above in place.
    engine->CreateByClassId(0x01001000, &out);
    EXPECT_EQ(out, nullptr);
    engine->Delete(1);
}
