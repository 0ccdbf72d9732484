// The archive in binary and text form: golden encodings of every primitive,
// strings and their filtering, wide strings with the byte-order-mark rule, the
// text escapes, Skip, the failure reports and the read-failure hook.
#include "AllocationTestSupport.h"
#include "ArchiveTestSupport.h"
#include "ClassicArchive.h"
#include "ClassicBufferMemory.h"
#include "FastString.h"
#include "FastStringInt.h"
#include "LogTestSupport.h"
#include "MainThreadTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

::testing::Environment* const MainThread = ::testing::AddGlobalTestEnvironment(new CMainThreadEnvironment);

// strlen stops at the first zero byte, so the terminator is not part of the result. Expected bytes
// that contain a zero have to be written as a Bytes list instead.
Bytes Text(const char* text)
{
    return Bytes(text, text + std::strlen(text));
}

// Takes UTF-16 units, not characters: anything above U+FFFF has to be given as its two surrogates,
// as the U+1F600 case does with 0xD83D and 0xDE00.
CFastStringInt Wide(std::initializer_list<u16> units)
{
    CFastStringInt text;
    text.Set(units.begin(), u32(units.size()));
    return text;
}

// Copies by length and not up to a terminator, so two strings compare equal only when every unit
// and the count agree.
std::vector<u16> Units(const CFastStringInt& text)
{
    return std::vector<u16>(text.GetText(), text.GetText() + text.GetLength());
}

// A binary archive writing into memory it does not own, empty at first.
struct CWriterOverAttached
{
    CWriterOverAttached(u8* data, u32 size)
    {
        Memory.AttachData(data, size);
        // With Size at 0 the attached bytes count as room and not as content, so the first write
        // lands at the start and Size then tells how much was stored.
        Memory.Size = 0;
        Archive.IsWriting = 1;
        Archive.AttachBuffer(&Memory);
    }
    // Declared before Archive, so it is destroyed after it: the archive still has a live buffer to
    // bring up to date when it goes.
    CClassicBufferMemory Memory;
    CClassicArchive Archive;
};

} // namespace

// Golden encodings. Each case writes one value through its DoX and compares
// with bytes written down from the format rules, then reads them back.

struct CPrimitiveCase
{
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture; each one carries its
    // own value.
    void (*write)(CClassicArchive&);
    bool (*readBack)(CClassicArchive&); // true when the value came back
    // Its length matters as well as its bytes: the cursor tests add up these sizes to know where
    // the stream must stand after each case.
    Bytes binary;
    // Not every type becomes a line: DoNat128, DoNat256 and DoData put their raw bytes in the text
    // form too, with no line end, while DoDataText writes one hex token per byte.
    Bytes text;
};

// The order is part of the data, because the cursor tests join the binary forms into one stream of
// 142 bytes. Most readers start from a value other than the expected one, so a read that stores
// nothing is noticed. "bool 2" keeps its 2 in binary but comes back as 1 from text, where only
// True or False is stored. In "wide e-acute" the length 5 counts bytes: three for the mark and two
// (C3 A9) for the one unit.
const CPrimitiveCase PrimitiveCases[] = {
    {"bool 2", [](CClassicArchive& a) { u32 v = 2; a.DoBool(&v); },
     [](CClassicArchive& a) { u32 v = 0; a.DoBool(&v); return v == (a.IsText ? 1u : 2u); },
     {2, 0, 0, 0}, Text("True\r\n")},
    {"bool 0", [](CClassicArchive& a) { u32 v = 0; a.DoBool(&v); },
     [](CClassicArchive& a) { u32 v = 7; a.DoBool(&v); return v == 0; },
     {0, 0, 0, 0}, Text("False\r\n")},
    {"integer -2", [](CClassicArchive& a) { s32 v = -2; a.DoInteger(&v); },
     [](CClassicArchive& a) { s32 v = 0; a.DoInteger(&v); return v == -2; },
     {0xFE, 0xFF, 0xFF, 0xFF}, Text("-2\r\n")},
    {"nat hex", [](CClassicArchive& a) { u32 v = 0x12ABCDEFu; a.DoNatHex(&v); },
     [](CClassicArchive& a) { u32 v = 0; a.DoNatHex(&v); return v == 0x12ABCDEFu; },
     {0xEF, 0xCD, 0xAB, 0x12}, Text("12abcdef\r\n")},
    {"nat8", [](CClassicArchive& a) { u8 v = 200; a.DoNat8(&v); },
     [](CClassicArchive& a) { u8 v = 0; a.DoNat8(&v); return v == 200; },
     {200}, Text("200\r\n")},
    {"nat16", [](CClassicArchive& a) { u16 v = 0xFFFE; a.DoNat16(&v); },
     [](CClassicArchive& a) { u16 v = 0; a.DoNat16(&v); return v == 0xFFFE; },
     {0xFE, 0xFF}, Text("65534\r\n")},
    {"nat32 max", [](CClassicArchive& a) { u32 v = 0xFFFFFFFFu; a.DoNat32(&v); },
     [](CClassicArchive& a) { u32 v = 0; a.DoNat32(&v); return v == 0xFFFFFFFFu; },
     {0xFF, 0xFF, 0xFF, 0xFF}, Text("4294967295\r\n")},
    {"nat64", [](CClassicArchive& a) { u64 v = 0x0102030405060708ull; a.DoNat64(&v); },
     [](CClassicArchive& a) { u64 v = 0; a.DoNat64(&v); return v == 0x0102030405060708ull; },
     {8, 7, 6, 5, 4, 3, 2, 1}, Text("72623859790382856\r\n")},
    {"real 1.5", [](CClassicArchive& a) { f32 v = 1.5f; a.DoReal(&v); },
     [](CClassicArchive& a) { f32 v = 0; a.DoReal(&v); return v == 1.5f; },
     {0x00, 0x00, 0xC0, 0x3F}, Text("1.500000\r\n")},
    {"real -0.25", [](CClassicArchive& a) { f32 v = -0.25f; a.DoReal(&v); },
     [](CClassicArchive& a) { f32 v = 0; a.DoReal(&v); return v == -0.25f; },
     {0x00, 0x00, 0x80, 0xBE}, Text("-0.250000\r\n")},
    {"nat128", [](CClassicArchive& a) { u8 v[16]; for (u8 i = 0; i < 16; i++) v[i] = u8(0xF0 + i); a.DoNat128(v); },
     [](CClassicArchive& a) { u8 v[16] = {}; a.DoNat128(v); return v[0] == 0xF0 && v[15] == 0xFF; },
     {0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF},
     {0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF}},
    {"nat256", [](CClassicArchive& a) { u8 v[32] = {}; v[0] = 1; v[31] = 2; a.DoNat256(v); },
     [](CClassicArchive& a) { u8 v[32] = {}; a.DoNat256(v); return v[0] == 1 && v[31] == 2; },
     {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2},
     {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2}},
    {"data", [](CClassicArchive& a) { u8 v[3] = {0x00, 0xFF, 0x0D}; a.DoData(v, 3); },
     [](CClassicArchive& a) { u8 v[3] = {}; a.DoData(v, 3); return v[1] == 0xFF && v[2] == 0x0D; },
     {0x00, 0xFF, 0x0D}, {0x00, 0xFF, 0x0D}},
    {"data text", [](CClassicArchive& a) { u8 v[3] = {0x00, 0xFF, 0x1A}; a.DoDataText(v, 3); },
     [](CClassicArchive& a) { u8 v[3] = {9, 9, 9}; a.DoDataText(v, 3); return v[0] == 0 && v[1] == 0xFF && v[2] == 0x1A; },
     {0x00, 0xFF, 0x1A}, Text("0\r\nff\r\n1a\r\n")},
    {"string", [](CClassicArchive& a) { CFastString v("abc"); a.DoString(&v); },
     [](CClassicArchive& a) { CFastString v; a.DoString(&v); return v.IsEqual("abc", 3); },
     {3, 0, 0, 0, 'a', 'b', 'c'}, Text("abc\r\n")},
    {"empty string", [](CClassicArchive& a) { CFastString v; a.DoString(&v); },
     [](CClassicArchive& a) { CFastString v("old"); a.DoString(&v); return v.IsEmpty(); },
     {0, 0, 0, 0}, Text("\r\n")},
    {"escapes", [](CClassicArchive& a) { CFastString v("a|b\r\nc"); a.DoString(&v); },
     [](CClassicArchive& a) { CFastString v; a.DoString(&v); return v.IsEqual("a|b\r\nc", 6); },
     {6, 0, 0, 0, 'a', '|', 'b', '\r', '\n', 'c'}, Text("a||b|\r\nc\r\n")},
    {"wide ascii", [](CClassicArchive& a) { CFastStringInt v = Wide({'a', 'b'}); a.DoStringInt(&v); },
     [](CClassicArchive& a) { CFastStringInt v; a.DoStringInt(&v); return Units(v) == std::vector<u16>{'a', 'b'}; },
     {2, 0, 0, 0, 'a', 'b'}, Text("ab\r\n")},
    {"wide e-acute", [](CClassicArchive& a) { CFastStringInt v = Wide({0x00E9}); a.DoStringInt(&v); },
     [](CClassicArchive& a) { CFastStringInt v; a.DoStringInt(&v); return Units(v) == std::vector<u16>{0x00E9}; },
     {5, 0, 0, 0, 0xEF, 0xBB, 0xBF, 0xC3, 0xA9}, {0xEF, 0xBB, 0xBF, 0xC3, 0xA9, '\r', '\n'}},
    // Above U+FFFF: each surrogate unit is encoded by itself after the mark.
    {"wide U+1F600", [](CClassicArchive& a) { CFastStringInt v = Wide({0xD83D, 0xDE00}); a.DoStringInt(&v, 0); },
     [](CClassicArchive& a) { CFastStringInt v; a.DoStringInt(&v, 0); return Units(v) == std::vector<u16>{0xD83D, 0xDE00}; },
     {9, 0, 0, 0, 0xEF, 0xBB, 0xBF, 0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80},
     {0xEF, 0xBB, 0xBF, 0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80, '\r', '\n'}},
};

