#pragma once
// CSystemConfig: the engine's user configuration (network, file transfer,
// audio, player display, inputs, advertising, parental lock, game-mode quality
// settings) and its two display settings nods (SystemConfigDisplay.h): Display
// for normal runs, DisplaySafe for the safe mode. It is a plain nod, loaded from
// and saved to an object file ("SystemConfig.Hvk") like any other; after a load
// it applies the override file next to it ("<name>.SystemConfig.xml", whose
// "render_hemi_proj" elements set the display's hemispherical projection).
//
// The importer carries the class with the engine and reads no configuration of
// its own; the class defines the format of the engine's configuration files.
// Retired chunks of older files are read and converted, never written.
//
// Secrets: the parental-lock text is kept and stored enciphered (with the lock
// key of the build settings, SystemBuildSettings.h); a plain text met in an old
// file is enciphered on reading and wiped. The proxy password is read from
// files but never written back: the current layout keeps its place with an
// empty text. Neither is logged.
//
// Main thread only; CurrentSystemConfig is read without a lock.

#include "FastBuffer.h"
#include "FastString.h"
#include "MwNod.h"
#include "SystemTimeStamp.h"

class CSystemConfigDisplay;

// The network speeds: 0 is custom (the rates as set), 1 to 5 the table.
constexpr u32 SystemNetworkSpeed_Custom = 0;
constexpr u32 SystemNetworkSpeed_Count = 6;

// The stored rates of a speed (the table's values x 7 / 8); 0 and 0 outside 1
// to 5.
void SystemConfig_GetSpeedRates(u32 speed, u32* upload, u32* download);

// Enciphers a parental-lock text with the build's lock key and a fresh random
// vector (prefixed), as upper-case hexadecimal; an empty text gives an empty
// result.
void SystemConfig_EncipherLockText(const CFastString& plain, CFastString& out);

constexpr u32 SystemConfig_FileTransferSwitchCount = 21;

class CSystemConfig : public CMwNod
{
    MW_DECLARE_CLASS(CSystemConfig, CMwNod)
public:
    // Makes both display nods (the safe one at 640 x 480), then SetDefaults.
    CSystemConfig();
    // Deletes both display nods; clears CurrentSystemConfig when it is this one.
    ~CSystemConfig() override;

    void ArchiveChunk(CClassicArchive* archive, u32 chunkId) override;
    // Modified 0, the XML override, network speed checks, and a new instance
    // id when the file had none (Modified 1 then).
    void OnArchiveLoaded() override;

    void SetDefaults();
    // ResetToAuto on Display, unless in safe mode.
    void ResetDisplay();
    void SetNetworkSpeed(u32 speed);
    // The game-mode quality settings from the active display's preset.
    void ApplyKvPreset();
    void ApplySailPreset();
    // Reads "<name>.SystemConfig.xml" next to the configuration's file, when
    // there is one.
    void LoadXmlOverrides();
    // 32 upper-case hexadecimal digits from 16 random bytes.
    bool GenerateInstanceId();
    // DisplaySafe in safe mode, else Display.
    CSystemConfigDisplay* GetActiveDisplay() const;

