/*
 * Keeps a stack of the files being worked on and, beside it, the text of the problems reported
 * meanwhile. Scopes push themselves on construction and pop on Close or destruction. A report only
 * stores the current depth, and the pops that follow use that mark to decide which files to name.
 * The text is therefore complete once the scopes have closed, and must be read before Finish or
 * Reset empties it.
 */
#include "PlugMessageContext.h"

#include "FastStringInt.h"
#include "MwNod.h"
#include "SystemFid.h"

namespace
{

// A label wins over the file; with neither, the bare heading is still appended.
void AppendContextLine(CFastString& text, const SPlugMessageScopeEntry& entry)
{
    text.Append("\r\n[Context] ");
    if (entry.Label)
    {
        text.Append(entry.Label);
        return;
    }
    if (!entry.Fid)
        return;
    CFastStringInt name;
    entry.Fid->GetFullName(name, false, false);
    CFastString utf8;
    name.GetUtf8(utf8);
    text.Append(utf8.GetText(), utf8.GetLength());
}

} // namespace

CPlugMessageContext::CPlugMessageContext(u32 mode, CMwNod* subject) : Mode(mode)
{
    SubjectFid = subject ? subject->Fid : nullptr;
    if (!SubjectFid)
        SubjectNod = subject;
}

CPlugMessageContext::~CPlugMessageContext()
{
    // Scopes still open must not point at a context that is gone.
    for (u32 i = 0; i < Depth; i++)
        if (Scopes[i].Holder)
            Scopes[i].Holder->Context = nullptr;
}

void CPlugMessageContext::Reset()
{
    ErrorCount = SecondCount = 0;
    ErrorDepth = SecondDepth = 0;
    LastPushDepth = 0;
    ErrorText = CFastString();
    SecondText = CFastString();
}

CFastString& CPlugMessageContext::ReportError(bool newLine)
{
    ErrorCount++;
    // Marks how deep the chain was: a report at depth 2 sets 2, so the pops at 2 and 1 each add a
    // line, while a file opened afterwards at depth 3 adds none.
    ErrorDepth = Depth;
    if (newLine && ErrorText.GetLength() != 0)
        ErrorText.Append("\r\n");
    return ErrorText;
}

void CPlugMessageContext::GetSubjectName(CFastString& out) const
{
    if (!SubjectFid)
    {
        out = CFastString("??");
        return;
    }
    CFastStringInt name;
    SubjectFid->GetFullName(name, false, false);
    name.GetUtf8(out);
}

void CPlugMessageContext::Finish()
{
    while (Depth > 0)
        Pop();
    ErrorText = CFastString();
    SecondText = CFastString();
}

bool CPlugMessageContext::Push(CPlugMessageScope* holder, CSystemFid* fid)
{
    // When the subject has no file, SubjectFid is null, so a null fid is refused here too.
    if (Depth == PlugMessageContext_MaxDepth || fid == SubjectFid)
        return false;
    for (u32 i = 0; i < Depth; i++)
        if (Scopes[i].Fid == fid)
            return false;
    Scopes[Depth] = SPlugMessageScopeEntry{holder, fid, nullptr};
    Depth++;
    LastPushDepth = Depth;
    return true;
}

void CPlugMessageContext::Pop()
{
    if (Depth == 0)
        return;
    SPlugMessageScopeEntry& entry = Scopes[Depth - 1];
    if (entry.Holder)
        entry.Holder->Context = nullptr;
    entry.Holder = nullptr;
    if (ErrorDepth == Depth)
    {
        // Moves the mark to the next outer scope, whose own pop then matches it.
        ErrorDepth--;
        if (ErrorText.GetLength() != 0)
            AppendContextLine(ErrorText, entry);
    }
    if (SecondDepth == Depth)
    {
        SecondDepth--;
        if (SecondText.GetLength() != 0)
            AppendContextLine(SecondText, entry);
    }
    Depth--;
}

CPlugMessageScope::CPlugMessageScope(CPlugMessageContext* context, CMwNod* nod)
    : CPlugMessageScope(context, nod ? nod->Fid : nullptr)
{
}

CPlugMessageScope::CPlugMessageScope(CPlugMessageContext* context, CSystemFid* fid)
{
    if (context && context->Push(this, fid))
        Context = context;
}

CPlugMessageScope::~CPlugMessageScope()
{
    Close();
}

void CPlugMessageScope::Close()
{
    // Pop takes whatever scope is on top, so scopes must close in the reverse order of opening.
    if (CPlugMessageContext* context = Context)
        context->Pop();
    Context = nullptr;
}
