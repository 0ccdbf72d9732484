// The system configuration: defaults and the speed table, the chunk stream
// written and read back (the display's stream embedded in chunk 20, the proxy
// password never stored), the instance id, undefined network speeds, retired
// chunks of old files converted (the plain lock text enciphered), and the
// configuration object file with its XML override next to it, whole and cut.
#include "ArchiveTestSupport.h"
#include "ClassicBlowfish.h"
#include "GoldenBytesTestSupport.h"
#include "LogTestSupport.h"
#include "SystemArchiveNod.h"
#include "SystemBuildSettings.h"
#include "SystemConfig.h"
#include "SystemConfigDisplay.h"
#include "SystemEngineFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace
{

::testing::Environment* const Environment = ::testing::AddGlobalTestEnvironment(new CSystemEngineEnvironment());

// The class id of the configuration; chunk ids are this plus the chunk number, so the embedded
// display sits in 0x0B005020.
constexpr u32 Base = 0x0B005000;

std::unique_ptr<CSystemConfig> Make()
{
    return std::make_unique<CSystemConfig>();
}

// The result includes the display's own stream, which is written as part of the configuration.
Bytes Write(CSystemConfig& config)
{
    CArchiveOver out(true, false);
    EXPECT_EQ(config.Archive(&out.Archive), 0u);
    return out.Content();
}

bool Read(CSystemConfig& config, const Bytes& bytes)
{
    CArchiveOver in(false, false, bytes);
    return config.Archive(&in.Archive) == 0 && in.AtEnd();
}

// The same layout as for the display settings: id, marker, payload size in bytes, payload. Only
// the base of the id differs.
void Chunk(Bytes& bytes, u32 n, const Bytes& payload)
{
    Word(bytes, Base + n);
    Word(bytes, 0x534B4950);
    Word(bytes, u32(payload.size()));
    bytes.insert(bytes.end(), payload.begin(), payload.end());
}

Bytes Words(std::initializer_list<u32> values)
{
    Bytes bytes;
    for (u32 value : values)
        Word(bytes, value);
    return bytes;
}

Bytes Strings(std::initializer_list<const char*> texts)
{
    Bytes bytes;
    for (const char* text : texts)
        String(bytes, text);
    return bytes;
}

// Joins payload pieces in the order they are written. The left side is taken by value, so a chain
// of temporaries works and a named operand stays unchanged.
Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

void End(Bytes& bytes)
{
    Word(bytes, 0xFACADE01);
}

// Deciphers a lock text (vector prefixed, Blowfish-CBC with the build's key)
// with the engine's own block cipher, as a check on the library's result.
std::string DecipherLockText(const CFastString& hex)
{
    // Two hex digits make one byte. The text must hold at least the 16 digits of the vector,
    // because the first load takes eight bytes without checking.
    Bytes bytes;
    for (u32 i = 0; i + 1 < hex.GetLength(); i += 2)
        bytes.push_back(u8(std::stoul(std::string(hex.GetText() + i, 2), nullptr, 16)));
    auto state = std::make_unique<ClassicBlowfish>();
    ClassicBlowfish_Init(*state, ClassicBlowfishMode_Decipher, SystemBuildSettings_LockTextKey, 0);
    // Puts the first byte in the highest position, the order in which the cipher takes its two
    // 32-bit halves and in which the plain bytes are taken out again below.
    auto load = [&](size_t at) {
        u64 block = 0;
        for (u32 i = 0; i < 8; i++)
            block = (block << 8) | bytes[at + i];
        return block;
    };
    std::string plain;
    // The first eight bytes are the vector, not text. It serves as the previous block for the
    // first real one, so deciphering starts at byte 8.
    u64 previous = load(0);
    for (size_t at = 8; at + 8 <= bytes.size(); at += 8)
    {
        const u64 cipher = load(at);
        // The decipher mode given to Init makes this call undo the encryption. In block chaining
        // the result still has to be combined with the cipher block before it.
        const u64 block = ClassicBlowfish_EncipherBlock(*state, u32(cipher >> 32), u32(cipher), false) ^ previous;
        for (u32 i = 0; i < 8; i++)
            plain.push_back(char(block >> (56 - 8 * i)));
        // The cipher block is carried on, not the plain one; otherwise everything after the first
        // block would come out wrong.
        previous = cipher;
    }
    // The zeros that fill the last block are kept, so callers compare against strings built with
    // an explicit length of eight.
    return plain;
}

class SystemConfigTest : public ::testing::Test
{
protected:
    // A configuration chooses its display preset from the shared machine while it is being built,
    // so the machine must be reset before Make is called.
    void SetUp() override { SystemConfigDisplay_GetMachine() = SSystemConfigDisplayMachine(); }
};

TEST_F(SystemConfigTest, Defaults)
{
    auto config = Make();
    // A new configuration counts as modified; loading one that already has an instance id clears
    // the mark.
    EXPECT_EQ(config->Modified, 1u);
    EXPECT_STREQ(config->FilterText.GetText(), "**");
    EXPECT_EQ(config->NetworkSpeed, 3u);
    // 688128 is 672 * 1024 and 43008 is 42 * 1024, the table rates for speed 3.
    EXPECT_EQ(config->NetworkDownloadRate, 688128u);
    EXPECT_EQ(config->NetworkUploadRate, 43008u);
    EXPECT_STREQ(config->NetworkForceServerAddress.GetText(), "0.0.0.0:0");
    // 600 * 1024 * 1024.
    EXPECT_EQ(config->FileTransferMaxCacheSize, 629145600u);
    EXPECT_NEAR(config->AudioSoundVolume, 0.3162278f, 1e-6f);
    EXPECT_STREQ(config->AudioDevice_Oal.GetText(), "|Device|Default");
    EXPECT_EQ(config->FileTransferSwitches[20], 1u);
    EXPECT_EQ(config->ParentalLockOption4, 1u);
    EXPECT_EQ(config->CheckIntervalSeconds, 86400u);
    EXPECT_FALSE(config->LastCheckStamp.IsNull()); // 1 January 1601
    // No device known and shader model 0: preset 1, and the game modes follow.
    EXPECT_EQ(config->Display->Preset, 1u);
    EXPECT_EQ(config->KvMaxOpponents, 4u);
    EXPECT_EQ(config->KvBackgroundQuality, 0u);
    EXPECT_EQ(config->QorlSeaQuality, 1u); // AutoScale 1: level 2
    // The safe display is a second set of settings that exists from the start. IsSafeMode just
    // decides which of the two GetActiveDisplay returns, so switching back loses nothing.
    EXPECT_EQ(config->DisplaySafe->ResolutionX, 640u);
    EXPECT_EQ(config->DisplaySafe->ResolutionY, 480u);
    EXPECT_EQ(config->GetActiveDisplay(), config->Display);
    config->IsSafeMode = 1;
    EXPECT_EQ(config->GetActiveDisplay(), config->DisplaySafe);

    // Destroying the configuration that the global points to must clear the global, or later code
    // would follow a dangling pointer.
    CurrentSystemConfig = config.get();
    config.reset();
    EXPECT_EQ(CurrentSystemConfig, nullptr);
}

TEST_F(SystemConfigTest, NetworkSpeeds)
{
    auto config = Make();
    // A defined speed copies its two rates from the table. Speed 0 is the custom one and leaves
    // the present rates alone, which is why the next check still sees those of speed 1. Speed 6
    // lies past the last entry, and both rates become 0.
    config->SetNetworkSpeed(1);
    EXPECT_EQ(config->NetworkDownloadRate, 6272u);
    EXPECT_EQ(config->NetworkUploadRate, 3762u);
    config->SetNetworkSpeed(0);
    EXPECT_EQ(config->NetworkDownloadRate, 6272u);
    EXPECT_EQ(config->NetworkUploadRate, 3762u);
    config->SetNetworkSpeed(6);
    EXPECT_EQ(config->NetworkDownloadRate, 0u);
    EXPECT_EQ(config->NetworkUploadRate, 0u);
    u32 upload = 0, download = 0;
    // The upload rate comes before the download rate in the parameters; swapping them would still
    // compile.
    SystemConfig_GetSpeedRates(5, &upload, &download);
    EXPECT_EQ(download, 9175040u);
    EXPECT_EQ(upload, 573440u);

    // A speed this version does not define: the closest by download rate.
    const struct
    {
        u32 Rate;
        u32 Speed;
    } cases[] = {{700000, 3}, {5000, 1}, {7167, 1}, {100000000, 5}, {1000000, 3}};
    for (const auto& c : cases)
    {
        // The load replaces the speed, so the undefined 7 has to be set again for each row. A rate
        // of 5000 is nearest to the 6272 of speed 1, and 100000000 is nearest to the 9175040 of
        // speed 5.
        config->NetworkSpeed = 7;
        config->NetworkDownloadRate = c.Rate;
        // An id that is not empty keeps the load from generating a new one for each row.
        config->InstanceId.Set("X");
        config->OnArchiveLoaded();
        EXPECT_EQ(config->NetworkSpeed, c.Speed) << c.Rate;
    }
}

TEST_F(SystemConfigTest, WrittenAndReadBack)
{
    auto config = Make();
    config->NetworkProxyLogin.Set("someone");
    config->NetworkProxyPassword.Set("hunter2");
    config->NetworkServerPort = 1234;
    config->NetworkValues.Add(5);
    config->NetworkValues.Add(6);
    // Custom comes first and the rate after it: a custom speed keeps the rate given by hand, so
    // 1000 has to come back.
    config->SetNetworkSpeed(SystemNetworkSpeed_Custom);
    config->NetworkDownloadRate = 1000;
    // Needs 33 bits. Were only the low word stored, 0x23456789 would come back.
    config->FileTransferMaxCacheSize = 0x123456789ull;
    // One switch is cleared and its neighbour 8 is checked as well, which would show values
    // shifted by one place.
    config->FileTransferSwitches[7] = 0;
    config->ProfileName.Set("Profile");
    config->SavedBytes[15] = 0xAB;
    config->ReplayExtraReal2 = 2.5f;
    config->AntiCheatServerUrl.Set("url");
    config->QorlBoatQuality = 2;
    config->IsSafeMode = 1;
    config->Display->MaxFps = 33;
    SystemConfig_EncipherLockText(CFastString("lock"), config->ParentalLockText);
    config->ParentalLockOption2 = 1;
    // Without an id the load would make one and mark the configuration as modified, and the check
    // for Modified 0 below would fail.
    ASSERT_TRUE(config->GenerateInstanceId());
    const std::string id(config->InstanceId.GetText());
    ASSERT_EQ(id.size(), 32u);
    EXPECT_EQ(id.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    const Bytes stream = Write(*config);

    // Capturing starts before the second configuration is made, so anything logged while it is
    // built and read is included.
    CLogCapture log;
    auto back = Make();
    ASSERT_TRUE(Read(*back, stream));
    EXPECT_EQ(back->Modified, 0u);
    EXPECT_STREQ(back->InstanceId.GetText(), id.c_str());
    EXPECT_STREQ(back->NetworkProxyLogin.GetText(), "someone");
    // The password is never stored.
    EXPECT_TRUE(back->NetworkProxyPassword.IsEmpty());
    // Searches the raw bytes, which would find the password in any chunk, whether or not a reader
    // takes it back.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(stream.data()), stream.size()).find("hunter2"),
              std::string::npos);
    EXPECT_EQ(back->NetworkServerPort, 1234u);
    ASSERT_EQ(back->NetworkValues.Count, 2u);
    EXPECT_EQ(back->NetworkValues[1], 6u);
    EXPECT_EQ(back->NetworkSpeed, 0u);
    EXPECT_EQ(back->NetworkDownloadRate, 1000u);
    EXPECT_EQ(back->FileTransferMaxCacheSize, 0x123456789ull);
    EXPECT_EQ(back->FileTransferSwitches[7], 0u);
    EXPECT_EQ(back->FileTransferSwitches[8], 1u);
    EXPECT_STREQ(back->ProfileName.GetText(), "Profile");
    EXPECT_EQ(back->SavedBytes[15], 0xAB);
    EXPECT_FLOAT_EQ(back->ReplayExtraReal2, 2.5f);
    EXPECT_STREQ(back->AntiCheatServerUrl.GetText(), "url");
    EXPECT_EQ(back->QorlBoatQuality, 2u);
    EXPECT_EQ(back->IsSafeMode, 1u);
    EXPECT_EQ(back->Display->MaxFps, 33u);
    EXPECT_EQ(back->Display->SettingsRevision, 3u);
    EXPECT_TRUE(back->ParentalLockText.IsEqual(config->ParentalLockText));
    // The four letters are filled up with zeros to one cipher block of eight. The length is passed
    // because the literal contains zeros.
    EXPECT_EQ(DecipherLockText(back->ParentalLockText), std::string("lock\0\0\0\0", 8));
    EXPECT_EQ(back->ParentalLockOption2, 1u);
    // The display's own load ran once, inside chunk 20.
    const std::string lines = log.Get();
    // First and last occurrence being the same means the line stands there at most once. The next
    // check rules out that both searches found nothing.
    EXPECT_EQ(lines.find("[Sys] ShaderQuality"), lines.rfind("[Sys] ShaderQuality"));
    EXPECT_NE(lines.find("[Sys] ShaderQuality"), std::string::npos);
    EXPECT_EQ(lines.find("lock"), std::string::npos);
    // The same bytes again show that loading changed nothing that gets stored, the enciphered lock
    // text included.
    EXPECT_EQ(Write(*back), stream);
}

TEST_F(SystemConfigTest, AMissingInstanceIdIsGenerated)
{
    Bytes stream;
    // No chunk of this stream carries an instance id. The load has to create one, and Modified
    // becomes 1 because the file does not contain it yet.
    Chunk(stream, 0x08, Strings({"filter"}));
    End(stream);
    auto config = Make();
    ASSERT_TRUE(Read(*config, stream));
    EXPECT_STREQ(config->FilterText.GetText(), "filter");
    EXPECT_EQ(config->InstanceId.GetLength(), 32u);
    EXPECT_EQ(config->Modified, 1u);

    Bytes withId;
    // Here the id comes with the stream: it is kept as it is, although it is shorter than a
    // generated one, and Modified ends at 0.
    Chunk(withId, 0x5D, Words({0}) + Strings({"ABC"}));
    End(withId);
    auto other = Make();
    ASSERT_TRUE(Read(*other, withId));
    EXPECT_STREQ(other->InstanceId.GetText(), "ABC");
    EXPECT_EQ(other->Modified, 0u);
}

TEST_F(SystemConfigTest, RetiredChunksAreConverted)
{
    // Several generations of old chunks in one stream. Each must leave the reader at its end, or
    // the following chunks would not be found.
    Bytes stream;
    // Oldest display layout: resolution index 9, then textures, ·, shader,
    // AA, refresh, sync, fullscreen, filtering 2, shadows.
    Chunk(stream, 0x00, Words({9, 2, 0, 1, 3, 60, 1, 1, 2, 4}));
    Chunk(stream, 0x0E, Words({0, 2, 0}));
    // This old chunk holds the lock text in plain form; the load enciphers it before it is kept in
    // the configuration.
    Chunk(stream, 0x37, Strings({"1234"}));
    // After the login and password come the server, peer, client and broadcast numbers, 10 to 13,
    // then the NAT flag and the forced address. 131072 and 16384 are the old default rates.
    Chunk(stream, 0x39, Words({1}) + Strings({"login", "pass"}) + Words({10, 11, 12, 13, 1}) +
                            Strings({"1.2.3.4:5"}) + Words({131072, 16384, 1}));
    Chunk(stream, 0x38, Words({0, 3, 0x40000000}) + Strings({"Old"})); // a named identifier
    Chunk(stream, 0x22, Words({0x3F800000, 0x3F800000, 1, 1}));
    // A count and then that many texts.
    Chunk(stream, 0x4E, Words({2}) + Strings({"a", "bc"}));
    Chunk(stream, 0x41, Strings({"wide"}));
    Chunk(stream, 0x30, Words({0, 1, 100}) + Words({1, 0, 1, 0}) + Strings({"db", "black"}) + Words({0}));
    End(stream);
    auto config = Make();
    ASSERT_TRUE(Read(*config, stream));
    const CSystemConfigDisplay& d = *config->Display;
    // Index 9 of the old resolution list means 1600 by 1200.
    EXPECT_EQ(d.ResolutionX, 1600u);
    EXPECT_EQ(d.ResolutionY, 1200u);
    EXPECT_EQ(d.TexturesQuality, 2u);
    EXPECT_EQ(d.ShaderQuality, 1u);
    // The old level 3 is not carried over: antialiasing ends at 0.
    EXPECT_EQ(d.Antialiasing, 0u);
    EXPECT_EQ(d.RefreshRate, 60u);
    // The numbering changed: old filtering 2 is level 1 now.
    EXPECT_EQ(d.FilterAnisoQ, 1u);
    EXPECT_EQ(d.DisplaySync, 1u);
    // The old fullscreen flag 1 becomes mode 0, the reverse of the number stored.
    EXPECT_EQ(d.DisplayMode, 0u);
    EXPECT_EQ(d.Shadows, 4u);
    EXPECT_EQ(config->KvCarQuality, 1u);
    EXPECT_EQ(config->KvCarParticlesQuality, 2u);
    EXPECT_EQ(config->KvOpponents, 1u);
    EXPECT_EQ(DecipherLockText(config->ParentalLockText), std::string("1234\0\0\0\0", 8));
    // 32 hex digits are 16 bytes: eight for the vector and one block with the four letters and
    // their zero filling.
    EXPECT_EQ(config->ParentalLockText.GetLength(), 32u);
    // The old chunk may still bring in a password, and it stays in memory. Current chunks leave it
    // out, as the round trip above shows.
    EXPECT_STREQ(config->NetworkProxyPassword.GetText(), "pass");
    EXPECT_EQ(config->NetworkServerPort, 10u);
    EXPECT_EQ(config->NetworkP2PServerPort, 11u);
    EXPECT_EQ(config->NetworkClientPort, 12u);
    EXPECT_EQ(config->NetworkServerBroadcastLength, 13u);
    EXPECT_STREQ(config->NetworkForceServerAddress.GetText(), "1.2.3.4:5");
    EXPECT_EQ(config->NetworkUseNatUPnP, 1u);
    // The old default rates meant speed 3.
    EXPECT_EQ(config->NetworkSpeed, 3u);
    // The stored 131072 is gone: once the speed is known, the rate comes from the table.
    EXPECT_EQ(config->NetworkDownloadRate, 688128u);
    EXPECT_EQ(config->ProfileEnableMulti, 0u);
    EXPECT_STREQ(config->ProfileName.GetText(), "Old");
    EXPECT_EQ(config->InputsAlternateMethod, 1u);
    EXPECT_EQ(config->InputsFreezeUnusedAxes, 1u);
    EXPECT_EQ(config->FileTransferEnableUpload, 1u);
    EXPECT_EQ(config->FileTransferMaxCacheSize, 100u);
    EXPECT_EQ(config->FileTransferExtraFlag, 1u);
    EXPECT_EQ(config->EnableLocators, 0u);
    EXPECT_EQ(config->AutoUpdateFromLocator, 1u);
    EXPECT_STREQ(config->BlackListUrl.GetText(), "black");
    EXPECT_EQ(config->EnableCrashLogUpload, 0u);

    // The plain lock text never reaches the current chunks.
    const Bytes saved = Write(*config);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(saved.data()), saved.size()).find("1234"), std::string::npos);
}

