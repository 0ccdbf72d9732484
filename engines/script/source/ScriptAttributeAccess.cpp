// Attribute variables: values a script declares on an engine object, kept in
// the object's own lists (its attribute record) rather than in the context, so
// that they outlive the script. The variable is a local holding the path to
// the object and the attribute's name; every use finds the object again.

#include "ScriptExecContext.h"

#include "ClassicPrintf.h"
#include "MwClassInfo.h"
#include "MwNod.h"
#include "MwParamPath.h"
#include "ScriptAttributeRecord.h"
#include "ScriptNamedValues.h"
#include "ScriptStoredValue.h"

#include <cstdarg>

namespace {

// Takes printf-style arguments; the macro lets compilers that support it check them against the
// format, counting from 1: the format is parameter 2 and the values start at 3.
void Report(CScriptExecContext* context, const char* format, ...) CLASSIC_PRINTF_FORMAT(2, 3);

// Formats the whole message first, then hands it to Error with its length. The callers return
// right after it.
void Report(CScriptExecContext* context, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    CFastString message;
    FastString_FormatV(message, format, args);
    va_end(args);
    context->Error(message.GetText(), message.GetLength());
}

// The attribute's name, kept as the object holder's text.
CFastString AttributeText(const ScriptVariable& variable)
{
    // Stays empty when the variable holds no name; the lookups then search for an empty name.
    CFastString text;
    if (variable.Object && variable.Object->Text)
        variable.Object->Text->GetUtf8(text);
    return text;
}

// Gives the "%s" of the error texts a valid pointer even for a class without a name.
const char* ClassName(const CMwNod* nod)
{
    const CMwClassInfo* info = nod->GetClassInfo();
    return info && info->Name ? info->Name : "";
}

} // namespace

// Finds the object through the path held by the variable, on every call, since no pointer to it is
// kept between uses. Null can mean no object, a stopped script or an object that keeps no
// attributes. outObject is filled in before that choice, so that DeclareAttribute can word a
// different error for each case.
static SScriptAttributeRecord* AttributeRecord(CScriptExecContext* context, const ScriptVariable& variable,
                                               CMwNod** outObject)
{
    CMwNod* object = context->GetObject(variable.Object);
    if (outObject)
        *outObject = object;
    return object && context->State != ScriptRun_Stopped
               ? static_cast<SScriptAttributeRecord*>(object->GetCloudAttributes())
               : nullptr;
}

// Adds the local first, then resolves the object through it, then creates the entry or checks the
// one already there. An existing entry keeps its value and the initial value is ignored: if a
// script declares an Integer with 0 and later sets it to 5, the next declaration of it leaves the
// 5. Declaring it with another type is an error.
void CScriptExecContext::DeclareAttribute(u32 nameKey, const CFastStringView& text, const CScriptValue* object,
                                          u32 mode, u32 readOnly, const CScriptValue* value,
                                          const CScriptType& type)
{
    AddLocal(nameKey, nullptr, type, readOnly);
    // AddLocal appends, so the new local is the last one.
    ScriptVariable& local = Locals.Items[Locals.Count - 1];
    local.IsAttribute = 1;
    local.Mode = mode;
    Pool.SetDefault(&local.Object, ScriptType_Class);
    // Payload 0 marks a holder that is not null. With no object given the path stays as SetDefault
    // made it, the same form CScriptCall uses for a member called without an object.
    local.Object->Payload[0] = 0;
    CFastStringInt wide;
    wide.SetUtf8(text.Text, text.Length);
    Pool.SetText(&local.Object, wide.GetText(), wide.GetLength());
    if (object)
    {
        // Any other payload means Null, which has no path to copy.
        if (object->Payload[0] != 0)
            return Report(this, "Null does not support declaration of attribute %.*s.", int(text.Length), text.Text);
        if (object->Path)
            local.Object->Path->CopyFrom(*object->Path, 0);
    }
    CMwNod* nod = nullptr;
    // The local's record moves when the locals grow: it is read again below.
    SScriptAttributeRecord* record = AttributeRecord(this, Locals.Items[Locals.Count - 1], &nod);
    // Resolving the path may itself have stopped the script; a second error is not added.
    if (State == ScriptRun_Stopped)
        return;
    if (!nod)
        return Report(this, "Null object does not support declaration of attribute %.*s.", int(text.Length),
                      text.Text);
    if (!record)
        return Report(this, "The objects of type %s does not support declaration of attribute %.*s.", ClassName(nod),
                      int(text.Length), text.Text);
    CScriptStoredValue* existing = nullptr;
    if (mode != 0)
    {
        // Only the storage modes restrict the type; a plain attribute (mode 0) skips this test.
        if (!ScriptType_IsStorable(type))
            return Report(this, "Variables of this type are not allowed as persistent/netread/netwrite/metadata.");
        // Mode 1 uses Holders[0] and mode 5 uses Holders[4]. A mode above the count gives null and
        // ends in the same error as a mode without a holder.
        CScriptTraitsHolder* holder = mode <= ScriptAttribute_ModeCount ? record->Holders[mode - 1] : nullptr;
        if (!holder)
            return Report(this, "The object (of type %s) is not ready for declaration of attribute %.*s.",
                          ClassName(nod), int(text.Length), text.Text);
        existing = holder->List.Find(text.Text, text.Length);
        if (!existing)
        {
            CScriptStoredValue stored;
            CScriptValue_ToStored(&Pool, value, type, &stored);
            // Here the converted value goes in together with the name, so the limit is tested with
            // both.
            if (!holder->List.Add(text.Text, text.Length, stored))
                return Report(this, "Persistent storage limit reached.");
            // Raised for a new entry only; finding an existing one is not a change.
            holder->ChangeCount++;
            return;
        }
    }
    else
    {
        if (!record->Plain)
            record->Plain = new CScriptAttributeValues();
        existing = record->Plain->Find(text.Text, text.Length);
        if (!existing)
        {
            if (!record->Plain->AddName(text.Text, text.Length))
                return Report(this, "Persistent storage limit reached.");
            // AddName returns the name and not the value, so the new entry is looked up again to
            // be filled.
            if (CScriptStoredValue* added = record->Plain->Find(text.Text, text.Length))
                CScriptValue_ToStored(&Pool, value, type, added);
            record->Plain->Header++;
            return;
        }
    }
    // Reached only when the entry was already there, in either kind of list.
    if (!existing->Type.Equals(type))
        Report(this,
               "A trait named %.*s already exists with a different type. Check that all declarations are consistent.",
               int(text.Length), text.Text);
}

