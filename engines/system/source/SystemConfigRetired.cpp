// The retired chunks of the configuration: layouts of older files, read and
// converted into the current settings, never written. Chunks 00 to 1F that
// carry display values come from files written before the display settings
// became a nod of their own.
#include "MwId.h"
#include "SystemConfig.h"
#include "SystemConfigChunks.h"
#include "SystemConfigDisplay.h"

#include <cstring>

namespace
{

// Settings from older layouts are read in stored order and written straight into the current
// fields. ArchiveRetiredChunk is the way in: it checks the chunk id, then passes the display,
// network, game mode and file transfer families to a method each and reads the smaller layouts
// itself. Within a family, one reader serves several layouts and branches on the low part of the
// id where they differ. Display values go into the nod behind Display, which must exist by then.
// Values no longer used are still read, because each read starts where the previous one ended.
constexpr u32 ChunkBase = 0x0B005000;

u32 ReadNat(CClassicArchive* a)
{
    u32 value = 0;
    a->DoNat32(&value);
    return value;
}

u32 ReadFlag(CClassicArchive* a)
{
    return SystemConfigChunk_ReadFlag(a);
}

void Drop(CClassicArchive* a)
{
    ReadNat(a);
}

void DropString(CClassicArchive* a)
{
    SystemConfigChunk_DroppedString(a);
}

// The resolutions of the oldest layout, by index.
constexpr SSystemDisplaySize OldResolutions[5] = {
    {640, 480}, {800, 600}, {1024, 768}, {1280, 960}, {1600, 1200},
};

// The display values of the oldest layouts, from TexturesQuality to Shadows,
// with the three conversions they share.
void ReadOldDisplayQuality(CClassicArchive* a, CSystemConfigDisplay& d)
{
    d.TexturesQuality = ReadNat(a);
    Drop(a);
    d.ShaderQuality = ReadNat(a);
    d.Antialiasing = ReadNat(a);
    d.RefreshRate = ReadNat(a);
    const u32 d1 = ReadFlag(a);
    const u32 d2 = ReadFlag(a);
    const u32 f = ReadNat(a);
    d.Shadows = ReadNat(a);
    // Only filtering mode 2 gives 1; other modes give 0. Below, the second flag is inverted: set
    // gives DisplayMode 0, clear gives 1.
    d.FilterAnisoQ = f == 2 ? 1 : 0;
    d.DisplaySync = d1;
    d.DisplayMode = d2 ? 0 : 1;
}

// A text that was stored in the clear: wiped once it has been used.
void WipeString(CFastString& text)
{
    if (text.GetLength() == 0)
        return;
    // Writing through a volatile pointer keeps the compiler from removing the zeroing as dead
    // stores, which it could otherwise do because the text is discarded right after.
    volatile char* bytes = const_cast<char*>(text.GetText());
    for (u32 i = 0; i < text.GetLength(); i++)
        bytes[i] = 0;
    // Must come after the loop, which still needs the length and the characters.
    text.Clear();
}

} // namespace