TEST_F(SystemConfigTest, RetiredGameModeAndLockLayouts)
{
    const struct
    {
        // Inside the struct this name hides the helper function; the call in the loop still
        // reaches the function, as it is made outside the struct.
        u32 Chunk;
        Bytes Payload;
        u32 CarQuality;
        u32 PlayerShadow;
    } cases[] = {
        {0x0E, Words({2, 0, 0}), 2, 1},
        {0x10, Words({2, 0, 0, 0}), 3, 1},
        {0x13, Words({0, 0, 0, 0, 1}), 1, 2},
        {0x2C, Words({1, 0, 0, 0, 8, 0}), 2, 1},
        {0x33, Words({3, 0, 0, 0, 8, 1}), 3, 2},
    };
    // Chunks 10, 13 and 2C count car quality from 0, so 2 becomes 3 and 0 becomes 1. Chunk 33
    // already uses the present numbers and keeps 3. A last word of 1 in chunks 13 and 33 gives
    // player shadow 2.
    for (const auto& c : cases)
    {
        Bytes stream;
        Chunk(stream, c.Chunk, c.Payload);
        End(stream);
        auto config = Make();
        ASSERT_TRUE(Read(*config, stream)) << c.Chunk;
        EXPECT_EQ(config->KvCarQuality, c.CarQuality) << c.Chunk;
        EXPECT_EQ(config->PlayerShadow, c.PlayerShadow) << c.Chunk;
    }

    Bytes empty;
    Chunk(empty, 0x37, Strings({""}));
    End(empty);
    auto config = Make();
    // An old value is put in first to show that an empty text in the stream clears it. Enciphering
    // the empty text would leave something that is not empty.
    config->ParentalLockText.Set("old");
    ASSERT_TRUE(Read(*config, empty));
    EXPECT_TRUE(config->ParentalLockText.IsEmpty());
}

