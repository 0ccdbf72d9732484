/*
 * Keeps the program's settings in one nod: it sets the defaults, reads and writes them as numbered
 * chunks, derives dependent values and describes the fields in a member table. The constructor
 * makes the normal and the safe display and then sets defaults, since the quality presets read the
 * active display. On a load, ArchiveChunk fills the fields chunk by chunk, and OnArchiveLoaded
 * then applies the XML overrides, settles the network speed and rates, and makes an instance id if
 * there is none. The same archive code serves reading and writing, so the order of its calls is
 * the file layout.
 */
#include "SystemConfig.h"

#include "ClassicBlowfishText.h"
#include "ClassicLog.h"
#include "ClassicRandom.h"
#include "FastStringFormat.h"
#include "FastStringInt.h"
#include "MwMemberTable.h"
#include "SystemBuildSettings.h"
#include "SystemConfigChunks.h"
#include "SystemConfigDisplay.h"
#include "SystemEngine.h"
#include "SystemFid.h"
#include "SystemFidFile.h"
#include "SystemFids.h"
#include "SystemGameFolders.h"
#include "SystemPath.h"
#include "SystemXml.h"

#include <cfloat>
#include <cmath>

// Does not own the configuration. The destructor of the object it points to resets it, so it is
// not left pointing at freed memory.
CSystemConfig* CurrentSystemConfig = nullptr;

namespace
{

// The same number as the class id given to MW_DEFINE_CLASS; the cases of ArchiveChunk are offsets
// from it and must agree with the chunk table.
constexpr u32 ChunkBase = 0x0B005000;

// One row for each network speed value, in bytes per second: 7168 is 56 * 1024 / 8, the 56 Kb
// modem. Row 0 only holds the place of the custom speed and is not read, because
// SystemConfig_GetSpeedRates turns speeds below 1 away.
struct SSpeedRow
{
    u32 Download;
    u32 Upload;
};

// The speed table's values, before the 7 / 8 that the stored rates take.
constexpr SSpeedRow SpeedTable[SystemNetworkSpeed_Count] = {
    {0, 0}, {7168, 4300}, {262144, 16384}, {786432, 49152}, {2097152, 131072}, {10485760, 655360},
};

} // namespace

// Gives seven eighths of the table's rates, or zero for both when the speed is custom or
// undefined. Speed 3 gives 786432 * 7 / 8 = 688128 down and 49152 * 7 / 8 = 43008 up. The
// multiplication comes first to lose less to rounding: 4300 * 7 / 8 is 3762, while 4300 / 8 * 7
// would be 3759.
void SystemConfig_GetSpeedRates(u32 speed, u32* upload, u32* download)
{
    if (speed < 1 || speed >= SystemNetworkSpeed_Count)
    {
        *upload = 0;
        *download = 0;
        return;
    }
    *upload = u32(u64(SpeedTable[speed].Upload) * 7 / 8);
    *download = u32(u64(SpeedTable[speed].Download) * 7 / 8);
}

// An empty text stays empty, so emptiness can still be told from the enciphered form. out must be
// another object than plain, because it is cleared before plain is read.
void SystemConfig_EncipherLockText(const CFastString& plain, CFastString& out)
{
    out.Clear();
    if (plain.IsEmpty())
        return;
    ClassicBlowfishKey* key = ClassicBlowfishKey_Create(SystemBuildSettings_LockTextKey);
    u64 iv = 0;
    ClassicBlowfish_EncipherText(key, plain, out, iv, true);
    ClassicBlowfishKey_Destroy(key);
}

// Both displays exist from here until the destructor, which is why GetActiveDisplay and the
// presets use them without a null check. SetDefaults has to come last: it resets Display and reads
// the active one.
CSystemConfig::CSystemConfig()
{
    // Made directly, not through the class registry.
    Display = new CSystemConfigDisplay();
    // The configuration's own reference, given back in the destructor; the same holds for
    // DisplaySafe.
    Display->AddRef();
    DisplaySafe = new CSystemConfigDisplay();
    DisplaySafe->AddRef();
    DisplaySafe->SetSafeDefaults(640, 480);
    SetDefaults();
}

CSystemConfig::~CSystemConfig()
{
    // Only the current configuration clears the pointer; destroying any other instance leaves it
    // alone.
    if (CurrentSystemConfig == this)
        CurrentSystemConfig = nullptr;
    Display->Release();
    DisplaySafe->Release();
}

MW_DEFINE_CLASS(CSystemConfig, 0x0B005000, MwClass_Creatable, "SystemConfig.Hvk");

