// The readers' table: an ending picks its reader whatever its letter case, OBJ
// only where the engine's own readers are asked for, and the endings of the
// mesh sources are listed as the messages show them.
#include "ModelReaders.h"

#include "ReaderTestSupport.h"

#include <gtest/gtest.h>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CPlugEngineEnvironment());

TEST(ModelReadersTest, AnEndingPicksItsReader)
{
    const struct
    {
        const char* Extension;
        bool MeshSourceOnly;
        bool Found;
        EModelReaderTakes Takes;
    } Cases[] = {
        {".dae", true, true, EModelReaderTakes::File},   {".DAE", true, true, EModelReaderTakes::File},
        {".3Ds", true, true, EModelReaderTakes::Bytes},  {".fbx", true, true, EModelReaderTakes::Path},
        {".obj", false, true, EModelReaderTakes::Bytes}, {".obj", true, false, EModelReaderTakes::Bytes},
        {"dae", false, false, EModelReaderTakes::Bytes}, {"", false, false, EModelReaderTakes::Bytes},
        {".dae.xml", false, false, EModelReaderTakes::Bytes},
    };
    for (const auto& c : Cases)
    {
        SCOPED_TRACE(std::string(c.Extension) + (c.MeshSourceOnly ? " (mesh sources)" : ""));
        const SModelReader* reader = ModelReaders_Find(c.Extension, c.MeshSourceOnly);
        ASSERT_EQ(reader != nullptr, c.Found);
        if (reader)
        {
            EXPECT_EQ(reader->Takes, c.Takes);
        }
    }
    EXPECT_EQ(ModelReaders_MeshSourceEndings(), "\".dae\", \".3ds\" or \".fbx\"");
}

// Every reader answers through the one signature: a model for a file of its
// kind, null for one it cannot read.
TEST(ModelReadersTest, TheReadersShareOneSignature)
{
    const struct
    {
        const char* Extension;
        std::string Bytes;
        bool Reads;
        bool Says; // a line in the log
    } Cases[] = {
        {".obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", true, false},
        {".obj", "v 0 0 0\nf 1 2 9\n", false, true},
        {".dae", "", false, true},
        {".3ds", "not a 3ds file", false, false},
    };
    for (const auto& c : Cases)
    {
        SCOPED_TRACE(std::string(c.Extension) + ": " + c.Bytes);
        CTestSource source(c.Bytes);
        SModelReaderInput input;
        input.Bytes = &source.Get();
        CTestTextLog log;
        CMwNodRef model(ModelReaders_Find(c.Extension, false)->Read(input, &log));
        EXPECT_EQ(model.Get() != nullptr, c.Reads);
        EXPECT_EQ(!log.Text.empty(), c.Says) << log.Text;
    }
}

} // namespace