TEST(ClassicArchive, GoldenEncodingsOfEveryPrimitive)
{
    for (const CPrimitiveCase& c : PrimitiveCases)
    {
        for (const bool text : {false, true})
        {
            // The first argument selects writing and the second the text form; a third, where
            // given, is the content to read.
            CArchiveOver writer(true, text);
            c.write(writer.Archive);
            EXPECT_EQ(Content(writer.Memory), text ? c.text : c.binary) << c.name << (text ? " (text)" : " (binary)");

            CReadFailureCounter hook;
            // The reader gets the golden bytes and not what the writer just made, so the same
            // mistake in both directions cannot cancel itself out.
            CArchiveOver reader(false, text, text ? c.text : c.binary);
            EXPECT_TRUE(c.readBack(reader.Archive)) << c.name << (text ? " (text)" : " (binary)");
            // Getting the value back is not enough: a read that took a byte too few or too many
            // would put every later value out of step.
            EXPECT_EQ(reader.Memory.Position, reader.Memory.Size) << c.name;
            EXPECT_EQ(hook.Calls(), 0u) << c.name;
        }
    }
}

// The write cursor: every primitive, written one after another through the
// cursor into a buffer that grows on the way (from nothing, and from room that
// runs out in the middle of a value), gives the golden bytes; the buffer shows
// them wherever it is looked at: after SyncedBuffer, detached, replaced by
// another buffer, or when the archive goes. The text form never takes the
// cursor: its buffer shows each line at once.
TEST(ClassicArchive, TheWriteCursorWritesTheGoldenBytesAndTheBufferShowsThem)
{
    // All binary forms end to end. The cases are written through one archive in the same order, so
    // any byte lost or doubled between two values shows.
    Bytes golden;
    for (const CPrimitiveCase& c : PrimitiveCases)
        golden.insert(golden.end(), c.binary.begin(), c.binary.end());

    // The ways in which bytes held back by the cursor must reach the buffer. ArchiveGone does
    // nothing inside the block and leaves it to the end of the scope.
    enum class ELook { Synced, Detached, Replaced, ArchiveGone };
    // In the 142 golden bytes, 6 falls inside the second bool (bytes 4 to 7) and 64 inside the
    // nat256 (bytes 55 to 86), so room of that size ends within a value. With 4096 everything
    // fits, and with 0 there is no room to begin with.
    for (const u32 reserved : {0u, 6u, 64u, 4096u})
    {
        for (const ELook look : {ELook::Synced, ELook::Detached, ELook::Replaced, ELook::ArchiveGone})
        {
            CClassicBufferMemory memory;
            CClassicBufferMemory other;
            memory.Reserve(reserved);
            {
                // The inner block ends the archive's life before the last check, while memory and
                // other, declared outside it, live on.
                CClassicArchive archive;
                archive.IsWriting = 1;
                archive.AttachBuffer(&memory);
                // Declared after the archive and so destroyed before it: the scope never holds a
                // pointer to an archive that is gone.
                CClassicArchiveWriteCursorScope cursor(&archive);
                u32 written = 0;
                for (const CPrimitiveCase& c : PrimitiveCases)
                {
                    c.write(archive);
                    written += u32(c.binary.size());
                    // The position has to count bytes that the buffer may not show yet: after the
                    // four 4-byte cases and the nat8 it is 17, whatever room was reserved.
                    EXPECT_EQ(archive.GetWritePosition(), written) << c.name << " after " << reserved;
                    // Writing goes on at the end of the content, so there is nothing left to read,
                    // even when the buffer has spare room behind it.
                    EXPECT_EQ(archive.GetBytesLeft(), 0u) << c.name;
                }
                if (look == ELook::Synced)
                    EXPECT_EQ(archive.SyncedBuffer(), &memory);
                else if (look == ELook::Detached)
                    EXPECT_EQ(archive.DetachBuffer(false), &memory);
                else if (look == ELook::Replaced)
                    archive.AttachBuffer(&other);
                // Without one of the three looks nothing has asked for the buffer yet, so its
                // content is not examined until the archive is gone.
                if (look != ELook::ArchiveGone)
                {
                    EXPECT_EQ(memory.Position, memory.Size);
                    EXPECT_EQ(Content(memory), golden) << "room " << reserved << ", look " << int(look);
                }
            }
            // Checked again for every look: after the bytes were handed over once, the end of the
            // scope and of the archive must not store them a second time.
            EXPECT_EQ(Content(memory), golden) << "room " << reserved << ", look " << int(look);
            // Bytes written before the exchange belong to the first buffer; none may turn up in
            // the one attached later.
            EXPECT_EQ(other.Size, 0u);
        }
    }

    // The text content is compared while the cursor scope is still open and without a call to
    // SyncedBuffer.
    CArchiveOver text(true, true);
    CClassicArchiveWriteCursorScope cursor(&text.Archive);
    u32 value = 7;
    text.Archive.DoNat32(&value);
    EXPECT_EQ(text.Content(), Text("7\r\n"));
}