// Every chunk number from 00 to 5E: current ones (written in this order),
// retired ones (read and converted), and 03, which holds nothing.
MW_DEFINE_CHUNKS(CSystemConfig,
    {0x0B005000, MwChunk_SkippableReadOnly},
    {0x0B005001, MwChunk_SkippableReadOnly},
    {0x0B005002, MwChunk_SkippableReadOnly},
    {0x0B005003, 0},
    {0x0B005004, MwChunk_SkippableReadOnly},
    {0x0B005005, MwChunk_SkippableReadOnly},
    {0x0B005006, MwChunk_SkippableReadOnly},
    {0x0B005007, MwChunk_SkippableReadOnly},
    {0x0B005008, MwChunk_SkippableReadWrite},
    {0x0B005009, MwChunk_SkippableReadWrite},
    {0x0B00500A, MwChunk_SkippableReadOnly},
    {0x0B00500B, MwChunk_SkippableReadWrite},
    {0x0B00500C, MwChunk_SkippableReadOnly},
    {0x0B00500D, MwChunk_SkippableReadOnly},
    {0x0B00500E, MwChunk_SkippableReadOnly},
    {0x0B00500F, MwChunk_SkippableReadOnly},
    {0x0B005010, MwChunk_SkippableReadOnly},
    {0x0B005011, MwChunk_SkippableReadOnly},
    {0x0B005012, MwChunk_SkippableReadOnly},
    {0x0B005013, MwChunk_SkippableReadOnly},
    {0x0B005014, MwChunk_SkippableReadOnly},
    {0x0B005015, MwChunk_SkippableReadOnly},
    {0x0B005016, MwChunk_SkippableReadOnly},
    {0x0B005017, MwChunk_SkippableReadOnly},
    {0x0B005018, MwChunk_SkippableReadOnly},
    {0x0B005019, MwChunk_SkippableReadOnly},
    {0x0B00501A, MwChunk_SkippableReadOnly},
    {0x0B00501B, MwChunk_SkippableReadOnly},
    {0x0B00501C, MwChunk_SkippableReadOnly},
    {0x0B00501D, MwChunk_SkippableReadOnly},
    {0x0B00501E, MwChunk_SkippableReadOnly},
    {0x0B00501F, MwChunk_SkippableReadOnly},
    {0x0B005020, MwChunk_SkippableReadWrite},
    {0x0B005021, MwChunk_SkippableReadOnly},
    {0x0B005022, MwChunk_SkippableReadOnly},
    {0x0B005023, MwChunk_SkippableReadOnly},
    {0x0B005024, MwChunk_SkippableReadOnly},
    {0x0B005025, MwChunk_SkippableReadOnly},
    {0x0B005026, MwChunk_SkippableReadOnly},
    {0x0B005027, MwChunk_SkippableReadOnly},
    {0x0B005028, MwChunk_SkippableReadOnly},
    {0x0B005029, MwChunk_SkippableReadOnly},
    {0x0B00502A, MwChunk_SkippableReadOnly},
    {0x0B00502B, MwChunk_SkippableReadWrite},
    {0x0B00502C, MwChunk_SkippableReadOnly},
    {0x0B00502D, MwChunk_SkippableReadOnly},
    {0x0B00502E, MwChunk_SkippableReadOnly},
    {0x0B00502F, MwChunk_SkippableReadOnly},
    {0x0B005030, MwChunk_SkippableReadOnly},
    {0x0B005031, MwChunk_SkippableReadOnly},
    {0x0B005032, MwChunk_SkippableReadOnly},
    {0x0B005033, MwChunk_SkippableReadOnly},
    {0x0B005034, MwChunk_SkippableReadOnly},
    {0x0B005035, MwChunk_SkippableReadOnly},
    {0x0B005036, MwChunk_SkippableReadOnly},
    {0x0B005037, MwChunk_SkippableReadOnly},
    {0x0B005038, MwChunk_SkippableReadOnly},
    {0x0B005039, MwChunk_SkippableReadOnly},
    {0x0B00503A, MwChunk_SkippableReadWrite},
    {0x0B00503B, MwChunk_SkippableReadOnly},
    {0x0B00503C, MwChunk_SkippableReadOnly},
    {0x0B00503D, MwChunk_SkippableReadOnly},
    {0x0B00503E, MwChunk_SkippableReadWrite},
    {0x0B00503F, MwChunk_SkippableReadOnly},
    {0x0B005040, MwChunk_SkippableReadOnly},
    {0x0B005041, MwChunk_SkippableReadOnly},
    {0x0B005042, MwChunk_SkippableReadOnly},
    {0x0B005043, MwChunk_SkippableReadOnly},
    {0x0B005044, MwChunk_SkippableReadOnly},
    {0x0B005045, MwChunk_SkippableReadWrite},
    {0x0B005046, MwChunk_SkippableReadOnly},
    {0x0B005047, MwChunk_SkippableReadWrite},
    {0x0B005048, MwChunk_SkippableReadWrite},
    {0x0B005049, MwChunk_SkippableReadWrite},
    {0x0B00504A, MwChunk_SkippableReadWrite},
    {0x0B00504B, MwChunk_SkippableReadOnly},
    {0x0B00504C, MwChunk_SkippableReadOnly},
    {0x0B00504D, MwChunk_SkippableReadOnly},
    {0x0B00504E, MwChunk_SkippableReadOnly},
    {0x0B00504F, MwChunk_SkippableReadWrite},
    {0x0B005050, MwChunk_SkippableReadWrite},
    {0x0B005051, MwChunk_SkippableReadWrite},
    {0x0B005052, MwChunk_SkippableReadWrite},
    {0x0B005053, MwChunk_SkippableReadOnly},
    {0x0B005054, MwChunk_SkippableReadWrite},
    {0x0B005055, MwChunk_SkippableReadWrite},
    {0x0B005056, MwChunk_SkippableReadWrite},
    {0x0B005057, MwChunk_SkippableReadOnly},
    {0x0B005058, MwChunk_SkippableReadWrite},
    {0x0B005059, MwChunk_SkippableReadWrite},
    {0x0B00505A, MwChunk_SkippableReadWrite},
    {0x0B00505B, MwChunk_SkippableReadWrite},
    {0x0B00505C, MwChunk_SkippableReadWrite},
    {0x0B00505D, MwChunk_SkippableReadWrite},
    {0x0B00505E, MwChunk_SkippableReadWrite});

// The body of chunk 5E, called after its version has been accepted. Each call reads or writes one
// value, so moving, adding or removing a call changes the layout, and files already written would
// be read out of step.
void CSystemConfig::ArchiveNetwork(CClassicArchive* a)
{
    SystemConfigChunk_Bool(a, &NetworkUseProxy);
    a->DoString(&NetworkProxyLogin);
    if (a->IsWriting)
    {
        // The password keeps its place in the layout but is never stored.
        SystemConfigChunk_DroppedString(a);
    }
    else
        a->DoString(&NetworkProxyPassword);
    SystemConfigChunk_Nat(a, &NetworkServerPort);
    SystemConfigChunk_Nat(a, &NetworkP2PServerPort);
    SystemConfigChunk_Nat(a, &NetworkClientPort);
    SystemConfigChunk_Nat(a, &NetworkServerBroadcastLength);
    SystemConfigChunk_Bool(a, &NetworkForceUseLocalAddress);
    a->DoString(&NetworkForceServerAddress);
    // The rates are stored next to the speed because a custom speed has no table row to recover
    // them from. For a defined speed, OnArchiveLoaded replaces them with the table's rates.
    SystemConfigChunk_Nat(a, &NetworkDownloadRate);
    SystemConfigChunk_Nat(a, &NetworkUploadRate);
    SystemConfigChunk_Bool(a, &NetworkUseNatUPnP);
    SystemConfigChunk_Bool(a, &NetworkExtraFlag);
    a->DoString(&NetworkLastUsedMSAddress);
    a->DoString(&NetworkLastUsedMSPath);
    NetworkValues.Archive(a);
    SystemConfigChunk_Nat(a, &NetworkSpeed);
}