TEST_F(SystemConfigTest, CorruptStreamsFailWithoutCrashing)
{
    auto config = Make();
    Bytes stream = Write(*config);
    CReadFailureCounter failures;
    // Three different places: inside the first four-byte id, somewhere in the middle, and one byte
    // short, which cuts the end marker.
    for (size_t cut : {size_t(3), stream.size() / 3, stream.size() - 1})
    {
        auto back = Make();
        EXPECT_FALSE(Read(*back, Bytes(stream.begin(), stream.begin() + ptrdiff_t(cut)))) << cut;
    }
    // A count far beyond what the chunk holds.
    Bytes huge;
    // The count claims 268435455 texts while the payload ends right after it. The read has to fail
    // on that and not try to make room for them.
    Chunk(huge, 0x4E, Words({0x0FFFFFFF}));
    End(huge);
    auto back = Make();
    EXPECT_FALSE(Read(*back, huge));
    EXPECT_GE(failures.Calls(), 3u);
}

TEST_F(SystemConfigTest, ChunksAndMembersOfTheClass)
{
    auto config = Make();
    // As with the display, index 0 belongs to the parent class: the own chunks 00 to 5E are 95,
    // and the last of them has index 95.
    EXPECT_EQ(config->GetChunkCount(), 96u);
    EXPECT_EQ(config->GetChunkId(95), Base + 0x5E);
    EXPECT_EQ(config->GetChunkFlags(Base + 0x03), 0u);
    // Chunk 20 holds the display and carries the flags of a current chunk; 37 with the plain lock
    // text carries those of a retired one.
    EXPECT_EQ(config->GetChunkFlags(Base + 0x20), 0x13u);
    EXPECT_EQ(config->GetChunkFlags(Base + 0x37), 0x11u);
    EXPECT_STREQ(CSystemConfig::ClassInfo.FileSuffix, "SystemConfig.Hvk");
    EXPECT_EQ(CSystemConfig::ClassInfo.MemberCount, 90u);
    // The position in the table is checked along with the name, so a member inserted or moved
    // before these two shows up here. 0x59 is 89, the last of 90.
    EXPECT_STREQ(CSystemConfig::ClassInfo.Members[0x2D]->Name, "FileTransferEnableUnknownTypeLocators");
    EXPECT_STREQ(CSystemConfig::ClassInfo.Members[0x59]->Name, "AntiCheatServerUrl");
    EXPECT_EQ(CSystemConfig::ClassInfo.Members[0x38]->Flags, 0x33u);
}

