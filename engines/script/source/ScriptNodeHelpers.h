#pragma once
// Small pieces shared by the expression and statement nodes: the result slot
// of the expression being evaluated, messages with a name in them, and the
// common types.

#include "ClassicPrintf.h"
#include "FastString.h"
#include "MwClassInfo.h"
#include "MwMemberInfo.h"
#include "ScriptCompiler.h"
#include "ScriptExecContext.h"
#include "ScriptType.h"

#include <cstdarg>
#include <cstring>

// The slot an expression fills: the top of the value stack when its Evaluate
// starts. Slots move when the stack grows, so callers keep the index.
inline u32 ScriptNode_ResultIndex(const CScriptExecContext* context)
{
    return u32(context->ValueDepth) - 1;
}

inline CScriptValue** ScriptNode_Slot(CScriptExecContext* context, u32 index)
{
    return &context->GetSlot(index).Value;
}

// The value depth slots below the top.
inline CScriptValue* ScriptNode_ValueBelowTop(CScriptExecContext* context, u32 depth)
{
    return context->GetSlot(u32(context->ValueDepth) - 1 - depth).Value;
}

inline CScriptType ScriptNode_Kind(u32 kind)
{
    CScriptType type;
    type.Init(kind);
    return type;
}

inline CScriptType ScriptNode_ClassType(u32 classId)
{
    CScriptType type;
    type.Init(ScriptType_Class);
    type.Operand1 = classId;
    return type;
}

void ScriptNode_ReportError(CScriptCompiler* compiler, const ScriptSyntaxNode* node, const char* format, ...)
    CLASSIC_PRINTF_FORMAT(3, 4);
void ScriptNode_ReportWarning(CScriptCompiler* compiler, const ScriptSyntaxNode* node, const char* format, ...)
    CLASSIC_PRINTF_FORMAT(3, 4);
inline void ScriptNode_Error(CScriptExecContext* context, const char* message)
{
    context->Error(message, u32(std::strlen(message)));
}

// A run-time error with a formatted message.
void ScriptNode_RunError(CScriptExecContext* context, const char* format, ...) CLASSIC_PRINTF_FORMAT(2, 3);

inline void ScriptNode_RunError(CScriptExecContext* context, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    CFastString message;
    FastString_FormatV(message, format, args);
    va_end(args);
    context->Error(message.GetText(), message.GetLength());
}

inline void ScriptNode_ReportError(CScriptCompiler* compiler, const ScriptSyntaxNode* node, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    CFastString message;
    FastString_FormatV(message, format, args);
    va_end(args);
    compiler->ReportError(message.GetText(), message.GetLength(), node);
}

inline void ScriptNode_ReportWarning(CScriptCompiler* compiler, const ScriptSyntaxNode* node, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    CFastString message;
    FastString_FormatV(message, format, args);
    va_end(args);
    compiler->ReportWarning(message.GetText(), message.GetLength(), node);
}

// Scripts see a member, method or action only when its visibility bits share
// one with the program's mask. The bits are those of the member's second flags
// word (Attributes): the records carry no other visibility word.
inline bool ScriptNode_IsVisible(const CMwMemberInfo* member, const SScriptCompileParams& params)
{
    return member && (member->Attributes & params.FailureMask) != 0;
}

// The deprecation note of a member of the class classId, or null.
inline const char* ScriptNode_DeprecationNote(u32 classId, const CMwMemberInfo* member)
{
    const CMwClassInfo* info = CMwEngineManager_FindClassInfo(classId);
    const SMwScriptRecord* record = info && member ? info->FindExtraRecord(member->MemberId) : nullptr;
    return record && record->IsDeprecated ? (record->Note ? record->Note : "") : nullptr;
}

// A class's attribute-support word: its script extra (or the first one found
// going up) points at that word; 0 without one. Bits: 0x02 persistent, 0x04
// network write, 0x08 network read, 0x10 metadata, 0x20 cloud stored.
inline u32 ScriptNode_AttributeSupport(u32 classId)
{
    const CMwClassInfo* info = CMwEngineManager_FindClassInfo(classId);
    const void* extra = info ? info->GetInheritedExtra() : nullptr;
    return extra ? *static_cast<const u32*>(extra) : 0u;
}

// What scripts may do with an engine member: writes need one of the bits
// 0x02 and 0x20 (an add or remove right is no write right), additions one of
// 0x44, removals one of 0x88.
inline bool ScriptNode_CanWrite(const CMwMemberInfo* member)
{
    return member && (member->Flags & (MwMemberFlag_Write | MwMemberFlag_ClassSet)) != 0;
}
inline bool ScriptNode_CanAdd(const CMwMemberInfo* member)
{
    return member && (member->Flags & (MwMemberFlag_Add | MwMemberFlag_ClassAdd)) != 0;
}
inline bool ScriptNode_CanRemove(const CMwMemberInfo* member)
{
    return member && (member->Flags & (MwMemberFlag_Remove | MwMemberFlag_ClassRemove)) != 0;
}