// Reads or writes one chunk, depending on the archive's direction. The numbered cases are exactly
// the chunks marked MwChunk_SkippableReadWrite in the table above, so a new current chunk needs an
// entry there and a case here. A field added to an existing chunk without a version would make
// older files unreadable from that point on.
void CSystemConfig::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    CClassicArchive* a = archive;
    switch (chunkId)
    {
        case ChunkBase + 0x08:
            a->DoString(&FilterText);
            break;
        case ChunkBase + 0x09:
            // Six strings keep their places in the layout, but no field receives them.
            for (u32 i = 0; i < 6; i++)
                SystemConfigChunk_DroppedString(a);
            break;
        case ChunkBase + 0x0B:
            // The stored order is sea, team mates, stem, boat, which differs from the column order
            // of SailRows (sea, boat, team mates, stem).
            SystemConfigChunk_Nat(a, &QorlSeaQuality);
            SystemConfigChunk_Nat(a, &QorlTeamMate);
            SystemConfigChunk_Nat(a, &QorlStem);
            SystemConfigChunk_Nat(a, &QorlBoatQuality);
            break;
        case ChunkBase + 0x20:
            // The mode is stored with the normal display only. DisplaySafe is not part of this
            // chunk and keeps what the constructor gave it.
            SystemConfigChunk_Bool(a, &IsSafeMode);
            Display->Archive(a);
            break;
        case ChunkBase + 0x2B:
            // A number and not a flag, as it has three states: see AdvertisingLabels.
            SystemConfigChunk_Nat(a, &Advertising_Enabled);
            SystemConfigChunk_Bool(a, &Advertising_DisabledByUser);
            a->DoReal(&Advertising_TunningCoef);
            break;
        case ChunkBase + 0x3A:
            a->DoString(&CheckText1);
            a->DoString(&CheckText2);
            SystemConfigChunk_Nat(a, &CheckIntervalSeconds);
            LastCheckStamp.Archive(a);
            break;
        case ChunkBase + 0x3E:
            SavedStamp.Archive(a);
            // Raw bytes without a length before them, so the size of SavedBytes is part of the
            // layout.
            a->DoData(SavedBytes, sizeof(SavedBytes));
            break;
        case ChunkBase + 0x45:
            SystemConfigChunk_Bool(a, &InputsAlternateMethod);
            SystemConfigChunk_Bool(a, &InputsFreezeUnusedAxes);
            SystemConfigChunk_Bool(a, &InputsEnableRumble);
            SystemConfigChunk_Bool(a, &InputsCaptureKeyboard);
            break;
        case ChunkBase + 0x47:
            SystemConfigChunk_Bool(a, &PlayerExtraFlag);
            break;
        case ChunkBase + 0x48:
            SystemConfigChunk_Bool(a, &ProfileEnableMulti);
            a->DoString(&ProfileName);
            break;
        case ChunkBase + 0x49:
            PlayerStamp.Archive(a);
            break;
        case ChunkBase + 0x4A:
            SystemConfigChunk_Bool(a, &IsIgnorePlayerSkins);
            SystemConfigChunk_Bool(a, &IsSkipRollingDemo);
            SystemConfigChunk_Nat(a, &PlayerInfoExtra);
            SystemConfigChunk_Nat(a, &PlayerInfoDisplayType);
            SystemConfigChunk_Nat(a, &PlayerInfoDisplaySize);
            break;
        case ChunkBase + 0x4F:
            SystemConfigChunk_Bool(a, &AudioEnabled);
            a->DoReal(&AudioSoundVolume);
            a->DoReal(&AudioMusicVolume);
            SystemConfigChunk_Nat(a, &AudioGlobalQuality);
            SystemConfigChunk_Nat(a, &AudioAcceleration_Dx9);
            SystemConfigChunk_Nat(a, &AudioQuality3d_Dx9);
            SystemConfigChunk_Bool(a, &AudioUseEFX);
            SystemConfigChunk_Bool(a, &AudioDisableDoppler);
            SystemConfigChunk_Bool(a, &AudioExtraFlag);
            SystemConfigChunk_Nat(a, &AudioSpeakerConfig);
            a->DoString(&AudioDevice_Oal);
            break;
        case ChunkBase + 0x50:
            SystemConfigChunk_Bool(a, &EdDontConnect);
            break;
        case ChunkBase + 0x51:
            a->DoString(&ProfileExtraText);
            break;
        case ChunkBase + 0x52:
            SystemConfigChunk_Nat(a, &KvCarQuality);
            SystemConfigChunk_Nat(a, &KvCarParticlesQuality);
            SystemConfigChunk_Nat(a, &PlayerShadow);
            SystemConfigChunk_Nat(a, &PlayerOcclusion);
            SystemConfigChunk_Nat(a, &KvOpponents);
            SystemConfigChunk_Nat(a, &KvMaxOpponents);
            SystemConfigChunk_Nat(a, &KvBackgroundQuality);
            break;
        case ChunkBase + 0x54:
            SystemConfigChunk_Bool(a, &FileTransferEnableDownload);
            SystemConfigChunk_Bool(a, &FileTransferEnableUpload);
            // Stored with its full 64 bits, although the member table shows only the low 32.
            a->DoNat64(&FileTransferMaxCacheSize);
            SystemConfigChunk_Bool(a, &FileTransferExtraFlag);
            SystemConfigChunk_Bool(a, &EnableLocators);
            SystemConfigChunk_Bool(a, &AutoUpdateFromLocator);
            SystemConfigChunk_Bool(a, &AutoUpdateFromLocatorAtInternetConnection);
            a->DoString(&AutoUpdateLocatorDBUrl);
            a->DoString(&BlackListUrl);
            SystemConfigChunk_Bool(a, &EnableCrashLogUpload);
            break;
        case ChunkBase + 0x55:
            // The text is archived in the form the field holds; nothing is enciphered or
            // deciphered on this path.
            a->DoString(&ParentalLockText);
            SystemConfigChunk_Bool(a, &ParentalLockOption1);
            SystemConfigChunk_Bool(a, &ParentalLockOption2);
            SystemConfigChunk_Bool(a, &ParentalLockOption3);
            SystemConfigChunk_Bool(a, &ParentalLockOption4);
            break;
        case ChunkBase + 0x56:
            // Six values, of which only the second and the fifth have fields. The placeholders
            // around them keep those two at their positions.
            SystemConfigChunk_PlaceholderBool(a);
            SystemConfigChunk_Bool(a, &AudioUseHRTF);
            SystemConfigChunk_Placeholder(a);
            SystemConfigChunk_Placeholder(a);
            SystemConfigChunk_Bool(a, &AudioSoundHdr);
            SystemConfigChunk_PlaceholderBool(a);
            break;
        case ChunkBase + 0x58:
            SystemConfigChunk_Nat(a, &ExtraNatural);
            break;
        case ChunkBase + 0x59:
            // The number of switches and their order are part of the layout. They run in threes
            // (download, upload, locators), in the order of member indexes 0x19 to 0x2D.
            for (u32& value : FileTransferSwitches)
                SystemConfigChunk_Bool(a, &value);
            break;
        case ChunkBase + 0x5A:
            SystemConfigChunk_Bool(a, &DisableReplayRecording);
            SystemConfigChunk_Bool(a, &ReplayExtraFlag1);
            SystemConfigChunk_Bool(a, &ReplayExtraFlag2);
            SystemConfigChunk_Bool(a, &ReplayExtraFlag3);
            SystemConfigChunk_Nat(a, &ReplayExtraValue1);
            SystemConfigChunk_Nat(a, &ReplayExtraValue2);
            SystemConfigChunk_Nat(a, &ReplayExtraValue3);
            a->DoString(&ReplayExtraText1);
            a->DoString(&ReplayExtraText2);
            a->DoReal(&ReplayExtraReal1);
            a->DoReal(&ReplayExtraReal2);
            break;
        case ChunkBase + 0x5B:
        {
            // Version 1 is what this code offers when writing; the address is read or written only
            // if ArchiveChunkVersion accepts the version. The chunks 5C, 5D and 5E follow the same
            // pattern.
            u32 version = 1;
            if (CMwNod::ArchiveChunkVersion(a, chunkId, &version))
                a->DoString(&AntiCheatServerUrl);
            break;
        }
        case ChunkBase + 0x5C:
        {
            u32 version = 0;
            if (CMwNod::ArchiveChunkVersion(a, chunkId, &version))
                SystemConfigChunk_Nat(a, &ExtraLevel);
            break;
        }
        case ChunkBase + 0x5D:
        {
            u32 version = 0;
            if (CMwNod::ArchiveChunkVersion(a, chunkId, &version))
                a->DoString(&InstanceId);
            break;
        }
        case ChunkBase + 0x5E:
        {
            // Versions 0 and 1 share one layout.
            u32 version = 1;
            if (CMwNod::ArchiveChunkVersion(a, chunkId, &version))
                ArchiveNetwork(a);
            break;
        }
        // Listed so that it ends here and does not reach the retired chunks or the base class.
        case MwChunk_NoChunk:
            break;
        default:
            // Retired numbers are tried first; only what ArchiveRetiredChunk does not recognise
            // goes on to the base class.
            if (!ArchiveRetiredChunk(a, chunkId))
                Super::ArchiveChunk(archive, chunkId);
            break;
    }
}