// The object file on disk, with its override file.
class SystemConfigFileTest : public SystemEngineFixture
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because it provides the engine. With the disk roots set, a
        // ":user:" path reaches the files that WriteNative puts under "User".
        SystemEngineFixture::SetUp();
        SystemConfigDisplay_GetMachine() = SSystemConfigDisplayMachine();
        SetDiskRoots();
    }

    void Save(const std::string& path)
    {
        CSystemConfig* config = new CSystemConfig();
        // Holds a reference across the save, so the nod cannot go away while it is being written;
        // Release gives it back at the end.
        config->AddRef();
        config->Display->HemiProjection.ScaleXY = 9.0f; // never saved
        CSystemFid* fid = Engine->CreateFidByPath(nullptr, TestWide(path).GetView());
        // On failure this leaves just the helper, and the calling test goes on. The macro also
        // requires the helper to return void.
        ASSERT_TRUE(CSystemArchiveNod_SaveNodToFid(fid, config, 0, false));
        config->Release();
    }

    // Returns null when the load fails. Otherwise the result carries a reference taken here, and
    // the caller must release it.
    CSystemConfig* Load(const std::string& path)
    {
        CMwNod* nod = nullptr;
        if (!CSystemArchiveNod::LoadFromFileName(TestWide(path).GetView(), &nod, nullptr, SystemLoadMode_Full))
            return nullptr;
        EXPECT_TRUE(nod->IsA(CSystemConfig::ClassInfo.ClassId));
        nod->AddRef();
        return static_cast<CSystemConfig*>(nod);
    }
};