// Builds the value from the stored entry. False means that there is no record or no entry; reading
// does not create one, as only a declaration does that.
bool CScriptExecContext::ReadAttribute(const ScriptVariable& variable, CScriptValue** out)
{
    SScriptAttributeRecord* record = AttributeRecord(this, variable, nullptr);
    if (!record)
        return false;
    const CFastString text = AttributeText(variable);
    CScriptStoredValue* stored = nullptr;
    if (variable.Mode != 0)
    {
        CScriptTraitsHolder* holder =
            variable.Mode <= ScriptAttribute_ModeCount ? record->Holders[variable.Mode - 1] : nullptr;
        stored = holder ? holder->List.Find(text.GetText(), text.GetLength()) : nullptr;
    }
    else if (record->Plain)
        stored = record->Plain->Find(text.GetText(), text.GetLength());
    if (!stored)
        return false;
    CScriptValue_FromStored(*stored, &Pool, out);
    return true;
}

// Replaces the value of an entry that a declaration made, converting to the entry's stored type
// rather than the variable's. True also covers a value that was already equal.
bool CScriptExecContext::WriteAttribute(const ScriptVariable& variable, const CScriptValue* value)
{
    // The initial value is not stopped by this, because DeclareAttribute writes to the lists
    // directly.
    if (variable.ReadOnly)
        return false;
    SScriptAttributeRecord* record = AttributeRecord(this, variable, nullptr);
    if (!record)
        return false;
    const CFastString text = AttributeText(variable);
    if (variable.Mode == 0)
    {
        CScriptStoredValue* stored = record->Plain ? record->Plain->Find(text.GetText(), text.GetLength()) : nullptr;
        if (!stored)
            return false;
        // An unchanged value is not rewritten: the change counts stay.
        if (!ValueEqualsStored(value, *stored))
        {
            // Copied first, because the entry that holds this type is also the destination of the
            // conversion.
            const CScriptType type = stored->Type;
            CScriptValue_ToStored(&Pool, value, type, stored);
            record->Plain->Header++;
        }
        return true;
    }
    CScriptTraitsHolder* holder =
        variable.Mode <= ScriptAttribute_ModeCount ? record->Holders[variable.Mode - 1] : nullptr;
    CScriptStoredValue* stored = holder ? holder->List.Find(text.GetText(), text.GetLength()) : nullptr;
    if (!stored)
        return false;
    if (ValueEqualsStored(value, *stored))
        return true;
    // Built beside the stored entry, which is left alone until Set is asked to take the change;
    // Set can refuse it.
    CScriptStoredValue changed;
    CScriptValue_ToStored(&Pool, value, stored->Type, &changed);
    if (!holder->List.Set(text.GetText(), text.GetLength(), changed, true))
    {
        Report(this, "Persistent storage limit reached.");
        return false;
    }
    // Counted only once Set has accepted the value.
    holder->ChangeCount++;
    return true;
}
