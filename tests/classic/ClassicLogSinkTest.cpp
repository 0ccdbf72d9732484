/*
 * Checks the places log text can go: a ring of recent records, the import output string, the
 * status hook, and a stream buffer that collects complete lines. The ring tests walk the linked
 * records from oldest to newest and compare them with what was written. The output and stream
 * tests also watch how often or how far the text block grows. Hook and status text are shared
 * state, so the status test clears both at its end.
 */
#include "ClassicLogRingSink.h"
#include "ClassicMainThread.h"
#include "ClassicStatus.h"
#include "FastStringInt.h"
#include "ImportOutputSink.h"
#include "StreamBuf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace
{

using SRecord = ClassicLogRingSink::SRecord;

// The pointers lead into the ring's own block, and a later write may evict what they show, so
// callers collect them again after each write.
std::vector<const SRecord*> RecordsOldestFirst(const ClassicLogRingSink& ring)
{
    std::vector<const SRecord*> records;
    for (const SRecord* record = ring.GetOldest(); record; record = record->Newer)
        records.push_back(record);
    return records;
}

// Goes by the stored length; the terminating zero is checked separately.
std::string TextOf(const SRecord* record)
{
    return std::string(record->Text, record->Length);
}

TEST(ClassicLogRingSinkTest, ASmallRingDropsWhatCannotFitAndEvictsTheOldest)
{
    ClassicLogRingSink ring;
    ring.Init(64);
    EXPECT_EQ(ring.GetNextId(), 1u);
    EXPECT_EQ(ring.GetCount(), 0u);

    ring.Write(std::string(40, 'a').c_str(), 40); // larger than the whole ring
    EXPECT_EQ(ring.GetOldest(), nullptr);
    EXPECT_EQ(ring.GetCount(), 0u);

    ring.Write(std::string(20, 'b').c_str(), 20);
    std::vector<const SRecord*> records = RecordsOldestFirst(ring);
    ASSERT_EQ(records.size(), 1u);
    // The text dropped before took no id, so the first one kept is number 1.
    EXPECT_EQ(records[0]->Id, 1u);
    EXPECT_EQ(TextOf(records[0]), std::string(20, 'b'));
    // The record holds a terminating zero that its length does not count.
    EXPECT_EQ(records[0]->Text[20], 0);

    ring.Write(std::string(20, 'c').c_str(), 20);
    records = RecordsOldestFirst(ring);
    // Two records of this size do not fit in 64 bytes, so the newer text pushed out the older.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]->Id, 2u);
    EXPECT_EQ(TextOf(records[0]), std::string(20, 'c'));
    // Counts the texts accepted so far, not those still held: two were taken, one remains.
    EXPECT_EQ(ring.GetCount(), 2u);
    EXPECT_EQ(ring.GetNextId(), 3u);

    ring.Free();
    EXPECT_EQ(ring.GetOldest(), nullptr);
    ring.Write("x", 1); // no block: dropped
    EXPECT_EQ(ring.GetCount(), 0u);
}

// Many texts of varied lengths through a ring that wraps many times: what the
// ring holds is always the newest texts, whole, in order, each inside the block
// and none overlapping another.
TEST(ClassicLogRingSinkTest, WrappingKeepsTheNewestTextsWholeAndApart)
{
    constexpr u32 ringBytes = 1000;
    ClassicLogRingSink ring;
    ring.Init(ringBytes);
    std::vector<std::string> written;
    for (u32 i = 0; i < 500; ++i)
    {
        // Gives texts of varied length that name their index: i = 5 has 185 % 180 = 5 letters and
        // reads "5:fffff".
        const std::string text = std::to_string(i) + ":" + std::string((i * 37) % 180, char('a' + i % 26));
        ring.Write(text.c_str(), u32(text.size()));
        written.push_back(text);

        const std::vector<const SRecord*> records = RecordsOldestFirst(ring);
        ASSERT_FALSE(records.empty());
        ASSERT_EQ(records.back(), ring.GetNewest());
        ASSERT_EQ(records.back()->Id, i + 1) << "the newest text is always kept";
        std::vector<std::pair<const u8*, const u8*>> spans;
        for (u32 k = 0; k < records.size(); ++k)
        {
            const SRecord* record = records[k];
            // Ids must run without a gap up to the newest: with three records and newest id 10, k
            // = 0 expects 10 - 2 = 8.
            ASSERT_EQ(record->Id, records.back()->Id - (records.size() - 1 - k));
            // Ids start at 1 and the vector at 0.
            ASSERT_EQ(TextOf(record), written[record->Id - 1]);
            ASSERT_EQ(record->Text[record->Length], 0);
            const u8* begin = reinterpret_cast<const u8*>(record);
            spans.push_back({begin, begin + record->Size});
        }
        // Sorted by address, since after a wrap a newer record can lie below an older one.
        // Comparing neighbours is then enough to find any overlap.
        std::sort(spans.begin(), spans.end());
        for (u32 k = 1; k < spans.size(); ++k)
            ASSERT_LE(spans[k - 1].second, spans[k].first) << "records overlap after text " << i;
        // The block's address is not known here, so the distance from the lowest start to the
        // highest end is held against the ring's size.
        ASSERT_LE(u32(spans.back().second - spans.front().first), ringBytes);
    }
    EXPECT_EQ(ring.GetCount(), 500u);

    // A text too large for the ring leaves what it holds alone.
    const u32 heldBefore = u32(RecordsOldestFirst(ring).size());
    // The characters alone fill all 1000 bytes and leave no room for the record's other fields.
    const std::string huge(ringBytes, 'z');
    ring.Write(huge.c_str(), u32(huge.size()));
    EXPECT_EQ(RecordsOldestFirst(ring).size(), heldBefore);
    EXPECT_EQ(ring.GetNewest()->Id, 500u);
}

TEST(ImportOutputSinkTest, CollectsPrintableAsciiAndLineEnds)
{
    CFastStringInt output;
    ImportOutputSink sink(&output);
    // 14 bytes go in and 12 characters come out: 0x01 and 0xE9 are dropped. The literal is split
    // so that "b" is not read as part of the hex escape.
    sink.Write("Created a\x01" "b\xE9\r\n", 14);
    sink.Write("next\tline", 9);
    const std::u16string expected = u"Created ab\r\nnext\tline";
    ASSERT_EQ(output.GetLength(), expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), output.GetText()));
}