TEST_F(SystemConfigFileTest, OverrideFileNextToTheConfiguration)
{
    // The override is found by name: the same path with ".xml" in place of ".Hvk".
    Save(":user:\\Default.SystemConfig.Hvk");
    WriteNative("User/Default.SystemConfig.xml",
                "<config>\n"
                "  <render_hemi_proj Enabled=\"true\" DistOverRadius=\"2\" OffsetXY=\"0.5 0.25\"/>\n"
                "  <other ScaleXY=\"7\"/>\n"
                "  <render_hemi_proj DistOverRadius=\"3\" IntensCorrection=\"0.125\"/>\n"
                "</config>\n");
    CSystemConfig* config = Load(":user:\\Default.SystemConfig.Hvk");
    ASSERT_NE(config, nullptr);
    const SSystemHemiProjection& hemi = config->Display->HemiProjection;
    EXPECT_EQ(hemi.Enabled, 1u);
    // The second matching element replaces the 2 of the first, while values it does not mention,
    // such as Enabled and the offset, remain from the first.
    EXPECT_FLOAT_EQ(hemi.DistOverRadius, 3.0f);
    // The default: neither the 9 set before saving nor the 7 on the unrelated element may arrive
    // here.
    EXPECT_FLOAT_EQ(hemi.ScaleXY, 0.75f);
    EXPECT_FLOAT_EQ(hemi.OffsetXY.x, 0.5f);
    EXPECT_FLOAT_EQ(hemi.OffsetXY.y, 0.25f);
    EXPECT_FLOAT_EQ(hemi.IntensCorrection, 0.125f);
    // The saved configuration had no instance id yet: its load made one.
    EXPECT_EQ(config->Modified, 1u);
    config->Release();
}