// What the buffer does itself goes on as without the cursor: a write into
// the middle of the content, the zeros of a skip, the shorter write into
// attached data that has no more room, and writes after a writer wrote to the
// synced buffer directly.
TEST(ClassicArchive, TheWriteCursorLeavesToTheBufferWhatOnlyItDoes)
{
    // Runs one fixed script with or without the cursor. The two results are compared with each
    // other, so the buffer's own writes define what is right.
    const auto write = [](bool withCursor, CClassicBufferMemory& memory) {
        CClassicArchive archive;
        archive.IsWriting = 1;
        archive.AttachBuffer(&memory);
        CClassicArchiveWriteCursorScope cursor(&archive);
        // The scope is opened in both runs and then refused in the plain one, so the permission is
        // the only difference between them.
        if (!withCursor)
            archive.AllowWriteCursor(false);
        for (u32 value : {1u, 2u, 3u})
            archive.WriteNat32(value);
        // Position 4 is the start of the second of three values. The nat16 that follows turns its
        // bytes 2, 0, 0, 0 into AA, AA, 0, 0, and the content stays 12 bytes long.
        archive.SyncedBuffer()->SetPosition(4);
        archive.WriteNat16(0xAAAA); // inside the content
        // The overwrite left the position at 6. Without the move to the end, the zeros of the skip
        // would run over the third value.
        archive.SyncedBuffer()->SetPosition(ClassicBuffer_End);
        archive.Skip(40);
        const u8 raw[3] = {7, 8, 9};
        // This write goes past the archive. SyncedBuffer is asked for again right before it,
        // because the skip before may have moved the position, and the next value has to follow
        // these three bytes.
        archive.SyncedBuffer()->Write(raw, 3);
        archive.WriteNat32(0xFACADE01u);
        archive.WriteString("abcdefgh", 8);
    };
    // Skip logs an error while writing; the capture takes that report, which this test does not
    // examine.
    CLogCapture log;
    CClassicBufferMemory plain;
    CClassicBufferMemory cursor;
    write(false, plain);
    write(true, cursor);
    EXPECT_EQ(Content(cursor), Content(plain));
    EXPECT_EQ(cursor.Position, plain.Position);
    // Three values, the skip, the raw bytes, one value, then the string with its 4-byte length and
    // 8 characters: 71 bytes. The fixed number guards against both runs being wrong in the same
    // way.
    EXPECT_EQ(cursor.Size, 4u * 3 + 40 + 3 + 4 + 12);

    // Attached data: the value that does not fit stores what fits, as the
    // buffer's own write does, and nothing after it.
    for (const bool withCursor : {false, true})
    {
        // Ten bytes hold two whole values and half of the third, so 0x33 is stored twice and the
        // fourth value finds no room at all.
        u8 outside[10] = {};
        CWriterOverAttached writer(outside, 10);
        CClassicBufferMemory& attached = writer.Memory;
        CClassicArchive& archive = writer.Archive;
        archive.AllowWriteCursor(withCursor);
        for (u32 value : {0x11111111u, 0x22222222u, 0x33333333u, 0x44444444u})
            archive.WriteNat32(value);
        // Detaching brings the buffer up to date, so that its content can be compared in the run
        // that may use the cursor.
        archive.DetachBuffer(false);
        EXPECT_EQ(Content(attached), (Bytes{0x11, 0x11, 0x11, 0x11, 0x22, 0x22, 0x22, 0x22, 0x33, 0x33}))
            << withCursor;
    }
}

// The read cursor: the golden bytes of every primitive, read one after
// another through the cursor, give every value back; what is left shows at
// each step, and the buffer's position follows the cursor wherever it is
// looked at. Text is never read through it.
TEST(ClassicArchive, TheReadCursorReadsTheGoldenBytesAndTheBufferFollows)
{
    // The same 142-byte stream as in the write test, here as the input.
    Bytes golden;
    for (const CPrimitiveCase& c : PrimitiveCases)
        golden.insert(golden.end(), c.binary.begin(), c.binary.end());

    // NotAllowed is the extra way out for reading: withdrawing the permission halfway must also
    // put the buffer where the cursor stood.
    enum class ELook { Synced, Detached, Replaced, NotAllowed, ArchiveGone };
    for (const ELook look : {ELook::Synced, ELook::Detached, ELook::Replaced, ELook::NotAllowed, ELook::ArchiveGone})
    {
        // Built anew for each look, since one pass uses up the whole stream; it lives outside the
        // block so that its position can be checked after the scope has ended.
        CArchiveOver reading(false, false, golden);
        CClassicBufferMemory other;
        {
            CClassicArchive& archive = reading.Archive;
            // The scope ends at the inner brace while the archive, a member of reading, lives on.
            // In the ArchiveGone round it is thus the end of the scope that brings the buffer up
            // to date.
            CClassicArchiveReadCursorScope cursor(&archive);
            u32 read = 0;
            for (const CPrimitiveCase& c : PrimitiveCases)
            {
                EXPECT_TRUE(c.readBack(archive)) << c.name;
                read += u32(c.binary.size());
                // What is left must follow the cursor and not a buffer position that lags behind:
                // after the first bool it is 142 - 4 = 138.
                EXPECT_EQ(archive.GetBytesLeft(), u32(golden.size()) - read) << c.name;
            }
            if (look == ELook::Synced)
                EXPECT_EQ(archive.SyncedBuffer(), &reading.Memory);
            else if (look == ELook::Detached)
                EXPECT_EQ(archive.DetachBuffer(false), &reading.Memory);
            else if (look == ELook::Replaced)
                archive.AttachBuffer(&other);
            else if (look == ELook::NotAllowed)
                archive.AllowReadCursor(false);
            if (look != ELook::ArchiveGone)
            {
                EXPECT_TRUE(reading.AtEnd()) << int(look);
            }
        }
        EXPECT_TRUE(reading.AtEnd()) << int(look);
        // The reading position belongs to the buffer it was made on; the newly attached one starts
        // at its own beginning.
        EXPECT_EQ(other.Position, 0u);
    }

    // The end is checked with the scope still open and no call to SyncedBuffer, so the buffer's
    // own position must have moved with the read.
    CArchiveOver text(false, true, Text("7\r\n"));
    CClassicArchiveReadCursorScope cursor(&text.Archive);
    u32 value = 0;
    text.Archive.DoNat32(&value);
    EXPECT_EQ(value, 7u);
    EXPECT_TRUE(text.AtEnd());
}