// A run over thousands of sources writes a line for each: the text is moved to
// a bigger block a few times, not once a line.
TEST(ImportOutputSinkTest, ManyLinesMoveTheTextAFewTimesOnly)
{
    CFastStringInt output;
    ImportOutputSink sink(&output);
    constexpr u32 Lines = 20000;
    u32 moves = 0;
    const u16* block = output.GetText();
    for (u32 i = 0; i < Lines; i++)
    {
        sink.Write("Created Many\\Crate.Mesh.hvk\r\n", 29);
        // A changed address means the text was moved; growth in place is not counted.
        if (output.GetText() != block)
        {
            moves++;
            block = output.GetText();
        }
    }
    EXPECT_EQ(output.GetLength(), 29 * Lines);
    // Growing by a factor stays well below this: doubling from 29 to 580000 characters takes 15
    // steps. Growing line by line could need thousands.
    EXPECT_LE(moves, 32u);
    const std::u16string last = u"Created Many\\Crate.Mesh.hvk\r\n";
    EXPECT_TRUE(std::equal(last.begin(), last.end(), output.GetText() + 29 * (Lines - 1)));
}

TEST(ImportOutputSinkTest, PrintfAndWideTextArriveFormatted)
{
    // The inner block destroys the string and the sink before ClassicMainThread_End runs.
    ClassicMainThread_Begin(0);
    {
        CFastStringInt output;
        ImportOutputSink sink(&output);
        IClassicLog::Printf(&sink, "TorvuImporter %s\r\n", "1.0");
        // Has no terminating zero, so the length 2 is passed along. The é survives this way, while
        // the raw byte 0xE9 given to Write above is dropped.
        const u16 wide[] = {'a', 0xE9};
        sink.PrintStringInt(CFastStringInt(wide, 2)); // through UTF-8 and back
        sink.WriteNewLine();
        const std::u16string expected = u"TorvuImporter 1.0\r\na\u00E9\r\n";
        ASSERT_EQ(output.GetLength(), expected.size());
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), output.GetText()));
    }
    ClassicMainThread_End();
}

struct StatusSeen
{
    u32 Calls = 0;
    std::string Text;
};

// The handle is the pointer given to ClassicStatus_SetHook. The text is copied, so the
// expectations do not depend on the status text staying unchanged.
void RecordStatus(void* handle, const CFastString& text)
{
    StatusSeen& seen = *static_cast<StatusSeen*>(handle);
    ++seen.Calls;
    seen.Text.assign(text.GetText(), text.GetLength());
}

TEST(ClassicStatusTest, NotifyCallsTheRegisteredHookWithItsHandle)
{
    ClassicStatus_Notify(); // nothing registered: nothing happens
    StatusSeen seen;
    ClassicStatus_SetHook(RecordStatus, &seen);
    // Changing the text does not call the hook; only the Notify below does, which is why one call
    // is expected.
    ClassicStatus_GetText().Set("CMwCmdBufferCore Paused");
    ClassicStatus_Notify();
    EXPECT_EQ(seen.Calls, 1u);
    EXPECT_EQ(seen.Text, "CMwCmdBufferCore Paused");

    // A null hook ends the calls even though a handle is given. This must happen before `seen`
    // goes out of scope, or the hook would keep a dangling pointer.
    ClassicStatus_SetHook(nullptr, &seen);
    ClassicStatus_Notify();
    EXPECT_EQ(seen.Calls, 1u);
    // Releases the shared text, so it does not carry over into later tests.
    ClassicStatus_GetText().Free();
}