    // Fields after those of CMwNod, in order.
    u32 Modified = 1;
    CFastString FilterText;
    CFastString Language; // not saved
    u32 IsSafeMode = 0;
    CFastString InstanceId;
    CSystemConfigDisplay* Display = nullptr;     // owned (one reference)
    CSystemConfigDisplay* DisplaySafe = nullptr; // owned (one reference)
    u32 NetworkSpeed = 3;
    u32 NetworkUploadRate = 0;
    u32 NetworkDownloadRate = 0;
    u32 NetworkUseProxy = 0;
    CFastString NetworkProxyLogin;
    CFastString NetworkProxyPassword;
    u32 NetworkServerPort = 0;
    u32 NetworkP2PServerPort = 0;
    u32 NetworkClientPort = 0;
    u32 NetworkServerBroadcastLength = 0;
    u32 NetworkForceUseLocalAddress = 0;
    CFastString NetworkForceServerAddress;
    u32 NetworkUseNatUPnP = 0;
    u32 NetworkExtraFlag = 0;
    CFastString NetworkLastUsedMSAddress;
    CFastString NetworkLastUsedMSPath;
    CSystemTimeStamp PlayerStamp;
    CFastString ProfileExtraText;
    CFastBuffer<u32> NetworkValues;
    u32 ProfileEnableMulti = 1;
    CFastString ProfileName;
    CFastString ParentalLockText; // enciphered, hexadecimal
    u32 ParentalLockOption1 = 0;
    u32 ParentalLockOption2 = 0;
    u32 ParentalLockOption3 = 0;
    u32 ParentalLockOption4 = 1;
    u32 FileTransferEnableDownload = 0;
    u32 FileTransferEnableUpload = 0;
    u64 FileTransferMaxCacheSize = 0;
    u32 FileTransferExtraFlag = 0;
    u32 EnableLocators = 0;
    u32 AutoUpdateFromLocator = 0;
    u32 AutoUpdateFromLocatorAtInternetConnection = 0;
    CFastString AutoUpdateLocatorDBUrl;
    u32 FileTransferSwitches[SystemConfig_FileTransferSwitchCount] = {};
    CFastString BlackListUrl;
    CFastString AntiCheatServerUrl;
    u32 EnableCrashLogUpload = 0;
    u32 PlayerExtraFlag = 0;
    u32 AudioEnabled = 0;
    f32 AudioSoundVolume = 0.0f;
    f32 AudioMusicVolume = 0.0f;
    u32 AudioSoundHdr = 0;
    u32 AudioAcceleration_Dx9 = 0;
    u32 AudioQuality3d_Dx9 = 0;
    CFastString AudioDevice_Oal;
    u32 AudioUseEFX = 0;
    u32 AudioUseHRTF = 0;
    u32 AudioDisableDoppler = 0;
    u32 AudioExtraFlag = 0;
    u32 AudioSpeakerConfig = 0;
    u32 AudioGlobalQuality = 0;
    u32 ExtraNatural = 0;
    u32 IsIgnorePlayerSkins = 0;
    u32 IsSkipRollingDemo = 0;
    u32 DisableReplayRecording = 0;
    u32 PlayerInfoDisplayType = 0;
    u32 PlayerInfoDisplaySize = 0;
    u32 PlayerInfoExtra = 0;
    u32 QorlSeaQuality = 0;
    u32 QorlBoatQuality = 0;
    u32 QorlTeamMate = 0;
    u32 QorlStem = 0;
    u32 KvCarQuality = 0;
    u32 KvCarParticlesQuality = 0;
    u32 PlayerShadow = 0;
    u32 PlayerOcclusion = 0;
    u32 KvOpponents = 0;
    u32 KvMaxOpponents = 0;
    u32 KvBackgroundQuality = 0;
    u32 ExtraLevel = 0;
    u32 InputsAlternateMethod = 0;
    u32 InputsFreezeUnusedAxes = 0;
    u32 InputsEnableRumble = 0;
    u32 InputsCaptureKeyboard = 0;
    u32 Advertising_Enabled = 0;
    u32 Advertising_DisabledByUser = 0;
    f32 Advertising_TunningCoef = 0.0f;
    CFastString CheckText1;
    CFastString CheckText2;
    u32 CheckIntervalSeconds = 0;
    CSystemTimeStamp LastCheckStamp;
    CSystemTimeStamp SavedStamp;
    u8 SavedBytes[16] = {};
    u32 Dynamic_ParentalLock_IsLocked = 0;
    u32 EdDontConnect = 0;
    u32 ReplayExtraFlag1 = 0;
    u32 ReplayExtraFlag2 = 0;
    u32 ReplayExtraFlag3 = 0;
    u32 ReplayExtraValue1 = 0;
    u32 ReplayExtraValue2 = 0;
    u32 ReplayExtraValue3 = 0;
    CFastString ReplayExtraText1;
    CFastString ReplayExtraText2;
    f32 ReplayExtraReal1 = 0.0f;
    f32 ReplayExtraReal2 = 0.0f;

private:
    // The retired chunks' layouts (SystemConfigRetired.cpp); false for an id
    // that is not one of them.
    bool ArchiveRetiredChunk(CClassicArchive* archive, u32 chunkId);
    void ArchiveRetiredDisplay(CClassicArchive* archive, u32 n);
    void ArchiveRetiredNetwork(CClassicArchive* archive, u32 n);
    void ArchiveRetiredGameModes(CClassicArchive* archive, u32 n);
    void ArchiveRetiredFileTransfer(CClassicArchive* archive, u32 n);
    void ArchiveNetwork(CClassicArchive* archive);
    // From a speed above those defined: the speed whose download rate is
    // closest to the stored one.
    void MapUndefinedNetworkSpeed();
};

// The configuration in use; null until a host sets it (nothing in this
// program does).
extern CSystemConfig* CurrentSystemConfig;
