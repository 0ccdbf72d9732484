#pragma once
// Settings of the build: values a build may choose, read in this one place.
// Each can be replaced at compile time by defining its macro.

#include "ClassicTypes.h"

// The 16-byte key that enciphers the parental-lock text of the configuration.
// Configuration files carry the enciphered text only between builds that use
// the same key.
#ifndef TORVU_LOCK_TEXT_KEY
#define TORVU_LOCK_TEXT_KEY                                                                                     \
    {                                                                                                           \
        0x5A, 0x3C, 0x91, 0x0E, 0xB7, 0x46, 0xD2, 0x18, 0x6F, 0xA3, 0x2D, 0xC8, 0x74, 0x0B, 0xE5, 0x99        \
    }
#endif
constexpr u8 SystemBuildSettings_LockTextKey[16] = TORVU_LOCK_TEXT_KEY;
