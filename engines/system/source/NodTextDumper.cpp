// CNodTextDumper: indented text dumps of nods (see the header).
#include "NodTextDumper.h"

#include "ClassicPrintf.h"
#include "FastStringInt.h"
#include "MwId.h"
#include "MwNod.h"
#include "SystemFid.h"

#include <cinttypes>
#include <cstring>

namespace
{

// The real full name of the disk file a nod was loaded from, or false.
bool GetDiskFileName(const CMwNod* nod, CFastString& out)
{
    // nod must already have passed CMwNod_IsValidNod, since its Fid is read here; the fid gets the
    // same test before its own methods are called.
    const CSystemFid* fid = nod->Fid;
    if (!fid || !CMwNod_IsValidNod(fid) || !fid->IsDiskFile())
        return false;
    CFastStringInt name;
    fid->GetFullName(name, false, true);
    out.AppendStringInt(name);
    return true;
}

void AppendAddress(CFastString& out, const void* p)
{
    // Padded to 16 upper-case hex digits: 0x1F40 is written as 0x0000000000001F40.
    FastString_AppendFormat(out, "0x%016" PRIXPTR, reinterpret_cast<uintptr_t>(p));
}

} // namespace

CNodTextDumper::CNodTextDumper() : Prefix(NodTextDumper_LineStart)
{
}

// No other method here calls this, so code that uses pending headings calls it just before it
// writes content to Output.
void CNodTextDumper::WritePending()
{
    if (!HasPending)
        return;
    HasPending = 0;
    for (u32 i = 0; i < PendingTexts.GetCount(); i++)
        Output.Append(PendingTexts.Items[i]);
    PendingTexts.Clear();
    Output.Append(Prefix);
}

void CNodTextDumper::AddPending(const char* text)
{
    PendingTexts.Add(CFastString(text ? text : ""));
    HasPending = 1;
}

void CNodTextDumper::Enter()
{
    const u32 length = u32(std::strlen(NodTextDumper_IndentUnit));
    // The length is kept per level so that Leave can cut off exactly what was added.
    IndentLengths.Add(length);
    Prefix.Append(NodTextDumper_IndentUnit, length);
}

void CNodTextDumper::Leave()
{
    if (IndentLengths.GetCount() == 0)
        return;
    const u32 length = IndentLengths.Items[IndentLengths.GetCount() - 1];
    // One level deep the prefix has 5 characters, and leaving cuts 3 to get back to the bare line
    // start. The comparison keeps the unsigned subtraction from wrapping when the prefix is
    // shorter than the stored length.
    Prefix.Truncate(Prefix.GetLength() > length ? Prefix.GetLength() - length : 0);
    IndentLengths.SetCount(IndentLengths.GetCount() - 1);
}

void CNodTextDumper::DescribeNod(CMwNod* nod)
{
    if (!CMwNod_IsValidNod(nod))
    {
        Output.Append("!! Invalid pointer=");
        AppendAddress(Output, nod);
        return;
    }
    CFastString fileName;
    if (GetDiskFileName(nod, fileName))
    {
        // The deeper level covers just the file line; Leave comes before DescribeForDebug so that
        // a later NewLine is back at the caller's level.
        Enter();
        Output.Append(Prefix);
        Output.Append("Linked to file=\"");
        Output.Append(fileName);
        Output.Append("\"");
        Leave();
    }
    nod->DescribeForDebug(Output);
}

void CNodTextDumper::DescribeText(const CFastString& text)
{
    Output.Append("CFastString(\"");
    Output.Append(text);
    Output.Append("\")");
}

void CNodTextDumper::DescribeText(const CFastStringInt& text)
{
    Output.Append("CFastStringInt(\"");
    Output.AppendStringInt(text);
    Output.Append("\")");
}

void CNodTextDumper::DescribeNodRef(const char* name, CMwNod* nod)
{
    if (!CMwNod_IsValidNod(nod))
    {
        Output.Append("!! Invalid ");
        Output.Append(name);
        Output.Append(" pointer=");
        AppendAddress(Output, nod);
        return;
    }
    // The class test comes before the cast; a fid that is no disk file goes on to the identifier
    // below.
    if (nod->IsA(SystemClassId_Fid) && static_cast<CSystemFid*>(nod)->IsDiskFile())
    {
        CFastStringInt fullName;
        static_cast<CSystemFid*>(nod)->GetFullName(fullName, false, true);
        Output.Append(name);
        Output.Append("=");
        Output.AppendStringInt(fullName);
        return;
    }
    if (const CMwId* id = nod->GetIdPtr())
    {
        Output.Append(name);
        Output.Append(" MwId=");
        id->AppendTextTo(&Output, false);
    }
}

void CNodTextDumper::Reset()
{
    Output.Clear();
    // Prefix and IndentLengths are reset together, as Leave relies on them to match.
    Prefix.Set(NodTextDumper_LineStart);
    IndentLengths.Clear();
    PendingTexts.Clear();
    HasPending = 0;
}

CNodTextDumper& NodTextDumper_Get()
{
    // One dumper is shared by all callers, made at the first call; its text grows until Reset.
    static CNodTextDumper dumper;
    return dumper;
}