void CSystemConfig::ArchiveRetiredDisplay(CClassicArchive* a, u32 n)
{
    // Dereferenced before the layout is looked at, so Display must not be null for any of these
    // chunks.
    CSystemConfigDisplay& d = *Display;
    switch (n)
    {
        case 0x00:
        {
            const u32 index = ReadNat(a);
            ReadOldDisplayQuality(a, d);
            // The index is capped to the last entry: 2 gives 1024 x 768, while 7 is treated as 4
            // and gives 1600 x 1200. Without the cap a bad index would read past the table.
            d.ResolutionX = OldResolutions[std::min(index, 4u)].Width;
            d.ResolutionY = OldResolutions[std::min(index, 4u)].Height;
            // Replaces the value that ReadOldDisplayQuality has just stored, so it must stay after
            // that call.
            d.Antialiasing = 0;
            return;
        }
        case 0x06:
        case 0x0A:
        case 0x14:
        case 0x15:
            d.ResolutionX = ReadNat(a);
            d.ResolutionY = ReadNat(a);
            ReadOldDisplayQuality(a, d);
            Drop(a);
            d.Antialiasing = 0;
            // The four layouts extend one another: 06 ends here, 0A adds a dropped flag, 14 adds
            // GpuSync0 and 15 adds EmulateCursorGDI. Each return marks the end of a layout;
            // reading on would take bytes that aren't part of it.
            if (n == 0x06)
                return;
            ReadFlag(a);
            if (n == 0x0A)
                return;
            d.GpuSync0 = ReadNat(a);
            if (n == 0x15)
                d.EmulateCursorGDI = ReadFlag(a);
            return;
        default:
            break;
    }
    // 16 and 17 to 1F: no Antialiasing change; 17 on carries the mode word.
    d.ResolutionX = ReadNat(a);
    d.ResolutionY = ReadNat(a);
    // Layout 16 has no mode word, so ModeWord keeps its value there.
    if (n != 0x16)
        d.ModeWord = ReadNat(a);
    ReadOldDisplayQuality(a, d);
    Drop(a);
    ReadFlag(a);
    d.GpuSync0 = ReadNat(a);
    d.EmulateCursorGDI = ReadFlag(a);
    // 16 and 17 end before this point. 18 has one more flag and 19 one more value, both dropped;
    // 1F has a dropped value and then OptimizePartDyna.
    if (n == 0x18)
        ReadFlag(a);
    else if (n == 0x19)
        Drop(a);
    else if (n == 0x1F)
    {
        Drop(a);
        d.OptimizePartDyna = ReadFlag(a);
    }
}

namespace
{

// The network layouts before the versioned chunk, as steps from the oldest.
struct SNetworkLayout
{
    // The low part of the chunk id, compared with n.
    u32 Chunk;
    bool LeadingStrings;   // two dropped strings first
    bool StringAfterLogin; // a dropped string after the password
    // The port is stored between the server port and the client port.
    bool P2PPort;
    bool BroadcastLength;
    u32 Tail;              // 0: nothing, 1: a dropped value, 2: the two rates
    // Read last, after the tail.
    bool NatUPnP;
    // A dropped flag after the tail. No row sets it together with NatUPnP.
    bool TrailingBool;
};

// One row per layout, found by its chunk number. Row 31, for example, reads the proxy flag, login,
// password, server port, client port, local address flag, server address, one dropped value and
// the UPnP flag. An id needs both a row here and a case in ArchiveRetiredChunk to be read.
constexpr SNetworkLayout NetworkLayouts[] = {
    {0x01, true, true, false, false, 0, false, false},   {0x0D, true, true, false, false, 1, false, false},
    {0x1A, true, true, false, false, 1, false, true},    {0x24, false, true, false, false, 1, false, false},
    {0x2D, false, false, false, false, 1, false, false}, {0x31, false, false, false, false, 1, true, false},
    {0x32, false, false, true, false, 1, true, false},   {0x36, false, false, true, true, 1, true, false},
    {0x39, false, false, true, true, 2, true, false},
};

} // namespace

void CSystemConfig::ArchiveRetiredNetwork(CClassicArchive* a, u32 n)
{
    if (n == 0x57)
    {
        ArchiveNetwork(a);
        // Layout 57 goes through ArchiveNetwork, then gets a lower limit: a stored 20 becomes 50,
        // while 80 stays 80.
        NetworkServerBroadcastLength = std::max(NetworkServerBroadcastLength, 50u);
        return;
    }
    const SNetworkLayout* layout = nullptr;
    for (const SNetworkLayout& candidate : NetworkLayouts)
        if (candidate.Chunk == n)
            layout = &candidate;
    // Without a row nothing is read. The ids that ArchiveRetiredChunk sends here all have one,
    // apart from 57, which is handled above.
    if (!layout)
        return;
    if (layout->LeadingStrings)
    {
        DropString(a);
        DropString(a);
    }
    NetworkUseProxy = ReadFlag(a);
    a->DoString(&NetworkProxyLogin);
    a->DoString(&NetworkProxyPassword);
    if (layout->StringAfterLogin)
        DropString(a);
    NetworkServerPort = ReadNat(a);
    if (layout->P2PPort)
        NetworkP2PServerPort = ReadNat(a);
    NetworkClientPort = ReadNat(a);
    if (layout->BroadcastLength)
        NetworkServerBroadcastLength = ReadNat(a);
    NetworkForceUseLocalAddress = ReadFlag(a);
    a->DoString(&NetworkForceServerAddress);
    if (layout->Tail == 1)
        Drop(a);
    else if (layout->Tail == 2)
    {
        NetworkDownloadRate = ReadNat(a);
        NetworkUploadRate = ReadNat(a);
    }
    if (layout->TrailingBool)
        ReadFlag(a);
    if (layout->NatUPnP)
        NetworkUseNatUPnP = ReadFlag(a);
    // Exactly this pair of rates is replaced by speed setting 3; if either differs, both stay as
    // read. The Tail test limits this to the layout that stores the rates, so rates already in the
    // fields can't trigger it for the others.
    if (layout->Tail == 2 && NetworkDownloadRate == 131072 && NetworkUploadRate == 16384)
        SetNetworkSpeed(3);
}