// Completes a load, in an order that matters. Modified is cleared first, so that afterwards it
// tells whether this method made a new instance id. The XML overrides do not set it.
void CSystemConfig::OnArchiveLoaded()
{
    Modified = 0;
    LoadXmlOverrides();
    // An undefined speed must be mapped before SetNetworkSpeed runs: that call would set both
    // rates to zero for it, and the download rate is what the mapping works from.
    if (NetworkSpeed >= SystemNetworkSpeed_Count)
        MapUndefinedNetworkSpeed();
    // Called even when the speed is unchanged, to bring the stored rates in line with the table.
    // For the custom speed the rates read from the file stay.
    SetNetworkSpeed(NetworkSpeed);
    // An id that was loaded is kept, so it stays the same from one load to the next. A newly made
    // one marks the configuration as modified.
    if (InstanceId.IsEmpty() && GenerateInstanceId())
        Modified = 1;
}

void CSystemConfig::MapUndefinedNetworkSpeed()
{
    NetworkSpeed = 1;
    // Slow rates stay at speed 1. The test also keeps a rate of zero away from the division below.
    if (NetworkDownloadRate <= 7167)
        return;
    const f64 rate = f64(NetworkDownloadRate);
    // Higher than the ratio of the best match can be: even the largest 32-bit rate is only about
    // 468 times that of speed 5, so the loop always settles on a speed.
    f64 best = 100000.0;
    for (u32 speed = 1; speed < SystemNetworkSpeed_Count; speed++)
    {
        u32 upload = 0, download = 0;
        SystemConfig_GetSpeedRates(speed, &upload, &download);
        const f64 d = f64(download);
        // The larger over the smaller, so it is at least 1 whichever side the rate lies on. A
        // ratio judges differently from a difference: 1200000 is nearer to speed 3 by subtraction
        // (511872 against 635008), but nearer to speed 4 by ratio (1.53 against 1.74).
        const f64 ratio = std::max(d, rate) / std::min(d, rate);
        // On a tie the slower speed stays.
        if (ratio < best)
        {
            best = ratio;
            NetworkSpeed = speed;
        }
    }
}

// Used by the constructor, and usable as a reset, but not a full one. The safe mode flag, the
// proxy login and password, the profile, the parental lock text and options, and the instance id
// are not touched and keep their values. Display must be reset before the two presets are applied,
// since they read the display's settings.
void CSystemConfig::SetDefaults()
{
    FilterText.Set("**");
    Language.Set(CSystemEngine_GetLanguage());
    ResetDisplay();

    NetworkUseProxy = 0;
    NetworkServerPort = 2350;
    NetworkP2PServerPort = 3450;
    NetworkClientPort = 0;
    NetworkServerBroadcastLength = 50;
    NetworkForceUseLocalAddress = 0;
    NetworkForceServerAddress.Set("0.0.0.0:0");
    NetworkUseNatUPnP = 0;
    // Also fills both rates: 688128 down and 43008 up.
    SetNetworkSpeed(3);
    NetworkExtraFlag = 1;
    NetworkLastUsedMSAddress.Clear();
    NetworkLastUsedMSPath.Clear();
    EnableCrashLogUpload = 1;
    BlackListUrl.Clear();
    AntiCheatServerUrl.Clear();

    FileTransferEnableDownload = 1;
    FileTransferEnableUpload = 1;
    // 600 * 1024 * 1024 bytes, which is 600 MB.
    FileTransferMaxCacheSize = 629145600;
    FileTransferExtraFlag = 1;
    EnableLocators = 1;
    AutoUpdateFromLocator = 1;
    AutoUpdateFromLocatorAtInternetConnection = 0;
    AutoUpdateLocatorDBUrl.Clear();
    for (u32& value : FileTransferSwitches)
        value = 1;

    AudioEnabled = 1;
    // -10 dB.
    f32 volume = std::exp(-1.1512925f);
    // Anything under 0.0001 (-80 dB) counts as silence. The present default is about 0.316 and
    // passes unchanged.
    if (volume < 0.0001f)
        volume = 0.0f;
    AudioSoundVolume = volume;
    AudioMusicVolume = volume;
    AudioSoundHdr = 0;
    AudioAcceleration_Dx9 = 0;
    AudioQuality3d_Dx9 = 0;
    AudioDevice_Oal.Set("|Device|Default");
    AudioUseEFX = 1;
    AudioUseHRTF = 0;
    AudioDisableDoppler = 0;
    AudioExtraFlag = 0;
    AudioSpeakerConfig = 0;
    AudioGlobalQuality = 1;
    ExtraNatural = 0;

    IsIgnorePlayerSkins = IsSkipRollingDemo = DisableReplayRecording = PlayerInfoExtra = 0;
    // The middle of the range 1 to 5 that the member table allows. The type 2 below is "Avatar and
    // Name".
    PlayerInfoDisplaySize = 3;
    PlayerInfoDisplayType = 2;
    PlayerExtraFlag = 0;
    PlayerStamp.Clear();

    // These values stand when ApplySailPreset finds no level between 1 and 4 and returns without
    // writing.
    QorlSeaQuality = QorlBoatQuality = QorlTeamMate = QorlStem = 1;
    ApplySailPreset();
    KvCarQuality = 1;
    KvCarParticlesQuality = 1;
    PlayerShadow = 1;
    PlayerOcclusion = 2;
    KvOpponents = 1;
    // Replaces the background quality that the sail preset may just have set, since both presets
    // share this one field. ApplyKvPreset can replace it once more.
    KvBackgroundQuality = 2;
    // The largest value, in effect no limit, unless the preset below brings it down to between 4
    // and 16.
    KvMaxOpponents = 0xFFFFFFFFu;
    // Has to follow the assignments above, or they would undo the preset. KvOpponents is not part
    // of a preset and stays 1.
    ApplyKvPreset();
    ExtraLevel = 100;

    InputsAlternateMethod = 0;
    InputsFreezeUnusedAxes = 1;
    InputsEnableRumble = 1;
    InputsCaptureKeyboard = 0;
    Advertising_Enabled = 1;
    Advertising_DisabledByUser = 0;
    Advertising_TunningCoef = 0.0f;

    CheckText1.Clear();
    CheckText2.Clear();
    // One day: 24 * 60 * 60 seconds.
    CheckIntervalSeconds = 86400;
    LastCheckStamp.FromFileTime(0);
    SavedStamp.Clear();
    for (u8& byte : SavedBytes)
        byte = 0;
    // State of the running program: no case of ArchiveChunk stores it.
    Dynamic_ParentalLock_IsLocked = 0;
}

