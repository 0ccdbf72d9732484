#pragma once
// CClassicI18n: the dictionary of translations of user-facing messages. Messages
// are written in one source language; at the moment one is shown its wide text
// is looked up here and replaced by the translation when there is one. A
// missing entry is not an error: the text itself is shown.
//
// Text conventions that go with it:
// - Marker: a wide text starting with U+0091 or U+0092 is a translatable key;
//   the marker is removed before lookup (scripts mark their translatable
//   literals with U+0092, the deferred message form starts with U+0091).
// - Context prefix: "|context|text" is shown as "text", so that two keys with
//   the same wording in different places ("|menu|Open", "|file|Open") can have
//   different translations. A wide text starting with '|' without a second '|'
//   is shown whole; the 8-bit skip (Text_SkipContextPrefix8) gives an empty
//   text then.
// - Keys starting with "||" are never looked up.
//
// Ownership: the dictionary owns its keys, translations and hash index (one
// block each from ClassicMem_Alloc) until Clear. Texts returned by Translate
// point into the dictionary or into the caller's text: they stay valid until
// the next Clear or Fill, or as long as the caller's text.
//
// One global instance (ClassicI18n_Get) lives from its first use, at the latest
// ClassicI18n_StaticInit, until exit. Nothing in this program fills it, so at
// run time Translate only strips the marker and the context prefix. Lookups
// write the used flags without a lock: the dictionary belongs to the main
// thread.

#include "FastArray.h"
#include "FastMsgArgs.h"
#include "FastStringInt.h"

constexpr u16 ClassicI18n_Marker1 = 0x0091;
constexpr u16 ClassicI18n_Marker2 = 0x0092;
// A slot of the hash index holding no entry; entry indices stay below it.
constexpr u16 ClassicI18n_EmptySlot = 0xFFFF;
constexpr u32 ClassicI18n_MaxEntries = ClassicI18n_EmptySlot;

class CClassicI18n
{
public:
    // Empty: no entries, language "xx".
    CClassicI18n();
    virtual ~CClassicI18n();

    CClassicI18n(const CClassicI18n&) = delete;
    CClassicI18n& operator=(const CClassicI18n&) = delete;

    // Frees the keys, translations, hash index and text block, empties the used
    // flags, zeroes the counts; the language becomes "xx" again.
    void Clear();

    // Replaces the content by count pairs of zero-terminated texts (copied; a
    // null text counts as empty; a key given twice is found at its first entry)
    // and the language code (at most 31 characters; null keeps "xx"). The hash
    // index gets a prime number of slots, at most three quarters full, so every
    // probe ends at an empty slot. False, with the dictionary left empty, for
    // more than ClassicI18n_MaxEntries entries or when memory cannot be had.
    bool Fill(const u16* const* keys, const u16* const* translations, u32 count, const char* language);

    // The entry of the zero-terminated key, or -1. A found entry is marked used.
    s32 FindEntry(const u16* key);

    // The text to show for text (zero-terminated, length units before the
    // terminator): a leading marker removed, the translation when the
    // dictionary holds the rest as a key, then the context prefix skipped. An
    // empty text (or a lone marker) gives the shared empty text.
    const u16* Translate(const u16* text, u32 length);

    u32 GetEntryCount() const { return EntryCount; }
    u32 GetUsedCount() const { return UsedCount; }
    bool IsUsed(u32 entry) const { return entry < UsedFlags.Count && UsedFlags[entry] != 0; }
    const char* GetLanguage() const { return Language; }

private:
    // Places entry along its key's probe (the index always has an empty slot).
    void PlaceEntry(u16 entry);

    u32 EntryCount = 0;
    const u16** Keys = nullptr;
    const u16** Translations = nullptr;
    CFastArray<u8> UsedFlags;
    u32 UsedCount = 0;
    u16* Slots = nullptr;
    u32 SlotCount = 0;
    // The one block holding every key and translation text.
    u16* TextBlock = nullptr;
    char Language[32];
};

// The global dictionary.
CClassicI18n* ClassicI18n_Get();

// Makes the global dictionary and installs the deferred message form of
// FastMsgArgs' mode 2. The program entry calls it first thing, before any
// message is formatted: a static library keeps no object file for its static
// constructors alone, so this is an explicit call.
void ClassicI18n_StaticInit();

// The global dictionary's Translate of a zero-terminated text (null gives the
// shared empty text).
const u16* ClassicI18n_TranslateText(const u16* text);

// The deferred, translatable form of a message, kept untranslated with its
// arguments for a later translation step: U+0091, the format (a wide one
// without its own leading marker and without control characters; an 8-bit one
// as by AppendAscii), then for each argument U+0091 and its text (without
// control characters when its DropControls is set). out is replaced; arguments
// may be texts of out itself. Same parameters as FastStringInt_FormatArgs
// without wrapArgs; this is the formatter ClassicI18n_StaticInit installs.
void ClassicI18n_FormatDeferred(CFastStringInt& out, u32 formatLength, const u16* wideFormat, const char* format8,
                                const SFastMsgText* const* args, u32 argCount);

// The text after an 8-bit context prefix "|context|"; a text starting with '|'
// without a second '|' gives an empty text, any other text is returned as is
// (null gives the empty text).
const char* Text_SkipContextPrefix8(const char* text);