void CSystemConfig::ArchiveRetiredGameModes(CClassicArchive* a, u32 n)
{
    // The old flag becomes 2 when set and 1 when clear, so these layouts never produce 0.
    auto readShadow = [&] { PlayerShadow = ReadFlag(a) ? 2 : 1; };
    switch (n)
    {
        case 0x05:
            QorlSeaQuality = ReadNat(a);
            QorlTeamMate = ReadNat(a);
            QorlStem = ReadNat(a);
            return;
        case 0x0E:
        {
            const u32 c = ReadNat(a);
            KvCarParticlesQuality = ReadNat(a);
            KvOpponents = ReadNat(a);
            // The test is signed: 3 stays 3, 0 becomes 1, and 0xFFFFFFFF counts as -1 and wraps to
            // 0.
            KvCarQuality = s32(c) > 0 ? c : c + 1;
            // Overrides the number just read; that read only keeps the stream in step.
            KvOpponents = 1;
            return;
        }
        case 0x33:
        case 0x34:
            // 33 and 34 store the car quality without the offset of one that the layouts after the
            // switch need. 34 only adds KvBackgroundQuality at the end.
            KvCarQuality = ReadNat(a);
            KvCarParticlesQuality = ReadNat(a);
            Drop(a);
            KvOpponents = ReadNat(a);
            KvMaxOpponents = ReadNat(a);
            readShadow();
            if (n == 0x34)
                KvBackgroundQuality = ReadNat(a);
            return;
        // The remaining layouts share the four reads below, where the stored car quality is raised
        // by one, so 0 becomes 1.
        default:
            break;
    }
    // 10, 11 and the layouts built on 11.
    KvCarQuality = ReadNat(a) + 1;
    KvCarParticlesQuality = ReadNat(a);
    Drop(a);
    KvOpponents = ReadNat(a);
    switch (n)
    {
        case 0x10:
            KvOpponents = 1;
            break;
        case 0x13:
        case 0x1E:
            readShadow();
            break;
        case 0x1B:
            readShadow();
            ReadFlag(a);
            // 1B has a flag in this place too, but it is dropped and the setting is forced off; 1C
            // keeps its flag.
            Display->OptimizePartDyna = 0;
            break;
        case 0x1C:
            readShadow();
            Display->OptimizePartDyna = ReadFlag(a);
            break;
        case 0x2C:
            // 2C has the opponent limit ahead of the shadow flag, so the two reads can't be
            // swapped.
            KvMaxOpponents = ReadNat(a);
            readShadow();
            break;
        default:
            break;
    }
}

void CSystemConfig::ArchiveRetiredFileTransfer(CClassicArchive* a, u32 n)
{
    FileTransferEnableDownload = ReadFlag(a);
    FileTransferEnableUpload = ReadFlag(a);
    FileTransferMaxCacheSize = ReadNat(a);
    // 23 is the shortest layout: after the three common values it holds only this URL.
    if (n == 0x23)
    {
        a->DoString(&AutoUpdateLocatorDBUrl);
        return;
    }
    // The tests follow the stored order. Layout 30 has the most flags: the extra flag,
    // EnableLocators, AutoUpdateFromLocator and the connection flag, then two URLs and the crash
    // log flag. 29 has only the connection flag before its URLs.
    if (n == 0x2F || n == 0x30)
        FileTransferExtraFlag = ReadFlag(a);
    if (n != 0x29)
        EnableLocators = ReadFlag(a);
    if (n == 0x30)
        AutoUpdateFromLocator = ReadFlag(a);
    AutoUpdateFromLocatorAtInternetConnection = ReadFlag(a);
    a->DoString(&AutoUpdateLocatorDBUrl);
    a->DoString(&BlackListUrl);
    if (n == 0x2E || n == 0x2F || n == 0x30)
        EnableCrashLogUpload = ReadFlag(a);
}

