#pragma once
// CPlugMessageContext: collects the problems found while one nod is checked or
// prepared (a shader's programs, a GPU program's defines), with the chain of
// files that were being worked on. Code that works through nested files opens
// one CPlugMessageScope per file; the scopes open at the moment of a report
// each add one line "[Context] <file>" below it as they close, innermost first.
//
// The context is a plain record owned by its creator (usually on the stack)
// and travels as a pointer that may be null: every scope operation accepts a
// null context. A second channel has the same layout and rules; nothing
// reports into it.
//
// One call chain on the main thread; no lock.

#include "FastString.h"

class CMwNod;
class CPlugMessageScope;
class CSystemFid;

constexpr u32 PlugMessageContext_MaxDepth = 8;

struct SPlugMessageScopeEntry
{
    CPlugMessageScope* Holder = nullptr;
    CSystemFid* Fid = nullptr;
    const char* Label = nullptr; // named instead of the fid when set
};

class CPlugMessageContext
{
public:
    // The subject's file, or the subject itself when it has none.
    CPlugMessageContext(u32 mode, CMwNod* subject);
    ~CPlugMessageContext();

    CPlugMessageContext(const CPlugMessageContext&) = delete;
    CPlugMessageContext& operator=(const CPlugMessageContext&) = delete;

    // Counters, depth marks and texts back to 0; the open scopes stay.
    void Reset();
    // Counts one report and answers the text to append the message to; with
    // newLine a non-empty text first gets "\r\n".
    CFastString& ReportError(bool newLine);
    // The subject's full file name (UTF-8), or "??" without one.
    void GetSubjectName(CFastString& out) const;
    // Closes every open scope, then frees both texts.
    void Finish();

    // The scopes' side: false (refused) at depth 8, for the subject's own file
    // and for a file already open.
    bool Push(CPlugMessageScope* holder, CSystemFid* fid);
    // Closes the innermost scope: its holder lets go, and each channel that was
    // reported into at this depth or deeper gets its "[Context]" line.
    void Pop();

    // Fields, in order.
    CSystemFid* SubjectFid = nullptr;
    u32 Mode = 0;
    CMwNod* SubjectNod = nullptr; // only when SubjectFid is null
    u32 ErrorCount = 0;
    u32 SecondCount = 0;
    CFastString ErrorText;
    CFastString SecondText;
    SPlugMessageScopeEntry Scopes[PlugMessageContext_MaxDepth]; // [0] outermost
    u32 Depth = 0;
    u32 ErrorDepth = 0;
    u32 SecondDepth = 0;
    u32 LastPushDepth = 0;
};

// One open scope. A refused scope keeps no context, and its Close does nothing.
// Destroying an open scope closes it, so that the context never keeps a
// holder that is gone.
class CPlugMessageScope
{
public:
    CPlugMessageScope(CPlugMessageContext* context, CMwNod* nod);
    CPlugMessageScope(CPlugMessageContext* context, CSystemFid* fid);
    ~CPlugMessageScope();

    CPlugMessageScope(const CPlugMessageScope&) = delete;
    CPlugMessageScope& operator=(const CPlugMessageScope&) = delete;

    // Closes the innermost scope of the context it is registered in.
    void Close();

    CPlugMessageContext* Context = nullptr;
};