// Does nothing in safe mode, so the settings of the normal display survive a reset made while the
// safe one is active.
void CSystemConfig::ResetDisplay()
{
    if (!IsSafeMode && Display)
        Display->ResetToAuto();
}

// Sets the speed and the rates that go with it. The custom speed leaves the rates as they are, for
// the caller to choose; an undefined speed is stored as given, with both rates zero. Assigning
// NetworkSpeed directly leaves the old rates in place.
void CSystemConfig::SetNetworkSpeed(u32 speed)
{
    NetworkSpeed = speed;
    if (speed != SystemNetworkSpeed_Custom)
        SystemConfig_GetSpeedRates(speed, &NetworkUploadRate, &NetworkDownloadRate);
}

// The display that the current mode uses. It remains owned by the configuration: no reference is
// added for the caller.
CSystemConfigDisplay* CSystemConfig::GetActiveDisplay() const
{
    return IsSafeMode ? DisplaySafe : Display;
}

namespace
{

// What one display preset sets for the Kv fields. The numbers are positions in the label lists
// further down, except MaxOpponents, which is a count.
struct SKvRow
{
    u32 CarQuality;
    u32 CarParticlesQuality;
    u32 PlayerShadow;
    u32 PlayerOcclusion;
    u32 MaxOpponents;
    u32 BackgroundQuality;
};

// Row 0 belongs to preset 1. Preset 3, for example, gives car quality 2 ("High, Medium
// Opponents"), particles 1 ("All Medium"), shadow and occlusion 2 ("All"), 10 opponents and
// background 1 ("Medium").
constexpr SKvRow KvRows[4] = {
    {0, 0, 1, 1, 4, 0},
    {1, 1, 1, 2, 6, 0},
    {2, 1, 2, 2, 10, 1},
    {2, 3, 2, 2, 16, 2},
};

// Sea, boat, team mates, stem and background quality of levels 1 to 4.
constexpr u32 SailRows[4][5] = {
    {0, 1, 1, 1, 0},
    {1, 1, 1, 1, 1},
    {2, 2, 2, 2, 2},
    {3, 2, 2, 2, 2},
};

} // namespace

// Copies the row of the active display's preset into the fields. KvOpponents has no column and is
// left alone.
void CSystemConfig::ApplyKvPreset()
{
    const u32 preset = GetActiveDisplay()->Preset;
    // Any other preset changes nothing. The test also guards the index: 0 - 1 would wrap round to
    // a huge row number.
    if (preset < 1 || preset > 4)
        return;
    const SKvRow& row = KvRows[preset - 1];
    KvCarQuality = row.CarQuality;
    KvCarParticlesQuality = row.CarParticlesQuality;
    PlayerShadow = row.PlayerShadow;
    PlayerOcclusion = row.PlayerOcclusion;
    KvMaxOpponents = row.MaxOpponents;
    KvBackgroundQuality = row.BackgroundQuality;
}

// Finds a level from 1 to 4 and copies its row. A customised display gives its Preset as the
// level; otherwise AutoScale decides, with 0 giving level 1, 2 giving level 3 and any other value
// level 2. AutoScale 2 therefore selects the third row and sets all five values to 2. Level 4 can
// only come from a customised display.
void CSystemConfig::ApplySailPreset()
{
    const CSystemConfigDisplay* display = GetActiveDisplay();
    u32 level = 2;
    if (display->Customize)
        level = display->Preset;
    else if (display->AutoScale == 0)
        level = 1;
    else if (display->AutoScale == 2)
        level = 3;
    // Only a Preset can lie outside the range; the fields then keep their values.
    if (level < 1 || level > 4)
        return;
    const u32* row = SailRows[level - 1];
    QorlSeaQuality = row[0];
    QorlBoatQuality = row[1];
    QorlTeamMate = row[2];
    QorlStem = row[3];
    // The same field that ApplyKvPreset writes, so whichever preset is applied last decides it.
    KvBackgroundQuality = row[4];
}

// Makes the id from 16 random bytes written as 32 hexadecimal digits. The length check reports a
// text that was not made in full; the caller then does not mark the configuration as modified.
bool CSystemConfig::GenerateInstanceId()
{
    u8 bytes[16];
    ClassicRandom_FillBytes(bytes, sizeof(bytes));
    FastString_SetHex16(InstanceId, bytes, false);
    return InstanceId.GetLength() == 32;
}

namespace
{

constexpr const char* OverrideSuffix = ".SystemConfig.xml";

// Copies the attributes of one element into the projection settings. The bounds of -FLT_MAX and
// FLT_MAX mean that no finite number is refused for being out of range.
void ReadHemiProjection(const tinyxml2::XMLElement* elem, SSystemHemiProjection& hemi)
{
    SystemXml_ReadBoolAttribute(elem, "Enabled", &hemi.Enabled, nullptr);
    SystemXml_ReadRealAttribute(elem, "DistOverRadius", &hemi.DistOverRadius, nullptr, -FLT_MAX, FLT_MAX);
    SystemXml_ReadRealAttribute(elem, "ScaleXY", &hemi.ScaleXY, nullptr, -FLT_MAX, FLT_MAX);
    SystemXml_ReadVec2Attribute(elem, "OffsetXY", &hemi.OffsetXY);
    SystemXml_ReadRealAttribute(elem, "IntensCorrection", &hemi.IntensCorrection, nullptr, -FLT_MAX, FLT_MAX);
}

// Letter case counts here: a name ending in ".systemconfig.xml" does not match. Each suffix byte
// is widened through u8, so that it is not sign-extended before the comparison with a 16-bit unit.
bool EndsWithAscii(const CFastStringInt& text, const char* suffix)
{
    const u32 length = u32(std::strlen(suffix));
    // Without this the tail pointer would start before the text.
    if (text.GetLength() < length)
        return false;
    const u16* tail = text.GetText() + text.GetLength() - length;
    for (u32 i = 0; i < length; i++)
        if (tail[i] != u16(u8(suffix[i])))
            return false;
    return true;
}

} // namespace