TEST_F(SystemConfigFileTest, MissingOrBrokenOverrideChangesNothing)
{
    Save(":user:\\Plain.SystemConfig.Hvk");
    CSystemConfig* config = Load(":user:\\Plain.SystemConfig.Hvk");
    ASSERT_NE(config, nullptr);
    EXPECT_FLOAT_EQ(config->Display->HemiProjection.DistOverRadius, 1.5f);
    config->Release();

    Save(":user:\\Broken.SystemConfig.Hvk");
    // The text ends before the element is closed. Its one attribute is complete, yet nothing of a
    // file that cannot be parsed may be applied, and the configuration itself still loads.
    WriteNative("User/Broken.SystemConfig.xml", "<config><render_hemi_proj DistOverRadius=\"4\"");
    CLogCapture log;
    config = Load(":user:\\Broken.SystemConfig.Hvk");
    ASSERT_NE(config, nullptr);
    EXPECT_FLOAT_EQ(config->Display->HemiProjection.DistOverRadius, 1.5f);
    EXPECT_NE(log.Get().find("Could not load .xml"), std::string::npos);
    config->Release();
}

TEST_F(SystemConfigFileTest, HandWrittenOldFileIsConverted)
{
    // An object file of version 6 with a binary, uncompressed body: the
    // configuration's stream in the retired layouts of an old file.
    Bytes body;
    // Like the oldest layout but with a width and height in place of the index: textures 3, a
    // dropped word, shader 2, no antialiasing, refresh 85, sync off, fullscreen, filtering 2,
    // shadows 4.
    Chunk(body, 0x06, Words({1024, 768, 3, 0, 2, 0, 85, 0, 1, 2, 4, 0}));
    Chunk(body, 0x10, Words({2, 1, 0, 0}));
    Chunk(body, 0x37, Strings({"secret"}));
    End(body);
    // The version takes two bytes, low byte first, and the format letters follow directly.
    Bytes file = {'H', 'V', 'K', 6, 0, 'B', 'U', 'U', 'R'};
    Word(file, CSystemConfig::ClassInfo.ClassId);
    Word(file, 0); // no header chunks
    Word(file, 1); // one nod
    Word(file, 0); // no external references
    file.insert(file.end(), body.begin(), body.end());
    // Built from iterators, since the content has zero bytes and a plain C string would end at the
    // first of them.
    WriteNative("User/Old.SystemConfig.Hvk", std::string(file.begin(), file.end()));
    // "1" switches the flag on just as "true" does in the test above.
    WriteNative("User/Old.SystemConfig.xml", "<c><render_hemi_proj Enabled=\"1\" ScaleXY=\"0.5\"/></c>");

    CSystemConfig* config = Load(":user:\\Old.SystemConfig.Hvk");
    ASSERT_NE(config, nullptr);
    const CSystemConfigDisplay& d = *config->Display;
    EXPECT_EQ(d.ResolutionX, 1024u);
    EXPECT_EQ(d.ResolutionY, 768u);
    EXPECT_EQ(d.TexturesQuality, 3u);
    EXPECT_EQ(d.ShaderQuality, 2u);
    EXPECT_EQ(d.Antialiasing, 0u);
    EXPECT_EQ(d.RefreshRate, 85u);
    EXPECT_EQ(d.DisplaySync, 0u);
    EXPECT_EQ(d.DisplayMode, 0u);
    EXPECT_EQ(d.FilterAnisoQ, 1u);
    EXPECT_EQ(d.Shadows, 4u);
    EXPECT_EQ(config->KvCarQuality, 3u);
    EXPECT_EQ(config->KvOpponents, 1u);
    // Six letters and two zeros fill exactly one block.
    EXPECT_EQ(DecipherLockText(config->ParentalLockText), std::string("secret\0\0", 8));
    EXPECT_EQ(d.HemiProjection.Enabled, 1u);
    EXPECT_FLOAT_EQ(d.HemiProjection.ScaleXY, 0.5f);
    EXPECT_EQ(config->InstanceId.GetLength(), 32u);
    EXPECT_EQ(config->Modified, 1u);

    // Saved again, it holds only current chunks: no plain lock text.
    ASSERT_TRUE(CSystemArchiveNod_SaveNodToFid(config->Fid, config, 0, false));
    EXPECT_EQ(ReadNative("User/Old.SystemConfig.Hvk").find("secret"), std::string::npos);
    config->Release();
}

TEST_F(SystemConfigFileTest, CutFileFailsItsLoad)
{
    Save(":user:\\Cut.SystemConfig.Hvk");
    const std::string whole = ReadNative("User/Cut.SystemConfig.Hvk");
    // Makes sure that taking 20 from the size cannot wrap around and that a fair part of the file
    // is left.
    ASSERT_GT(whole.size(), 40u);
    WriteNative("User/Cut.SystemConfig.Hvk", whole.substr(0, whole.size() - 20));
    Engine->SetRootFolder(SystemFidRoot_User, Path("User").GetView());
    // A cut body must not hand out a half-filled configuration. Nothing is released here because
    // Load returned no nod.
    EXPECT_EQ(Load(":user:\\Cut.SystemConfig.Hvk"), nullptr);
}

} // namespace