// What the buffer does itself reads as without the cursor: strings, raw
// data, skips, a reader that reads or moves the synced buffer directly, a
// skippable size check, and the short read at the end of the content (its
// value zero-filled, the failure reported once).
TEST(ClassicArchive, TheReadCursorLeavesToTheBufferWhatOnlyItDoes)
{
    Bytes stream = {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 5, 0, 0, 0, 'h', 'e', 'l', 'l', 'o'};
    // The stream is 36 bytes. Three values stand at 0, 4 and 8, the length 5 at 12 and "hello" at
    // 16. Then come four 9s at 21, the hex value at 25, the nat16 at 29, the real at 31 and a
    // single last byte at 35.
    stream.insert(stream.end(), {9, 9, 9, 9, 0xAB, 0xCD, 0xEF, 0x01, 0x44, 0x33, 0x22, 0x11, 7, 8, 9});
    // Everything a caller can observe from one run, gathered so that the runs with and without the
    // cursor can be compared field by field.
    struct SRead
    {
        std::vector<u64> Values;
        std::string Text;
        u32 Failures = 0;
        u32 Position = 0;
        std::string Log;
    };
    // Each run has its own log, failure counter and archive over a fresh copy of the reading
    // state, so nothing of the first run reaches the second.
    const auto read = [&](bool withCursor) {
        SRead out;
        CLogCapture log;
        CReadFailureCounter failures;
        CArchiveOver reading(false, false, stream);
        CClassicArchive& archive = reading.Archive;
        archive.AllowReadCursor(withCursor);
        u32 value = 0;
        archive.ReadNat32(&value);
        out.Values.push_back(value);
        // The first read ended at 4. Moving to 8 passes over the value 2, so the list begins 1, 3;
        // a cursor that ignored the move would give 1, 2.
        archive.SyncedBuffer()->SetPosition(8); // back over the second value
        archive.ReadNat32(&value);
        out.Values.push_back(value);
        CFastString text;
        archive.ReadString(&text);
        out.Text = text.GetText();
        // Skips two of the four 9s (21 to 23). The direct read below takes the other two, which
        // make 0x0909, and leaves the position at 25.
        archive.Skip(2);
        u8 raw[2] = {};
        archive.SyncedBuffer()->Read(raw, 2);
        out.Values.push_back(raw[0] | raw[1] << 8);
        archive.ReadNatHex(&value);
        out.Values.push_back(value);
        u16 half = 0;
        archive.ReadNat16(&half);
        out.Values.push_back(half);
        // The check fails and counts as a read failure, but takes nothing from the stream: the
        // next line still finds five bytes.
        out.Values.push_back(archive.CheckSizeRead(6) ? 1 : 0); // five are left
        out.Values.push_back(archive.GetBytesLeft());
        f32 real = 0.0f;
        archive.ReadReal(&real);
        // Compared as bits: 22 11 07 08 gives 0x08071122. Storing the float itself as a u64 would
        // round it to a whole number.
        std::memcpy(&value, &real, 4);
        out.Values.push_back(value);
        // Only the last byte, 9, is there. The other three become zero, so the result is 9 and not
        // a mix with the bits of the real that value held before.
        archive.ReadNat32(&value); // one byte left
        out.Values.push_back(value);
        out.Failures = failures.Calls();
        // Detaching settles the position in the buffer, so that reading.Memory.Position can be
        // read directly on the next line.
        archive.DetachBuffer(false);
        out.Position = reading.Memory.Position;
        out.Log = log.Get();
        return out;
    };
    const SRead plain = read(false);
    const SRead cursor = read(true);
    EXPECT_EQ(cursor.Values, plain.Values);
    EXPECT_EQ(cursor.Text, "hello");
    EXPECT_EQ(cursor.Text, plain.Text);
    EXPECT_EQ(cursor.Failures, 2u); // the size check and the short value
    EXPECT_EQ(cursor.Failures, plain.Failures);
    EXPECT_EQ(cursor.Position, plain.Position);
    EXPECT_EQ(cursor.Position, u32(stream.size()));
    EXPECT_EQ(cursor.Log, plain.Log);
    // The literal list pins the results themselves, since the comparison with the plain run only
    // shows that both agree. The 0 is the refused size check and the 5 the bytes left after it.
    EXPECT_EQ(cursor.Values, (std::vector<u64>{1, 3, 0x0909, 0x01EFCDAB, 0x3344, 0, 5, 0x08071122, 9}));
}

// A count is bound by the least its items take: their binary size, and in the
// text form at most two bytes a value (an empty token and its line end). Nine
// bytes are left: "1", CR, LF, "2", CR, LF, "3", CR, LF hold three words of the
// text form that their binary form would take twelve bytes for.
TEST(ClassicArchive, ACountIsBoundByTheLeastItsItemsTakeInEachForm)
{
    // For 4-byte items the binary form has room for two (8 bytes) but not three (12). The text
    // form counts 2 bytes for each, so four fit (8) and five do not (10).
    const Bytes nine = {'1', '\r', '\n', '2', '\r', '\n', '3', '\r', '\n'};
    struct
    {
        bool text;
        // Must be 64 bits wide and stay so in the product: 0x80000000 items of 2 bytes make
        // 0x100000000, which would be 0 in 32 bits and would pass.
        u64 count;
        // For items of 1 byte the text form asks no more than the binary one, so nine hold and ten
        // do not in both. With 0 any count holds, as the last case shows.
        u32 itemBytes;
        bool holds;
    } const cases[] = {
        {false, 2, 4, true},  {false, 3, 4, false}, {false, 9, 1, true},  {false, 10, 1, false},
        {true, 3, 4, true},   {true, 4, 4, true},   {true, 5, 4, false},  {true, 9, 1, true},
        {true, 10, 1, false}, {true, 0x80000000u, 4, false}, {false, 0x80000000u, 0, true},
    };
    for (const auto& c : cases)
    {
        CReadFailureCounter hook;
        CArchiveOver reader(false, c.text, nine);
        EXPECT_EQ(reader.Archive.CheckCountRead(c.count, c.itemBytes), c.holds)
            << (c.text ? "text " : "binary ") << c.count << " x " << c.itemBytes;
        EXPECT_EQ(hook.Calls(), c.holds ? 0u : 1u);
        // The check only looks: whether it holds or fails, the nine bytes are still there to be
        // read.
        EXPECT_EQ(reader.Archive.GetBytesLeft(), 9u);
    }
}

// Finds out whether a string was marked by looking behind the 4-byte length, then reads the bytes
// back to see that the mark does not become part of the string.
TEST(ClassicArchive, WideStringMarkRule)
{
    struct Case
    {
        u32 units;
        u16 unit;
        bool marked;
    };
    // Plain ASCII up to 1024 units; anything longer or beyond ASCII is marked.
    const Case cases[] = {{1024, 'x', false}, {1025, 'x', true}, {1, 0x80, true}, {3, 0x20AC, true}};
    for (const Case& c : cases)
    {
        CFastStringInt text;
        // Makes a string of the given number of equal units, so a single unit value decides
        // whether it is plain ASCII.
        text.SetLength(c.units, true, c.unit);
        CArchiveOver writer(true, false);
        writer.Archive.DoStringInt(&text);
        const Bytes bytes = Content(writer.Memory);
        // An ASSERT, because the next lines index bytes 4 to 6 and must not run on a shorter
        // vector. The shortest case, one unit of 0x80, takes 4 + 3 + 2 = 9 bytes.
        ASSERT_GE(bytes.size(), 7u);
        const bool marked = bytes[4] == 0xEF && bytes[5] == 0xBB && bytes[6] == 0xBF;
        EXPECT_EQ(marked, c.marked) << c.units << " units of " << c.unit;

        CArchiveOver reader(false, false, bytes);
        CFastStringInt back;
        reader.Archive.DoStringInt(&back);
        EXPECT_EQ(Units(back), Units(text)) << c.units << " units of " << c.unit;
    }

    // U+FEFF is dropped on the way out.
    CFastStringInt withMark = Wide({0xFEFF, 'a'});
    CArchiveOver writer(true, false);
    writer.Archive.DoStringInt(&withMark);
    // The stored length 4 is the mark plus the 'a'. The dropped unit still makes the string
    // non-ASCII, so the mark is written although only ASCII remains.
    EXPECT_EQ(Content(writer.Memory), (Bytes{4, 0, 0, 0, 0xEF, 0xBB, 0xBF, 'a'}));
}

// The text form loses what lies beyond six decimals: 1e-7 goes out as zero and stays zero. The
// reader starts at 5, so the 0 must come from the stream.
TEST(ClassicArchive, TextRealsHaveSixDecimals)
{
    CArchiveOver writer(true, true);
    f32 tiny = 1e-7f;
    writer.Archive.DoReal(&tiny);
    EXPECT_EQ(Content(writer.Memory), Text("0.000000\r\n"));
    CArchiveOver reader(false, true, Content(writer.Memory));
    f32 back = 5;
    reader.Archive.DoReal(&back);
    EXPECT_EQ(back, 0.0f);
}

// Reading text tokens: what the parsers make of tokens another writer may have
// produced.