// Looks in the configuration's own folder for an XML file named after it and applies the settings
// found there. A configuration in "Local.Hvk" looks for "Local.Hvk.SystemConfig.xml". The file is
// optional: without an engine, a fid, a parent folder or such a file, the loaded settings stay as
// they are.
void CSystemConfig::LoadXmlOverrides()
{
    CSystemEngine* engine = SystemEngine_Get();
    CSystemFid* fid = engine ? engine->GetNodFid(this) : nullptr;
    const CFastStringInt* fileName = CSystemFid_GetFileName(fid);
    if (!fid || !fid->Parent || !fileName)
        return;
    CFastStringInt name;
    SystemPath_GetFileName(fileName->GetView(), name);
    // A name that already carries the suffix is used as it is, not extended a second time.
    if (!EndsWithAscii(name, OverrideSuffix))
        name.AppendAscii(OverrideSuffix, u32(std::strlen(OverrideSuffix)));
    CSystemFid* xmlFid = fid->Parent->GetFidByPath(name.GetView(), true);
    if (!xmlFid)
        return;

    tinyxml2::XMLDocument doc;
    CFastString error;
    // A file that cannot be loaded is logged and otherwise ignored, so it does not make the load
    // of the configuration fail.
    if (!SystemXml_LoadFid(xmlFid, doc, &error))
    {
        // The message may end in line breaks, which would leave blank lines in the log.
        error.TrimRight("\r\n");
        ClassicLog_LogLine(error.GetText());
        return;
    }
    const tinyxml2::XMLElement* root = doc.RootElement();
    if (!root)
        return;
    // Elements with other names are skipped without a message. If the element occurs more than
    // once, all are read in order, so later attributes replace earlier ones. The values go to the
    // normal display, even in safe mode.
    for (const tinyxml2::XMLElement* elem = root->FirstChildElement(); elem; elem = elem->NextSiblingElement())
        if (std::strcmp(elem->Name(), "render_hemi_proj") == 0)
            ReadHemiProjection(elem, Display->HemiProjection);
}

namespace
{

// In this list and those below, a label's position is the number stored in the field and in files.
// New labels therefore go at the end; inserting or reordering would change the meaning of saved
// settings.
constexpr const char* NetworkSpeedLabels[] = {"|NetworkSpeed|Custom",  "|NetworkSpeed|Modem 56Kb",
                                              "|NetworkSpeed|DSL 2Mb", "|NetworkSpeed|DSL 8Mb",
                                              "|NetworkSpeed|DSL 20Mb", "|NetworkSpeed|Fiber 100Mb"};
constexpr const char* PlayerInfoDisplayTypeLabels[] = {"Name", "Avatar", "Avatar and Name"};
constexpr const char* SeaQualityLabels[] = {"|SeaQuality|Low", "|SeaQuality|Medium", "|SeaQuality|High",
                                            "|SeaQuality|Very High"};
constexpr const char* BoatQualityLabels[] = {"|BoatQuality|All Low", "|BoatQuality|Low Opponents",
                                             "|BoatQuality|All High"};
// Serves both QorlTeamMate and QorlStem.
constexpr const char* TeamMatesLabels[] = {"|TeamMates|None", "|TeamMates|My Boat", "|TeamMates|All Boats"};
// The presets in KvRows go no higher than 2, so "All High" has to be chosen by hand.
constexpr const char* CarQualityLabels[] = {"|CarQuality|All Low", "|CarQuality|Medium, Low Opponents",
                                            "|CarQuality|High, Medium Opponents", "|CarQuality|All High"};
constexpr const char* CarParticlesQualityLabels[] = {
    "|CarParticlesQuality|All Low", "|CarParticlesQuality|All Medium", "|CarParticlesQuality|High, Medium Opponents",
    "|CarParticlesQuality|All High"};
constexpr const char* PlayerShadowLabels[] = {"|PlayerShadow|None", "|PlayerShadow|Me", "|PlayerShadow|All"};
constexpr const char* PlayerOcclusionLabels[] = {"|PlayerOcclusion|None", "|PlayerOcclusion|Me",
                                                 "|PlayerOcclusion|All"};
constexpr const char* OpponentsLabels[] = {"|Opponents|Always Visible", "|Opponents|Hide Too Close"};
constexpr const char* BackgroundQualityLabels[] = {"|BackgroundQuality|Low", "|BackgroundQuality|Medium",
                                                   "|BackgroundQuality|High"};
constexpr const char* AudioQualityLabels[] = {"|AudioQuality|Low", "|AudioQuality|Normal", "|AudioQuality|High"};
constexpr const char* AudioAccelerationLabels[] = {"|Audio|Auto", "|Audio|HardwareOnly", "|Audio|SoftwareOnly"};
constexpr const char* AudioQuality3dLabels[] = {"|Audio|NoHrtf", "|Audio|HrtfLight", "|Audio|HrtfFull"};
constexpr const char* SpeakerLabels[] = {
    "|Speaker|Use system config", "|Speaker|Mono",        "|Speaker|Headphone", "|Speaker|Stereo min",
    "|Speaker|Stereo narrow",     "|Speaker|Stereo wide", "|Speaker|Stereo max", "|Speaker|Quad",
    "|Speaker|Surround",          "|Speaker|5.1",         "|Speaker|7.1",       "|Speaker|No speakers"};
constexpr const char* AdvertisingLabels[] = {"Disabled", "Configurable", "Forced"};

// Builds the description of an enumeration from the label list with the same prefix: NetworkSpeed
// makes NetworkSpeedEnum from NetworkSpeedLabels, under the name "CSystemConfig::ENetworkSpeed::".
// The count comes from the list itself, so it follows when a label is added.
#define SYSTEM_CONFIG_ENUM(Name) \
    constexpr SMwClassEnum Name##Enum = {"CSystemConfig::E" #Name "::", u32(std::size(Name##Labels)), Name##Labels}
SYSTEM_CONFIG_ENUM(NetworkSpeed);
SYSTEM_CONFIG_ENUM(PlayerInfoDisplayType);
SYSTEM_CONFIG_ENUM(SeaQuality);
SYSTEM_CONFIG_ENUM(BoatQuality);
SYSTEM_CONFIG_ENUM(TeamMates);
SYSTEM_CONFIG_ENUM(CarQuality);
SYSTEM_CONFIG_ENUM(CarParticlesQuality);
SYSTEM_CONFIG_ENUM(PlayerShadow);
SYSTEM_CONFIG_ENUM(PlayerOcclusion);
SYSTEM_CONFIG_ENUM(Opponents);
SYSTEM_CONFIG_ENUM(BackgroundQuality);
SYSTEM_CONFIG_ENUM(AudioQuality);
SYSTEM_CONFIG_ENUM(AudioAcceleration);
SYSTEM_CONFIG_ENUM(AudioQuality3d);
SYSTEM_CONFIG_ENUM(Speaker);
SYSTEM_CONFIG_ENUM(Advertising);
#undef SYSTEM_CONFIG_ENUM

constexpr u32 RW = MwMemberFlags_ReadWrite;
constexpr u32 RO = MwMemberFlags_ReadOnly;
// Served by CMwNod's own member virtuals, which this class does not extend.
constexpr u32 ThroughSetParam = 0x22;
// For a member without a field of its own, here Dynamic_ParentalLock_HasPassword.
constexpr u32 ThroughGetParam = MwMemberFlags_ClassReadWrite;
constexpr u32 Plain = 0x2F80;
// Plain with the bit 0x04 added.
constexpr u32 Marked = 0x2F84;

} // namespace