bool CSystemConfig::ArchiveRetiredChunk(CClassicArchive* a, u32 chunkId)
{
    // Clearing the low 12 bits leaves the class part: 0x0B005043 becomes 0x0B005000. The chunk
    // must also carry exactly the read-only skippable flags, so an id still in current use is
    // refused before anything is read.
    if ((chunkId & ~0xFFFu) != ChunkBase || GetChunkFlags(chunkId) != MwChunk_SkippableReadOnly)
        return false;
    const u32 n = chunkId - ChunkBase;
    switch (n)
    {
        case 0x00: case 0x06: case 0x0A: case 0x14: case 0x15:
        case 0x16: case 0x17: case 0x18: case 0x19: case 0x1F:
            ArchiveRetiredDisplay(a, n);
            return true;
        case 0x01: case 0x0D: case 0x1A: case 0x24: case 0x2D:
        case 0x31: case 0x32: case 0x36: case 0x39: case 0x57:
            ArchiveRetiredNetwork(a, n);
            return true;
        case 0x05: case 0x0E: case 0x10: case 0x11: case 0x13: case 0x1E:
        case 0x1B: case 0x1C: case 0x2C: case 0x33: case 0x34:
            ArchiveRetiredGameModes(a, n);
            return true;
        case 0x23: case 0x29: case 0x2A: case 0x2E: case 0x2F: case 0x30:
            ArchiveRetiredFileTransfer(a, n);
            return true;
        case 0x35:
            ReadFlag(a);
            NetworkExtraFlag = ReadFlag(a);
            return true;
        case 0x43:
            ReadFlag(a);
            NetworkExtraFlag = ReadFlag(a);
            a->DoString(&NetworkLastUsedMSAddress);
            a->DoString(&NetworkLastUsedMSPath);
            return true;
        // Same fields as 43 without its leading dropped flag, followed by the NetworkValues block.
        case 0x44:
            NetworkExtraFlag = ReadFlag(a);
            a->DoString(&NetworkLastUsedMSAddress);
            a->DoString(&NetworkLastUsedMSPath);
            NetworkValues.Archive(a);
            return true;
        case 0x04:
            AudioEnabled = ReadFlag(a);
            a->DoReal(&AudioSoundVolume);
            a->DoReal(&AudioMusicVolume);
            AudioAcceleration_Dx9 = ReadNat(a);
            AudioQuality3d_Dx9 = ReadNat(a);
            AudioUseEFX = ReadFlag(a);
            Drop(a);
            Drop(a);
            Drop(a);
            return true;
        case 0x25:
            AudioSpeakerConfig = ReadNat(a);
            return true;
        case 0x3B:
        {
            u32 version = 0;
            // 3B puts a version ahead of the audio values. If that can't be read, the chunk still
            // counts as handled and the audio settings stay as they were.
            if (!CMwNod::ArchiveChunkVersion(a, chunkId, &version))
                return true;
            [[fallthrough]];
        }
        case 0x26:
        case 0x28:
            AudioEnabled = ReadFlag(a);
            a->DoReal(&AudioSoundVolume);
            a->DoReal(&AudioMusicVolume);
            AudioGlobalQuality = ReadNat(a);
            AudioAcceleration_Dx9 = ReadNat(a);
            AudioQuality3d_Dx9 = ReadNat(a);
            AudioUseEFX = ReadFlag(a);
            // 26 ends here. 28 goes on with the Doppler flag and speaker setup, and 3B adds the
            // device name after those.
            if (n == 0x26)
                return true;
            AudioDisableDoppler = ReadFlag(a);
            AudioSpeakerConfig = ReadNat(a);
            if (n == 0x3B)
                a->DoString(&AudioDevice_Oal);
            return true;
        case 0x53:
            AudioSoundHdr = ReadFlag(a);
            return true;
        case 0x0C:
            IsIgnorePlayerSkins = ReadFlag(a);
            return true;
        case 0x1D:
            IsIgnorePlayerSkins = ReadFlag(a);
            IsSkipRollingDemo = ReadFlag(a);
            return true;
        case 0x3C:
            Drop(a);
            // The stored value is discarded and the size is 3 whatever the file held; 3D does the
            // same.
            PlayerInfoDisplaySize = 3;
            return true;
        case 0x3D:
            IsIgnorePlayerSkins = ReadFlag(a);
            IsSkipRollingDemo = ReadFlag(a);
            PlayerInfoExtra = ReadNat(a);
            Drop(a);
            PlayerInfoDisplaySize = 3;
            return true;
        case 0x0F:
        case 0x21:
        case 0x22:
            SystemConfigChunk_DroppedReal(a);
            SystemConfigChunk_DroppedReal(a);
            // A flag is read only if the layout has it: 0F has neither and gets 0 and 1, 21 has
            // the first and gets 1 for the second, 22 has both.
            InputsAlternateMethod = n == 0x0F ? 0 : ReadFlag(a);
            InputsFreezeUnusedAxes = n == 0x22 ? ReadFlag(a) : 1;
            return true;
        case 0x40:
            InputsAlternateMethod = ReadFlag(a);
            InputsFreezeUnusedAxes = ReadFlag(a);
            InputsEnableRumble = ReadFlag(a);
            return true;
        case 0x37:
        {
            // A lock text stored in the clear by old files: enciphered now and
            // the plain copy wiped.
            CFastString plain;
            a->DoString(&plain);
            // Has to run before the wipe, since it takes its input from the plain text.
            SystemConfig_EncipherLockText(plain, ParentalLockText);
            WipeString(plain);
            return true;
        }
        case 0x3F:
            // From 3F on, the stored text goes into ParentalLockText as it is, without the
            // enciphering step of 37.
            a->DoString(&ParentalLockText);
            return true;
        case 0x46:
            a->DoString(&ParentalLockText);
            ParentalLockOption3 = ReadFlag(a);
            return true;
        case 0x4B:
            a->DoString(&ParentalLockText);
            ParentalLockOption1 = ReadFlag(a);
            ParentalLockOption2 = ReadFlag(a);
            // 4B has a dropped flag between options 2 and 3. 4D is the same layout without it, so
            // the two can't share a case as they stand.
            ReadFlag(a);
            ParentalLockOption3 = ReadFlag(a);
            return true;
        case 0x4D:
            a->DoString(&ParentalLockText);
            ParentalLockOption1 = ReadFlag(a);
            ParentalLockOption2 = ReadFlag(a);
            ParentalLockOption3 = ReadFlag(a);
            return true;
        case 0x38:
        {
            ProfileEnableMulti = ReadFlag(a);
            CMwId id;
            id.Archive(a);
            // The profile name was stored as an id, so it is archived through CMwId and its text
            // taken from there.
            ProfileName = id.GetText();
            return true;
        }
        case 0x02:
            DropString(a);
            return true;
        case 0x07:
        case 0x12:
        {
            DropString(a);
            DropString(a);
            DropString(a);
            ReadFlag(a);
            // 07 and 12 differ only in their last item: a time stamp in 07, a plain value in 12.
            if (n == 0x07)
            {
                CSystemTimeStamp dropped;
                dropped.Archive(a);
            }
            else
                Drop(a);
            return true;
        }
        case 0x27:
        case 0x42:
            ReadFlag(a);
            return true;
        case 0x41:
        {
            // This text is a CFastStringInt and is read with DoStringInt, so DropString can't
            // stand in for it.
            CFastStringInt dropped;
            a->DoStringInt(&dropped);
            return true;
        }
        case 0x4C:
            ReadFlag(a);
            ReadFlag(a);
            return true;
        case 0x4E:
        {
            // The count comes from the file and is checked before the loop relies on it: 1000
            // strings need at least 4000 bytes. A refused count leaves the strings unread, yet the
            // chunk is still reported as handled.
            const u32 count = ReadNat(a);
            // Each string holds at least its length word.
            if (!FastArray_CheckArchivedCount(count) || !a->CheckCountRead(count, 4))
                return true;
            for (u32 i = 0; i < count; i++)
                DropString(a);
            return true;
        }
        default:
            // Reached before any read, so the stream hasn't moved for an id that isn't listed.
            return false;
    }
}