TEST(ClassicArchive, TextTokensParse)
{
    // Numbers wrap at their width, as a 32-bit scanf would; a token that is no
    // number gives 0 (and false).
    struct Case
    {
        const char* input;
        // True as soon as a number starts the token, even if something else follows: "12abc" gives
        // 12, and "0x1F" gives 0 because the decimal scan stops at the x.
        bool decimal; // ReadNat32's answer
        u32 nat32;
        u16 nat16;
        u8 nat8;
        s32 integer;
        u32 hex;
    };
    // 70000 is 0x11170: the 16-bit read keeps 0x1170 (4464) and the 8-bit read 0x70 (112). Read as
    // hex, "4294967296" has ten digits, and only the last eight remain, 0x94967296.
    const Case cases[] = {
        {"42\r\n", true, 42, 42, 42, 42, 0x42},
        {"  7 \r\n", true, 7, 7, 7, 7, 7},
        {"+9\r\n", true, 9, 9, 9, 9, 9},
        {"-1\r\n", true, 0xFFFFFFFFu, 0xFFFF, 0xFF, -1, 0xFFFFFFFFu},
        {"4294967296\r\n", true, 0, 0, 0, 0, 0x94967296u},
        {"70000\r\n", true, 70000, 4464, 112, 70000, 0x70000},
        {"0x1F\r\n", true, 0, 0, 0, 0, 0x1F},
        {"12abc\r\n", true, 12, 12, 12, 12, 0x12ABC},
        {"abc\r\n", false, 0, 0, 0, 0, 0xABC},
        {"zz\r\n", false, 0, 0, 0, 0, 0},
        {"\r\n", false, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        // Each read uses up the token, so every width gets an archive of its own over the same
        // line.
        const Bytes line = Text(c.input);
        CArchiveOver a(false, true, line);
        // Starting at 99 shows that a complete token that is no number does store a 0. A token cut
        // off by the end of the stream leaves the variable alone, as the test of short tokens
        // shows.
        u32 v = 99;
        EXPECT_EQ(a.Archive.ReadNat32(&v), c.decimal) << c.input;
        EXPECT_EQ(v, c.nat32) << c.input;
        CArchiveOver b(false, true, line);
        u16 v16 = 99;
        b.Archive.DoNat16(&v16);
        EXPECT_EQ(v16, c.nat16) << c.input;
        CArchiveOver d(false, true, line);
        u8 v8 = 99;
        d.Archive.DoNat8(&v8);
        EXPECT_EQ(v8, c.nat8) << c.input;
        CArchiveOver e(false, true, line);
        s32 vi = 99;
        e.Archive.DoInteger(&vi);
        EXPECT_EQ(vi, c.integer) << c.input;
        CArchiveOver h(false, true, line);
        u32 vh = 99;
        h.Archive.DoNatHex(&vh);
        EXPECT_EQ(vh, c.hex) << c.input;
    }
}

TEST(ClassicArchive, TextBoolsAndRealsParse)
{
    struct Case
    {
        const char* input;
        u32 truth;
    };
    // Only a capital T at the start means true: the rest of the token is not looked at, and "true"
    // in small letters reads as false.
    const Case bools[] = {{"True\r\n", 1}, {"Txyz\r\n", 1}, {"true\r\n", 0}, {"False\r\n", 0}, {"\r\n", 0}};
    for (const Case& c : bools)
    {
        CArchiveOver a(false, true, Text(c.input));
        u32 v = 5;
        a.Archive.DoBool(&v);
        EXPECT_EQ(v, c.truth) << c.input;
    }

    struct RealCase
    {
        const char* input;
        f32 value;
    };
    // 1e300 is beyond the range of a 32-bit float and becomes infinity; "x" is no number and gives
    // 0. The finite values are exact in binary, so a plain comparison is enough.
    const RealCase reals[] = {{"2.5\r\n", 2.5f}, {"-1e3\r\n", -1000.0f}, {"1e300\r\n", __builtin_inff()},
                              {"x\r\n", 0.0f}};
    for (const RealCase& c : reals)
    {
        CArchiveOver a(false, true, Text(c.input));
        f32 v = 5;
        a.Archive.DoReal(&v);
        EXPECT_EQ(v, c.value) << c.input;
    }
}

// Strings.

TEST(ClassicArchive, StringsReadAreFiltered)
{
    struct Case
    {
        Bytes stored;
        const char* expected;
    };
    // Control characters are dropped except tab, CR and LF, and so is 0x7F, while bytes from 0x80
    // up stay. In the second case the bytes 1, 0x7F and 0x1F go, and four of the seven remain.
    const Case cases[] = {
        {{3, 0, 0, 0, 'a', 0, 'b'}, "a"},
        {{7, 0, 0, 0, 'a', 1, '\t', 'b', 0x7F, 0x1F, 0x80}, "a\tb\x80"},
        {{4, 0, 0, 0, '\r', '\n', 0x0B, 0x0C}, "\r\n"},
    };
    for (const Case& c : cases)
    {
        CArchiveOver reader(false, false, c.stored);
        CFastString text;
        reader.Archive.DoString(&text);
        EXPECT_STREQ(text.GetText(), c.expected);
        // The stored length decides how far the stream moves, not the length of the filtered
        // string: the second case takes 4 + 7 = 11 bytes for four characters.
        EXPECT_EQ(reader.Memory.Position, reader.Memory.Size);
    }
    // The text form filters the same way.
    CArchiveOver reader(false, true, Bytes{'a', 0x01, 'b', 0x7F, '\r', '\n'});
    CFastString text;
    reader.Archive.DoString(&text);
    EXPECT_STREQ(text.GetText(), "ab");
}

TEST(ClassicArchive, TextStringsSurviveARoundTrip)
{
    // A long string that mixes both kinds of escape: 30 CR LF pairs, 425 bars and otherwise "ab",
    // 5575 bytes in all.
    std::string longText;
    for (int i = 0; i < 3000; i++)
        longText += (i % 100 == 99) ? "\r\n" : (i % 7 == 0 ? "|" : "ab");
    // The short cases put the bar, the CR and the LF at the very start or end, where an escape
    // could be mistaken for part of the line end.
    const std::string cases[] = {"", "|", "||", "\r", "\n", "a\r", "\r\n", "\r\n\r\n", "x|\r\ny", "end|",
                                 "\r|", "tab\there", std::string(5000, 'q'), longText};
    for (const std::string& original : cases)
    {
        CArchiveOver writer(true, true);
        CFastString text(original.data(), u32(original.size()));
        writer.Archive.DoString(&text);
        // A second value behind the string. If the reader stopped at a line end inside the string,
        // or read past the real one, this number would come back wrong.
        u32 after = 0xC0FFEEu;
        writer.Archive.DoNat32(&after);

        CArchiveOver reader(false, true, Content(writer.Memory));
        CFastString back;
        reader.Archive.DoString(&back);
        EXPECT_EQ(std::string(back.GetText(), back.GetLength()), original);
        u32 next = 0;
        reader.Archive.DoNat32(&next);
        EXPECT_EQ(next, after) << "the string left the stream in step";
    }
}

TEST(ClassicArchive, TextStringsEscapeOnlyTheCrOfACrLf)
{
    // Only a CR followed by LF needs the '|': a lone CR or LF goes out as it is,
    // and a CR at the end of the string stands before the line's own CR LF.
    struct Case
    {
        std::string value;
        Bytes text;
    };
    // A bar is doubled wherever it stands, also after a lone CR. In "\r\r\n" only the second CR
    // has an LF behind it, so the bar goes between the two CRs and the first goes out bare.
    const Case cases[] = {
        {"a\rb", {'a', '\r', 'b', '\r', '\n'}},
        {"a\nb", {'a', '\n', 'b', '\r', '\n'}},
        {"a\r", {'a', '\r', '\r', '\n'}},
        {"\r|", {'\r', '|', '|', '\r', '\n'}},
        {"\r\r\n", {'\r', '|', '\r', '\n', '\r', '\n'}},
    };
    for (const Case& c : cases)
    {
        CArchiveOver writer(true, true);
        CFastString text(c.value.data(), u32(c.value.size()));
        writer.Archive.DoString(&text);
        EXPECT_EQ(writer.Content(), c.text) << "string of " << c.value.size() << " bytes";

        // Reads the expected bytes and not the writer's output, so reading is tested even if
        // writing goes wrong.
        CArchiveOver reader(false, true, c.text);
        CFastString back;
        reader.Archive.DoString(&back);
        EXPECT_EQ(std::string(back.GetText(), back.GetLength()), c.value);
        // For "a\r" the stream holds two CRs before the LF. The first belongs to the string and
        // the second to the line end, and both must have been taken.
        EXPECT_TRUE(reader.AtEnd());
    }
}

TEST(ClassicArchive, TextLinesAreJoinedByTheContinuation)
{
    // A lone CR, an escaped LF and a continued token in one string.
    CArchiveOver reader(false, true, Bytes{'a', '\r', 'b', '|', '\n', '|', '\r', '\n', 'c', '\r', '\n'});
    CFastString text;
    // The lone CR stays, "|" LF gives a plain LF, and "|" CR LF keeps its CR LF and carries the
    // string on. Only the last CR LF, with no bar before it, ends the line.
    reader.Archive.DoString(&text);
    EXPECT_EQ(std::string(text.GetText(), text.GetLength()), "a\rb\n\r\nc");
}

// Failures: every short read is reported and goes through the hook; nothing that
// did not come from the stream is handed on.

TEST(ClassicArchive, ShortBinaryNumbersAreReported)
{
    // Each reader starts from a non-zero variable, so bytes that did not come from the stream show
    // up if they are not cleared.
    struct Case
    {
        const char* name;
        Bytes stored;
        void (*read)(CClassicArchive&, u64* value);
        // The expected result keeps what did arrive in the low bytes and zeros above it: 11 22
        // read as a nat32 gives 0x2211.
        u64 value;
        // The first number is what is still missing and the second what was asked for: three of
        // the eight bytes of a nat64 leave 5.
        const char* line;
    };
    const Case cases[] = {
        {"nat32 from nothing", {}, [](CClassicArchive& a, u64* v) { u32 x = 0xAAAAAAAAu; a.DoNat32(&x); *v = x; }, 0,
         "[CrashInfo] ReadAll failed, still have to read 4 bytes (out of 4 bytes requested.)\r\n"},
        {"nat32 from 2 bytes", {0x11, 0x22}, [](CClassicArchive& a, u64* v) { u32 x = 0xAAAAAAAAu; a.DoNat32(&x); *v = x; },
         0x2211, "[CrashInfo] ReadAll failed, still have to read 2 bytes (out of 4 bytes requested.)\r\n"},
        {"nat64 from 3 bytes", {1, 2, 3}, [](CClassicArchive& a, u64* v) { u64 x = ~0ull; a.DoNat64(&x); *v = x; },
         0x030201, "[CrashInfo] ReadAll failed, still have to read 5 bytes (out of 8 bytes requested.)\r\n"},
        {"nat16 from 1 byte", {7}, [](CClassicArchive& a, u64* v) { u16 x = 0xAAAA; a.DoNat16(&x); *v = x; }, 7,
         "[CrashInfo] ReadAll failed, still have to read 1 bytes (out of 2 bytes requested.)\r\n"},
        {"nat8", {}, [](CClassicArchive& a, u64* v) { u8 x = 0xAA; a.DoNat8(&x); *v = x; }, 0,
         "[CrashInfo] ReadAll failed, still have to read 1 bytes (out of 1 bytes requested.)\r\n"},
        {"bool", {1}, [](CClassicArchive& a, u64* v) { u32 x = 0xAA; a.DoBool(&x); *v = x; }, 1,
         "[CrashInfo] ReadAll failed, still have to read 3 bytes (out of 4 bytes requested.)\r\n"},
        {"real", {}, [](CClassicArchive& a, u64* v) { f32 x = 3; a.DoReal(&x); *v = u64(x); }, 0,
         "[CrashInfo] ReadAll failed, still have to read 4 bytes (out of 4 bytes requested.)\r\n"},
    };
    for (const Case& c : cases)
    {
        CReadFailureCounter hook;
        CLogCapture log;
        CArchiveOver reader(false, false, c.stored);
        u64 value = 0;
        c.read(reader.Archive, &value);
        EXPECT_EQ(value, c.value) << c.name;
        EXPECT_EQ(log.Get(), c.line) << c.name;
        // One failed read makes one call, however many bytes are missing.
        EXPECT_EQ(hook.Calls(), 1u) << c.name;
    }
}

// The hook's answer takes the place of the byte count when the read fails, so a caller sees 77
// although only 4 bytes were asked for. A read that succeeds returns its count and leaves the
// hook's value out.
TEST(ClassicArchive, ReadAllAnswersTheHooksResultOnFailure)
{
    CClassicBufferMemory empty;
    u32 value = 0;
    EXPECT_EQ(ClassicBuffer_ReadAll(&empty, &value, 4), 0u);
    const ClassicArchiveReadFailureHook previous = ClassicArchive_SetReadFailureHook([]() -> u32 { return 77; });
    EXPECT_EQ(ClassicBuffer_ReadAll(&empty, &value, 4), 77u);
    // The hook is shared by all archives, so the earlier one has to go back before the next test
    // runs.
    ClassicArchive_SetReadFailureHook(previous);

    CClassicBufferMemory four;
    four.Write("abcd", 4);
    // Writing left the position behind the four bytes; without the rewind there would be nothing
    // to read.
    four.Rewind();
    EXPECT_EQ(ClassicBuffer_ReadAll(&four, &value, 4), 4u);
}

TEST(ClassicArchive, WriteAllReportsOnlyWhenNothingWasAccepted)
{
    u8 outside[2] = {};
    CClassicBufferMemory attached;
    attached.AttachData(outside, 2);
    const u32 value = 0x01020304u;
    {
        CLogCapture log;
        // Two of the four bytes fit. A partial write is told only by the returned count; the log
        // stays empty.
        EXPECT_EQ(ClassicBuffer_WriteAll(&attached, &value, 4), 2u);
        EXPECT_EQ(log.Get(), "");
    }
    {
        CLogCapture log;
        // The buffer is full from the write above, so nothing is accepted at all, and that is the
        // case that gets reported.
        EXPECT_EQ(ClassicBuffer_WriteAll(&attached, &value, 4), 0u);
        EXPECT_EQ(log.Get(), "[CrashInfo] WriteAll failed, still have to write 4 bytes (out of 4 bytes requested.)\r\n");
    }
}

TEST(ClassicArchive, ShortTextTokensAreReportedAndLeaveTheValue)
{
    // A token counts only once its CR LF is there. The inputs stop before it in four ways: nothing
    // at all, digits alone, a CR without its LF, and a bar with nothing behind it.
    const Bytes inputs[] = {{}, Text("12"), Text("12\r"), Text("|")};
    for (const Bytes& input : inputs)
    {
        CReadFailureCounter hook;
        CLogCapture log;
        CArchiveOver reader(false, true, input);
        u32 value = 99;
        EXPECT_FALSE(reader.Archive.ReadNat32(&value));
        // Differs from the binary form, where a short number is filled up with zeros and stored:
        // here the caller keeps its old value.
        EXPECT_EQ(value, 99u);
        // Text is read byte by byte until the line ends, so the report speaks of one missing byte
        // whatever the token was.
        EXPECT_EQ(log.Get(), "[CrashInfo] ReadAll failed, still have to read 1 bytes (out of 1 bytes requested.)\r\n");
        EXPECT_EQ(hook.Calls(), 1u);

        // The first archive has used up its input, so the string read gets a fresh one. It comes
        // after the hook count was checked, since it fails as well.
        CArchiveOver stringReader(false, true, input);
        CFastString text("old");
        EXPECT_FALSE(stringReader.Archive.ReadString(&text));
        EXPECT_STREQ(text.GetText(), "old");
    }
}

namespace {

// An archive that knows where its content comes from, so the failure report can name the source.
// One without a name is reported as "?Memory?".
class CNamedArchive : public CClassicArchive
{
public:
    bool GetSourceName(CFastStringInt& name) override
    {
        // 20 is the number of characters in the string itself, where each escaped backslash counts
        // once.
        name.SetAscii("C:\\Work\\Box.Mesh.hvk", 20);
        return true;
    }
};

} // namespace

TEST(ClassicArchive, ShortRawDataIsReportedAndZeroed)
{
    {
        CReadFailureCounter hook;
        CLogCapture log;
        CArchiveOver reader(false, false, Bytes{1, 2, 3});
        u8 data[8];
        // The fill makes the zeros visible: three bytes arrive, and the five behind them must have
        // been cleared by the read.
        std::memset(data, 0xAA, sizeof(data));
        reader.Archive.DoData(data, 8);
        EXPECT_EQ(Bytes(data, data + 8), (Bytes{1, 2, 3, 0, 0, 0, 0, 0}));
        EXPECT_EQ(log.Get(), "CClassicArchive::ReadData() failed on \"?Memory?\"\r\n");
        EXPECT_EQ(hook.Calls(), 1u);
    }
    {
        CLogCapture log;
        CClassicBufferMemory memory;
        CNamedArchive archive;
        archive.AttachBuffer(&memory);
        u8 block[16];
        // The 16-byte block takes the same path as DoData: the report names ReadData, and a block
        // of which nothing arrived is all zeros.
        archive.DoNat128(block);
        EXPECT_EQ(Bytes(block, block + 16), Bytes(16, 0));
        EXPECT_EQ(log.Get(), "CClassicArchive::ReadData() failed on \"C:\\Work\\Box.Mesh.hvk\"\r\n");
    }
    {
        // Text bytes: a token per byte; the ones that did not come are zero.
        CReadFailureCounter hook;
        CArchiveOver reader(false, true, Text("ff\r\n"));
        u8 data[3] = {9, 9, 9};
        reader.Archive.DoDataText(data, 3);
        EXPECT_EQ(Bytes(data, data + 3), (Bytes{0xFF, 0, 0}));
        // Two of the three bytes are missing, yet the hook is called once.
        EXPECT_EQ(hook.Calls(), 1u);
    }
}

// A damaged string can fail at its length, which leaves the old text, or at its data, which
// replaces the old text with whatever arrived.
TEST(ClassicArchive, CorruptStringsAreReported)
{
    struct Case
    {
        const char* name;
        Bytes stored;
        const char* left;      // the string afterwards ("old" before)
        // Failing at the length stops right behind it, so the 'a' of the first case stays unread.
        // Failing at the data has used up all that was there.
        u32 position;          // where the stream stands afterwards
        const char* line;
    };
    // 0x10000000 (268 435 456) is refused as a length, while one less passes and fails only for
    // want of data. A length cut short keeps FF in its missing bytes: 05 00 gives 0xFFFF0005,
    // which is 4 294 901 765. In "data short" the control byte 0x01 is still there, so a failed
    // read hands on its bytes unfiltered.
    const Case cases[] = {
        {"length at the limit", {0x00, 0x00, 0x00, 0x10, 'a'}, "old", 4,
         "[CrashInfo] Corrupted ReadString? (Length = 268 435 456, Ok = 1)\r\n"},
        {"length unreadable", {0x05, 0x00}, "old", 2,
         "[CrashInfo] Corrupted ReadString? (Length = 4 294 901 765, Ok = 0)\r\n"},
        {"no length", {}, "old", 0, "[CrashInfo] Corrupted ReadString? (Length = 4 294 967 295, Ok = 0)\r\n"},
        {"data short", {5, 0, 0, 0, 'a', 0x01}, "a\x01", 6,
         "[CrashInfo] Corrupted ReadString? (could not read string data, Length = 5)\r\n"},
        {"data missing", {5, 0, 0, 0}, "", 4,
         "[CrashInfo] Corrupted ReadString? (could not read string data, Length = 5)\r\n"},
        {"length beyond the stream", {0xFF, 0xFF, 0xFF, 0x0F, 'x', 'y'}, "xy", 6,
         "[CrashInfo] Corrupted ReadString? (could not read string data, Length = 268 435 455)\r\n"},
    };
    for (const Case& c : cases)
    {
        CReadFailureCounter hook;
        CLogCapture log;
        CArchiveOver reader(false, false, c.stored);
        CFastString text("old");
        EXPECT_FALSE(reader.Archive.ReadString(&text)) << c.name;
        // Compared with the string's own length, so a string that claimed all five characters of
        // the failed cases would not pass.
        EXPECT_EQ(std::string(text.GetText(), text.GetLength()), c.left) << c.name;
        EXPECT_EQ(reader.Memory.Position, c.position) << c.name;
        EXPECT_EQ(log.Get(), c.line) << c.name;
        EXPECT_EQ(hook.Calls(), 1u) << c.name;
    }
}

TEST(ClassicArchive, AbsurdSizesAllocateNothing)
{
    // Records over both blocks, so the limit checked after them holds for the string and for the
    // memory buffer alike.
    CAllocationRecorder allocations;
    {
        CReadFailureCounter hook;
        // The length says 268 435 455, just under the refused limit, with one byte behind it: the
        // room taken must follow what is there and not what is claimed.
        CArchiveOver reader(false, false, Bytes{0xFF, 0xFF, 0xFF, 0x0F, 'x'});
        CFastString text;
        reader.Archive.ReadString(&text);
        EXPECT_EQ(hook.Calls(), 1u);
    }
    {
        CReadFailureCounter hook;
        CLogCapture log;
        // Claims 0x40000000 (1 073 741 824) bytes and holds two, hence the 1 073 741 822 missing
        // in the report.
        CArchiveOver reader(false, false, Bytes{0x00, 0x00, 0x00, 0x40, 1, 2});
        CClassicBufferMemory content;
        content.Archive(reader.Archive);
        EXPECT_EQ(content.Size, 0u);
        EXPECT_EQ(content.Data, nullptr);
        EXPECT_EQ(hook.Calls(), 1u);
        EXPECT_EQ(log.Get(), "[CrashInfo] ReadAll failed, still have to read 1 073 741 822 bytes (out of 1 073 741 824 "
                             "bytes requested.)\r\n");
    }
    EXPECT_LT(allocations.Largest(), 0x100000u);

    CArchiveOver reader(false, false, Bytes{1, 2, 3});
    EXPECT_EQ(reader.Archive.GetBytesLeft(), 3u);
    EXPECT_TRUE(reader.Archive.CheckSizeRead(3));
    CReadFailureCounter hook;
    // The size is taken as 64 bits: cut to 32, 0x100000000 would be 0 and would pass. The check
    // before it shows that exactly the three bytes left are still accepted.
    EXPECT_FALSE(reader.Archive.CheckSizeRead(0x100000000ull));
    EXPECT_EQ(hook.Calls(), 1u);
}

namespace {

// Has no content; its type alone lets EXPECT_THROW tell this exception from any other.
struct CCorruptLoad
{
};
// Has the hook's signature but never returns, so the read that called it is left by the exception.
u32 ThrowingHook()
{
    throw CCorruptLoad();
}

} // namespace

TEST(ClassicArchive, AThrowingHookAbortsTheReadCleanly)
{
    const ClassicArchiveReadFailureHook previous = ClassicArchive_SetReadFailureHook(ThrowingHook);
    // The length promises nine characters and two are there, so the exception leaves the read
    // after the string has already been worked on.
    CArchiveOver reader(false, false, Bytes{9, 0, 0, 0, 'a', 'b'});
    CFastString text;
    EXPECT_THROW(reader.Archive.DoString(&text), CCorruptLoad);
    CArchiveOver wide(false, false, Bytes{9, 0, 0, 0, 'a'});
    CFastStringInt wideText;
    EXPECT_THROW(wide.Archive.DoStringInt(&wideText), CCorruptLoad);
    // EXPECT_THROW catches the exceptions, so this line is reached; without it, failed reads in
    // later tests would throw.
    ClassicArchive_SetReadFailureHook(previous);
}

// Several 4-byte values in one step: the binary form over memory with room
// only, all or nothing, the bytes of the values written one by one.
TEST(ClassicArchive, Nat32sInPlaceOnlyWhereTheyFitWhole)
{
    const u32 values[2] = {0x01020304u, 0xFACADE01u};
    CArchiveOver binary(true, false);
    EXPECT_FALSE(binary.Archive.PutNat32sInPlace(values, 2)); // no room yet: growing is Write's
    EXPECT_EQ(binary.Memory.Size, 0u);
    // An ordinary write makes the memory grow. The pair below relies on that growth leaving at
    // least eight more bytes of room.
    binary.Archive.WriteNat32(values[0]);
    EXPECT_TRUE(binary.Archive.PutNat32sInPlace(values, 2));
    CArchiveOver oneByOne(true, false);
    // The first value appears twice: once for the single write that made the room and once as the
    // first of the pair.
    for (u32 value : {values[0], values[0], values[1]})
        oneByOne.Archive.WriteNat32(value);
    EXPECT_EQ(Content(binary.Memory), Content(oneByOne.Memory));

    CArchiveOver text(true, true);
    EXPECT_FALSE(text.Archive.PutNat32sInPlace(values, 2));
    EXPECT_EQ(text.Memory.Size, 0u);

    // Attached memory with room for one value: nothing of the pair is stored.
    u8 outside[6] = {};
    // Six bytes cannot hold the eight of the pair, and Size stays 0 rather than showing the half
    // that would fit. One value of four bytes is then accepted.
    CWriterOverAttached writer(outside, 6);
    CClassicBufferMemory& attached = writer.Memory;
    CClassicArchive& archive = writer.Archive;
    EXPECT_FALSE(archive.PutNat32sInPlace(values, 2));
    EXPECT_EQ(attached.Size, 0u);
    EXPECT_TRUE(archive.PutNat32sInPlace(values, 1));
    EXPECT_EQ(attached.Size, 4u);
}

// Skip.

TEST(ClassicArchive, SkipWhileWritingPadsWithZeros)
{
    // Leave text in the thread's text line first: the padding must not be it.
    CArchiveOver text(true, true);
    u32 value = 0xFFFFFFFFu;
    text.Archive.DoNat32(&value);

    CLogCapture log;
    CArchiveOver writer(true, false);
    // Writes one byte of value. All four are 0xFF, so it does not matter which of them comes first
    // in memory.
    writer.Archive.DoNat8(reinterpret_cast<u8*>(&value));
    writer.Archive.Skip(5000);
    // Skipping while writing is reported as an error, though the zeros are still written and later
    // values keep their place.
    EXPECT_EQ(log.Get(), "[Archive] SAVING ERROR: Saving skipped datas => data may be lost !!\r\n");
    // One byte written and 5000 skipped; everything behind the first byte must be zero.
    Bytes expected(5001, 0);
    expected[0] = 0xFF;
    EXPECT_EQ(Content(writer.Memory), expected);
}

TEST(ClassicArchive, SkipWhileReading)
{
    {
        CReadFailureCounter hook;
        CArchiveOver reader(false, false, Bytes(100, 7));
        reader.Archive.Skip(60);
        EXPECT_EQ(reader.Memory.Position, 60u);
        EXPECT_EQ(hook.Calls(), 0u);
    }
    {
        CReadFailureCounter hook;
        CLogCapture log;
        CArchiveOver reader(false, false, Bytes(100, 7));
        // Only 100 of the 150 bytes exist. The position stops at the end of the content and the 50
        // missing ones count as a single failed read.
        reader.Archive.Skip(150);
        EXPECT_EQ(reader.Memory.Position, 100u);
        EXPECT_EQ(hook.Calls(), 1u);
        EXPECT_EQ(log.Get(), "[CrashInfo] ReadAll failed, still have to read 50 bytes (out of 150 bytes requested.)\r\n");
    }
}

// The memory buffer's archive form and the identifier-table hooks.

TEST(ClassicArchive, MemoryBufferContent)
{
    CClassicBufferMemory content;
    content.Write("xyz", 3);
    CArchiveOver writer(true, false);
    // The buffer writes its size as four bytes and then its content, whatever its own position is.
    content.Archive(writer.Archive);
    EXPECT_EQ(Content(writer.Memory), (Bytes{3, 0, 0, 0, 'x', 'y', 'z'}));

    CArchiveOver reader(false, false, Content(writer.Memory));
    CClassicBufferMemory back;
    back.Write("0123456789", 10);
    // Sets a position that differs from both the start and the end, so that the check below can
    // tell that loading leaves it alone.
    back.SetPosition(2);
    back.Archive(reader.Archive);
    // The ten old bytes are replaced as a whole: the three loaded ones are the entire content,
    // with no old tail behind them.
    EXPECT_EQ(Content(back), Text("xyz"));
    EXPECT_EQ(back.Position, 2u);

    // Attached memory too small for the content: passed over, a failed read.
    CReadFailureCounter hook;
    u8 outside[2] = {};
    CClassicBufferMemory attached;
    attached.AttachData(outside, 2);
    CArchiveOver again(false, false, Content(writer.Memory));
    attached.Archive(again.Archive);
    EXPECT_EQ(attached.Size, 0u);
    // The 4-byte size and the three bytes of content are passed over although nothing was stored,
    // so whatever follows in the stream could still be read.
    EXPECT_EQ(again.Memory.Position, 7u);
    EXPECT_EQ(hook.Calls(), 1u);
}

namespace {

// The hook is a plain function without a context argument, so what it sees has to be kept in
// variables outside it.
CClassicArchive* ReleasedArchive = nullptr;
u32 ReleaseCalls = 0;
void RecordRelease(CClassicArchive* archive)
{
    ReleasedArchive = archive;
    ReleaseCalls++;
    // The hook takes the table off the archive. An archive that still held one would have it
    // released again when it is destroyed.
    archive->IdTable = nullptr;
}

} // namespace

TEST(ClassicArchive, IdentifierTableIsReleasedThroughItsHook)
{
    const ClassicArchiveIdTableReleaseHook previous = ClassicArchive_SetIdTableReleaseHook(RecordRelease);
    // Only the address of this int is used, as a table pointer that is not null; the hook above
    // never looks behind it.
    int table = 0;
    CClassicBufferMemory memory;
    ReleaseCalls = 0;
    {
        CClassicArchive archive;
        EXPECT_EQ(archive.FilterR, 1u);
        archive.AttachBuffer(&memory);
        archive.IdTable = reinterpret_cast<CMwIdArchiveTable*>(&table);
        // With false the archive gives up its buffer but keeps its table, so the release count
        // below is still 0.
        EXPECT_EQ(archive.DetachBuffer(false), &memory);
        EXPECT_EQ(archive.Buffer, nullptr);
        EXPECT_EQ(ReleaseCalls, 0u);
        archive.AttachBuffer(&memory);
        // With true the table goes together with the buffer, through the hook.
        EXPECT_EQ(archive.DetachBuffer(true), &memory);
        EXPECT_EQ(ReleaseCalls, 1u);
        EXPECT_EQ(ReleasedArchive, &archive);
        // Sets the table again, because the hook cleared it, so that the destructor has something
        // to release at the end of the block.
        archive.IdTable = reinterpret_cast<CMwIdArchiveTable*>(&table);
    }
    EXPECT_EQ(ReleaseCalls, 2u); // the destructor
    {
        CClassicArchive archive; // no table: no call
    }
    // Still 2: an archive whose table is null is destroyed without a call to the hook.
    EXPECT_EQ(ReleaseCalls, 2u);
    ClassicArchive_SetIdTableReleaseHook(previous);
}