// The array position follows from the member index: 0x19 is entry 0, 0x1C entry 3 and 0x2D entry
// 20. The indexes must stay in this range and order, because chunk 59 stores the array by
// position; an index below 0x19 would point before its start.
#define SYSTEM_CONFIG_SWITCH(index, name, attributes) \
    MW_MEMBER(index, Bool, name, FileTransferSwitches[index - 0x19], RW, attributes)

// The table that exposes fields by name, with indexes running from 0x00 to 0x59 without a gap.
// Entries refer to fields directly, so a new NetworkSpeed written this way does not by itself
// update the rates as SetNetworkSpeed does. Both displays are read-only, which keeps their
// pointers from being replaced and the references held on them balanced. The lock text and the
// instance id have no entry.
MW_BEGIN_MEMBERS(CSystemConfig)
    MW_MEMBER(0x00, Bool, "IsSafeMode", IsSafeMode, RW, Plain),
    MW_MEMBER_NOD(0x01, "Display", Display, RO, CSystemConfigDisplay, Plain),
    MW_MEMBER_NOD(0x02, "DisplaySafe", DisplaySafe, RO, CSystemConfigDisplay, Plain),
    MW_MEMBER(0x03, Bool, "NetworkUseProxy", NetworkUseProxy, RW, Plain),
    MW_MEMBER(0x04, String, "NetworkProxyLogin", NetworkProxyLogin, RW, Plain),
    MW_MEMBER(0x05, String, "NetworkProxyPassword", NetworkProxyPassword, RW, Plain),
    MW_MEMBER(0x06, Natural, "NetworkServerPort", NetworkServerPort, RW, Plain),
    MW_MEMBER(0x07, Natural, "NetworkP2PServerPort", NetworkP2PServerPort, RW, Plain),
    MW_MEMBER(0x08, Natural, "NetworkClientPort", NetworkClientPort, RW, Plain),
    MW_MEMBER_ENUM(0x09, "NetworkSpeed", NetworkSpeed, RW, NetworkSpeedEnum, Plain),
    MW_MEMBER(0x0A, Natural, "NetworkDownloadRate", NetworkDownloadRate, RW, Plain),
    MW_MEMBER(0x0B, Natural, "NetworkUploadRate", NetworkUploadRate, RW, Plain),
    MW_MEMBER(0x0C, Bool, "NetworkForceUseLocalAddress", NetworkForceUseLocalAddress, RW, Plain),
    MW_MEMBER(0x0D, String, "NetworkForceServerAddress", NetworkForceServerAddress, RW, Plain),
    MW_MEMBER(0x0E, Natural, "NetworkServerBroadcastLength", NetworkServerBroadcastLength, RW, Plain),
    MW_MEMBER(0x0F, Bool, "NetworkUseNatUPnP", NetworkUseNatUPnP, RW, Plain),
    MW_MEMBER(0x10, String, "NetworkLastUsedMSAddress", NetworkLastUsedMSAddress, RW, Plain),
    MW_MEMBER(0x11, String, "NetworkLastUsedMSPath", NetworkLastUsedMSPath, RW, Plain),
    MW_MEMBER(0x12, Bool, "FileTransferEnableDownload", FileTransferEnableDownload, RW, Marked),
    MW_MEMBER(0x13, Bool, "FileTransferEnableUpload", FileTransferEnableUpload, RW, Plain),
    // The low 32 bits of the 64-bit size (the field is little-endian).
    MW_MEMBER(0x14, Natural, "FileTransferMaxCacheSize", FileTransferMaxCacheSize, RW, Plain),
    MW_MEMBER(0x15, Bool, "EnableLocators", EnableLocators, RW, Plain),
    MW_MEMBER(0x16, Bool, "AutoUpdateFromLocatorAtInternetConnection", AutoUpdateFromLocatorAtInternetConnection, RW,
              Plain),
    MW_MEMBER(0x17, Bool, "AutoUpdateFromLocator", AutoUpdateFromLocator, RW, Plain),
    MW_MEMBER(0x18, String, "AutoUpdateLocatorDBUrl", AutoUpdateLocatorDBUrl, RW, Plain),
    SYSTEM_CONFIG_SWITCH(0x19, "FileTransferEnableAvatarDownload", Marked),
    SYSTEM_CONFIG_SWITCH(0x1A, "FileTransferEnableAvatarUpload", Plain),
    SYSTEM_CONFIG_SWITCH(0x1B, "FileTransferEnableAvatarLocators", Plain),
    SYSTEM_CONFIG_SWITCH(0x1C, "FileTransferEnableMapDownload", Plain),
    SYSTEM_CONFIG_SWITCH(0x1D, "FileTransferEnableMapUpload", Plain),
    SYSTEM_CONFIG_SWITCH(0x1E, "FileTransferEnableMapLocators", Plain),
    SYSTEM_CONFIG_SWITCH(0x1F, "FileTransferEnableMapModDownload", Plain),
    SYSTEM_CONFIG_SWITCH(0x20, "FileTransferEnableMapModUpload", Plain),
    SYSTEM_CONFIG_SWITCH(0x21, "FileTransferEnableMapModLocators", Plain),
    SYSTEM_CONFIG_SWITCH(0x22, "FileTransferEnableMapSkinDownload", Plain),
    SYSTEM_CONFIG_SWITCH(0x23, "FileTransferEnableMapSkinUpload", Plain),
    SYSTEM_CONFIG_SWITCH(0x24, "FileTransferEnableMapSkinLocators", Plain),
    SYSTEM_CONFIG_SWITCH(0x25, "FileTransferEnableTagSkinDownload", Plain),
    SYSTEM_CONFIG_SWITCH(0x26, "FileTransferEnableTagSkinUpload", Plain),
    SYSTEM_CONFIG_SWITCH(0x27, "FileTransferEnableTagSkinLocators", Plain),
    SYSTEM_CONFIG_SWITCH(0x28, "FileTransferEnableVehicleSkinDownload", Plain),
    SYSTEM_CONFIG_SWITCH(0x29, "FileTransferEnableVehicleSkinUpload", Plain),
    SYSTEM_CONFIG_SWITCH(0x2A, "FileTransferEnableVehicleSkinLocators", Plain),
    SYSTEM_CONFIG_SWITCH(0x2B, "FileTransferEnableUnknownTypeDownload", Plain),
    SYSTEM_CONFIG_SWITCH(0x2C, "FileTransferEnableUnknownTypeUpload", Plain),
    SYSTEM_CONFIG_SWITCH(0x2D, "FileTransferEnableUnknownTypeLocators", Plain),
    MW_MEMBER(0x2E, Bool, "IsIgnorePlayerSkins", IsIgnorePlayerSkins, RW, Marked),
    MW_MEMBER(0x2F, Bool, "IsSkipRollingDemo", IsSkipRollingDemo, RW, Plain),
    MW_MEMBER(0x30, Bool, "ProfileEnableMulti", ProfileEnableMulti, RW, Plain),
    MW_MEMBER(0x31, String, "ProfileName", ProfileName, RW, Plain),
    MW_MEMBER_VIRTUAL(0x32, Action, "SetProfileNameUnassigned", ThroughSetParam, Plain),
    MW_MEMBER_NATURAL_RANGE(0x33, "PlayerInfoDisplaySize", PlayerInfoDisplaySize, RW, 1, 5, Plain),
    MW_MEMBER_ENUM(0x34, "PlayerInfoDisplayType", PlayerInfoDisplayType, RW, PlayerInfoDisplayTypeEnum, Plain),
    MW_MEMBER(0x35, Bool, "EdDontConnect", EdDontConnect, RW, Plain),
    MW_MEMBER(0x36, Bool, "DisableReplayRecording", DisableReplayRecording, RW, Plain),
    MW_MEMBER(0x37, Bool, "Dynamic_ParentalLock_IsLocked", Dynamic_ParentalLock_IsLocked, RW, Plain),
    MW_MEMBER_VIRTUAL(0x38, Bool, "Dynamic_ParentalLock_HasPassword", ThroughGetParam, Plain),
    MW_MEMBER_ENUM(0x39, "QorlSeaQuality", QorlSeaQuality, RW, SeaQualityEnum, Marked),
    MW_MEMBER_ENUM(0x3A, "QorlBoatQuality", QorlBoatQuality, RW, BoatQualityEnum, Plain),
    MW_MEMBER_ENUM(0x3B, "QorlTeamMate", QorlTeamMate, RW, TeamMatesEnum, Plain),
    MW_MEMBER_ENUM(0x3C, "QorlStem", QorlStem, RW, TeamMatesEnum, Plain),
    MW_MEMBER_ENUM(0x3D, "KvCarQuality", KvCarQuality, RW, CarQualityEnum, Marked),
    MW_MEMBER_ENUM(0x3E, "KvCarParticlesQuality", KvCarParticlesQuality, RW, CarParticlesQualityEnum, Plain),
    MW_MEMBER_ENUM(0x3F, "PlayerShadow", PlayerShadow, RW, PlayerShadowEnum, Plain),
    MW_MEMBER_ENUM(0x40, "PlayerOcclusion", PlayerOcclusion, RW, PlayerOcclusionEnum, Plain),
    MW_MEMBER_ENUM(0x41, "KvOpponents", KvOpponents, RW, OpponentsEnum, Plain),
    MW_MEMBER(0x42, Natural, "KvMaxOpponents", KvMaxOpponents, RW, Plain),
    MW_MEMBER_ENUM(0x43, "KvBackgroundQuality", KvBackgroundQuality, RW, BackgroundQualityEnum, Marked),
    MW_MEMBER(0x44, Bool, "AudioEnabled", AudioEnabled, RW, Marked),
    MW_MEMBER_REAL_RANGE(0x45, "AudioSoundVolume", AudioSoundVolume, RW, 0.0f, 1.0f, Plain),
    MW_MEMBER_REAL_RANGE(0x46, "AudioMusicVolume", AudioMusicVolume, RW, 0.0f, 1.0f, Plain),
    MW_MEMBER(0x47, Bool, "AudioSoundHdr", AudioSoundHdr, RW, Plain),
    MW_MEMBER_ENUM(0x48, "AudioGlobalQuality", AudioGlobalQuality, RW, AudioQualityEnum, Plain),
    MW_MEMBER(0x49, String, "AudioDevice_Oal", AudioDevice_Oal, RW, Plain),
    MW_MEMBER_ENUM(0x4A, "AudioAcceleration_Dx9", AudioAcceleration_Dx9, RW, AudioAccelerationEnum, Plain),
    MW_MEMBER_ENUM(0x4B, "AudioQuality3d_Dx9", AudioQuality3d_Dx9, RW, AudioQuality3dEnum, Plain),
    MW_MEMBER(0x4C, Bool, "AudioUseEFX", AudioUseEFX, RW, Plain),
    MW_MEMBER(0x4D, Bool, "AudioUseHRTF", AudioUseHRTF, RW, Plain),
    MW_MEMBER(0x4E, Bool, "AudioDisableDoppler", AudioDisableDoppler, RW, Plain),
    MW_MEMBER_ENUM(0x4F, "AudioSpeakerConfig", AudioSpeakerConfig, RW, SpeakerEnum, Plain),
    MW_MEMBER(0x50, Bool, "InputsAlternateMethod", InputsAlternateMethod, RW, Plain),
    MW_MEMBER(0x51, Bool, "InputsCaptureKeyboard", InputsCaptureKeyboard, RW, Plain),
    MW_MEMBER(0x52, Bool, "InputsFreezeUnusedAxes", InputsFreezeUnusedAxes, RW, Plain),
    MW_MEMBER(0x53, Bool, "InputsEnableRumble", InputsEnableRumble, RW, Plain),
    MW_MEMBER_ENUM(0x54, "Advertising_Enabled", Advertising_Enabled, RW, AdvertisingEnum, Marked),
    MW_MEMBER_REAL_RANGE(0x55, "Advertising_TunningCoef", Advertising_TunningCoef, RW, -1.0f, 1.0f, Plain),
    MW_MEMBER(0x56, Bool, "Advertising_DisabledByUser", Advertising_DisabledByUser, RW, Plain),
    MW_MEMBER(0x57, Bool, "EnableCrashLogUpload", EnableCrashLogUpload, RW, Marked),
    MW_MEMBER(0x58, String, "BlackListUrl", BlackListUrl, RW, Plain),
    MW_MEMBER(0x59, String, "AntiCheatServerUrl", AntiCheatServerUrl, RW, Plain),
MW_END_MEMBERS(CSystemConfig);

#undef SYSTEM_CONFIG_SWITCH