// The in-memory stream's buffer on its own.
TEST(CStreamBufTest, CompleteLinesAreCollectedAndReadOutOnce)
{
    CStreamBuf buffer;
    std::ostream stream(&buffer);
    stream << "one\r\ntwo\r\npart";
    // Only finished lines reach the text; the four characters of "part" wait as pending until
    // their line end arrives.
    EXPECT_EQ(std::string(buffer.GetText().GetText()), "one\r\ntwo\r\n");
    EXPECT_EQ(buffer.GetPending().GetCount(), 4u);

    const char* text = nullptr;
    const u32 length = buffer.ReadOut(&text);
    EXPECT_EQ(std::string(text, length), "one\r\ntwo\r\n");
    stream << " end\r\n";
    // Once something has been read out, later lines are still collected but are no longer handed
    // to the reader.
    EXPECT_EQ(buffer.ReadOut(&text), 0u);
    EXPECT_EQ(std::string(buffer.GetText().GetText()), "one\r\ntwo\r\npart end\r\n");
    EXPECT_TRUE(stream.good());
}

TEST(CStreamBufTest, NothingToReadWhileTheTextIsEmpty)
{
    CStreamBuf buffer;
    const char* text = nullptr;
    // A read that finds nothing does not use up the one read-out, so the line written afterwards
    // can still be read.
    EXPECT_EQ(buffer.ReadOut(&text), 0u);
    std::ostream stream(&buffer);
    stream << "later\n";
    const u32 length = buffer.ReadOut(&text);
    EXPECT_EQ(std::string(text, length), "later\n");
}

TEST(CStreamBufTest, TextGrowsToTwiceWhatItHoldsOnceThatPassesItsFirstBlock)
{
    CStreamBuf buffer;
    std::ostream stream(&buffer);
    EXPECT_EQ(buffer.GetText().GetCapacity(), 102400u);

    // Start reading, then make the text move to a larger block: the reader
    // carries on with the same characters.
    stream << "head\n";
    std::istream reader(&buffer);
    char first[3] = {};
    // Leaves the read position in the middle of "head\n", which must survive the moves below.
    reader.read(first, 2);
    EXPECT_EQ(std::string(first), "he");

    // The text is reserved to 2^(b+1) - 2 for b the bit length of
    // (line + text + 2) / 2: 65534 below a total of 65534, then 131070.
    const std::string line = std::string(999, 'x') + "\n";
    // Lines of 1000 characters on top of the first 5 stop at 65005. One more makes the total
    // 66005, whose half has 16 bits, so 2^17 - 2 = 131070 is reserved although the first block of
    // 102400 is not yet full.
    while (buffer.GetText().GetLength() + line.size() < 65534)
        stream << line;
    EXPECT_EQ(buffer.GetText().GetCapacity(), 102400u);
    stream << line;
    EXPECT_EQ(buffer.GetText().GetCapacity(), 131070u);
    // Stops at 131005; the next line brings the total to 132005, and half of that has 17 bits, so
    // 2^18 - 2 = 262142.
    while (buffer.GetText().GetLength() + line.size() < 131070)
        stream << line;
    EXPECT_EQ(buffer.GetText().GetCapacity(), 131070u);
    stream << line;
    EXPECT_EQ(buffer.GetText().GetCapacity(), 262142u);

    char rest[8] = {};
    reader.read(rest, 3);
    // The reader gets the rest of the first line and none of the long lines added since.
    EXPECT_EQ(std::string(rest), "ad\n");
    EXPECT_EQ(reader.get(), std::char_traits<char>::eof()); // read out once only
}

// Lines arriving in pieces, whole, or several in one write all end up the same.
TEST(CStreamBufTest, PiecesAndWholeLinesCollectAlike)
{
    CStreamBuf buffer;
    std::ostream stream(&buffer);
    stream.write("a", 1);
    // The first line end completes the pending "a" to "ab", and the same write brings a second
    // whole line.
    stream.write("b\nc\n", 4);
    stream.write("d\ne", 3);
    // A single character put on its own must finish the pending "e" just as a block write does.
    stream.put('\n');
    stream.write("f\r\n", 3);
    EXPECT_EQ(std::string(buffer.GetText().GetText()), "ab\nc\nd\ne\nf\r\n");
    EXPECT_EQ(buffer.GetPending().GetCount(), 0u);
}

} // namespace
