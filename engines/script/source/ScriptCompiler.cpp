/*
 * Provides the services that compiling a syntax tree draws on: cached include texts, messages,
 * names and texts looked up by node, switch labels, enum values and constant evaluation. Nodes
 * carry indices into Strings, and the getters turn these into views, empty when the node or index
 * does not fit. Constants are evaluated recursively, from literals up to nested arrays, and
 * failures are reported against the node concerned. Errors accumulate in Messages and set
 * HasError, while warnings leave that flag alone.
 */
#include "ScriptCompiler.h"

#include "MwClassInfo.h"
#include "ScriptEngine.h"
#include "ScriptExecContext.h"
#include "ScriptProgram.h"
#include "ScriptStoredValue.h"
#include "ScriptStringTable.h"
#include "ScriptSyntaxNode.h"

#include <cstring>

// The include-text cache.

void ScriptIncludeTextCache::Resize(u32 count)
{
    const u32 first = Slots.Count;
    // The cache only grows: a count at or below the present one changes nothing.
    if (count <= first || !Slots.SetCount(count))
        return;
    // New slots join the free list in order, ahead of the old list.
    for (u32 i = first; i < count; i++)
    {
        // Growing from 0 to 200 links slot 0 to 1, 1 to 2 and so on, and slot 199 to the previous
        // FreeHead, so free slots already listed stay reachable.
        Slots.Items[i] = ScriptIncludeTextSlot();
        Slots.Items[i].Link = i + 1 < count ? s32(i + 1) : FreeHead;
    }
    FreeHead = s32(first);
}

// Link doubles as the state of a slot: -2 means in use, any other value belongs to the free list.
// Paths are compared byte by byte, so two spellings of one file take two slots.
ScriptIncludeTextSlot* ScriptIncludeTextCache::Find(const CFastStringView& path)
{
    for (ScriptIncludeTextSlot& slot : Slots)
        if (slot.Link == -2 && slot.Path.GetLength() == path.Length &&
            std::memcmp(slot.Path.GetText(), path.Text, path.Length) == 0)
            return &slot;
    return nullptr;
}

// Pops the head of the free list, or appends a single slot when the list is empty. The slot counts
// as in use on return, so the caller must fill it or hand it back with GiveBack.
ScriptIncludeTextSlot* ScriptIncludeTextCache::Take()
{
    if (Slots.Count < 200)
        Resize(200);
    u32 index;
    if (FreeHead >= 0)
    {
        index = u32(FreeHead);
        FreeHead = Slots.Items[index].Link;
    }
    else
    {
        if (!Slots.AddSlot())
            return nullptr;
        index = Slots.Count - 1;
        Slots.Items[index] = ScriptIncludeTextSlot();
    }
    Slots.Items[index].Link = -2;
    Used++;
    return &Slots.Items[index];
}

// The slot must lie in Slots, because its index is computed from its address. It becomes the new
// list head, so the next Take reuses it first.
void ScriptIncludeTextCache::GiveBack(ScriptIncludeTextSlot* slot)
{
    const u32 index = u32(slot - Slots.Items);
    slot->Path.Clear();
    slot->Text.Clear();
    slot->FileIndex = 0;
    slot->Link = FreeHead;
    FreeHead = s32(index);
    Used--;
}

// The compiler.

CScriptCompiler::CScriptCompiler() : Scopes(new CScriptExecContext())
{
}

CScriptCompiler::~CScriptCompiler()
{
    // The literals are released through the context, so this has to come before the delete.
    Scopes->ResetAndReleaseLiterals();
    delete Scopes;
}

// Without a node the message keeps an empty file name and position 0, 0. The file name also stays
// empty when the node's FileIndex is outside the main program's list.
void CScriptCompiler::AddNodeMessage(const char* text, u32 length, const ScriptSyntaxNode* node, s32 kind)
{
    ScriptCompilerMessage* message = Messages.AddSlot();
    if (!message)
        return;
    message->FileName.Clear();
    message->Line = 0;
    message->Column = 0;
    if (node)
    {
        if (MainProgram && node->FileIndex < MainProgram->FileNames.Count)
            message->FileName.Set(MainProgram->FileNames.Items[node->FileIndex]);
        message->Line = s32(node->Line);
        message->Column = s32(node->Column);
    }
    message->Text.Set(text, length);
    message->Kind = kind;
}

// HasError is set even when no slot could be had for the message, so the compilation still counts
// as failed.
void CScriptCompiler::ReportError(const char* text, u32 length, const ScriptSyntaxNode* node)
{
    AddNodeMessage(text, length, node, ScriptMessage_Error);
    HasError = 1;
}

void CScriptCompiler::ReportError(const char* text, const ScriptSyntaxNode* node)
{
    ReportError(text, u32(std::strlen(text)), node);
}

void CScriptCompiler::ReportWarning(const char* text, u32 length, const ScriptSyntaxNode* node)
{
    AddNodeMessage(text, length, node, ScriptMessage_Warning);
}

void CScriptCompiler::ReportWarning(const char* text, const ScriptSyntaxNode* node)
{
    ReportWarning(text, u32(std::strlen(text)), node);
}

void CScriptCompiler::AddMessage(const CFastStringIntView& fileName, s32 line, s32 column, const char* text, s32 kind)
{
    ScriptCompilerMessage* message = Messages.AddSlot();
    if (!message)
        return;
    message->FileName.Set(fileName.Text, fileName.Length);
    message->Line = line;
    message->Column = column;
    message->Text.Set(text);
    message->Kind = kind;
    if (kind != ScriptMessage_Warning)
        HasError = 1;
}

void CScriptCompiler::CopyMessage(const ScriptCompilerMessage& message)
{
    Messages.Add(message);
    if (message.Kind != ScriptMessage_Warning)
        HasError = 1;
}

// An included unit takes precedence while one is set; with neither set the result is null.
CScriptUnit* CScriptCompiler::CurrentUnit() const
{
    return IncludedUnit ? IncludedUnit : MainProgram;
}

const SScriptCompileParams& CScriptCompiler::GetParams() const
{
    // Default parameters stand in until a main program is set, so callers can read the result
    // without a null check.
    static const SScriptCompileParams defaults;
    return MainProgram ? MainProgram->Params : defaults;
}

CFastStringView CScriptCompiler::GetIdent(const ScriptSyntaxNode* node) const
{
    if (!node || node->Kind != ScriptSyntax_Ident)
        return CFastStringView();
    return GetIdent(node->Word[0]);
}

// An index past the identifier table yields an empty view instead of reading beyond it.
CFastStringView CScriptCompiler::GetIdent(u32 entry) const
{
    if (!Strings || entry >= Strings->GetIdentCount())
        return CFastStringView();
    return Strings->GetIdent(entry);
}

CFastStringIntView CScriptCompiler::GetText(const ScriptSyntaxNode* node) const
{
    if (!node || node->Kind != ScriptSyntax_Text || !Strings || node->Word[0] >= Strings->GetTextCount())
        return CFastStringIntView();
    return Strings->GetText(node->Word[0]);
}

void CScriptCompiler::GetTextUtf8(const ScriptSyntaxNode* node, CFastString* out) const
{
    GetText(node).GetUtf8(*out, false);
}

// Returns the cached text of a path, or resolves it on first use and keeps it. The text stays
// owned by the cache; the outputs are written only when the result is true.
bool CScriptCompiler::GetIncludeText(const CFastStringView& path, const CFastString** outText, u32* outFileIndex)
{
    if (!IncludeTexts)
        return false;
    if (const ScriptIncludeTextSlot* found = IncludeTexts->Find(path))
    {
        *outText = &found->Text;
        *outFileIndex = found->FileIndex;
        return true;
    }
    ScriptIncludeTextSlot* slot = IncludeTexts->Take();
    if (!slot)
        return false;
    slot->Path.Set(path.Text, path.Length);
    slot->Text.Clear();
    slot->FileIndex = 0;
    CFastStringInt wide;
    wide.SetUtf8(path.Text, path.Length);
    const bool found = Engine && MainProgram &&
                       Engine->ResolveScriptFile(&MainProgram->Params, wide.GetView(), &slot->Text, nullptr);
    if (!found)
    {
        // A failed path is never kept as found.
        IncludeTexts->GiveBack(slot);
        return false;
    }
    // The file gets its index only once its text was found, so a failed lookup adds no name here.
    slot->FileIndex = MainProgram->GetFileIndex(wide.GetView());
    *outText = &slot->Text;
    *outFileIndex = slot->FileIndex;
    return true;
}

void CScriptCompiler::AddLabel(u32 labelId, const ScriptSyntaxNode* statements)
{
    Labels.Add({labelId, statements});
}

// Labels keep the order in which they were added. With (5, A), (7, B), (5, C) stored, asking for 5
// gives A then C, or just C when lastOnly is set.
void CScriptCompiler::FindLabelContents(u32 labelId, bool lastOnly, CFastBuffer<const ScriptSyntaxNode*>* out) const
{
    if (lastOnly)
    {
        for (u32 i = Labels.Count; i-- > 0;)
            if (Labels.Items[i].LabelId == labelId)
            {
                out->Add(Labels.Items[i].Statements);
                return;
            }
        return;
    }
    for (const ScriptLabel& label : Labels)
        if (label.LabelId == labelId)
            out->Add(label.Statements);
}

// The position in the label table is the enum value: among "A", "B", "C" the name "C" gives 2. A
// null label is skipped but still takes up its position.
static s32 FindLabel(const SMwClassEnum& record, const CFastStringView& name)
{
    if (!record.Labels)
        return -1;
    for (u32 i = 0; i < record.ValueCount; i++)
    {
        const char* label = record.Labels[i];
        if (label && std::strlen(label) == name.Length && std::memcmp(label, name.Text, name.Length) == 0)
            return s32(i);
    }
    return -1;
}

// Searches the class named in the literal, or else the context class, and then its parents. A
// result of -1 with *outEnum set means the enum was found but has no such value.
s32 CScriptCompiler::FindEnumValue(const ScriptSyntaxNode* node, const SMwClassEnum** outEnum)
{
    *outEnum = nullptr;
    if (!node || node->Kind != ScriptSyntax_EnumLiteral)
        return -1;
    const CFastStringView enumName = GetIdent(node->Child[1]);
    const CFastStringView valueName = GetIdent(node->Child[2]);
    // Script units publish no enums of their own: a namespace never has one.
    if (node->Word[0] == 2)
        return -1;
    const CMwClassInfo* info = nullptr;
    if (node->Word[0] == 1 && node->Child[0])
        info = node->Child[0]->Class;
    else if (GetParams().ContextClassId)
        info = CMwEngineManager_FindClassInfo(GetParams().ContextClassId);
    for (; info; info = info->Parent)
        for (u32 i = 0; i < info->EnumCount; i++)
        {
            const SMwClassEnum& record = info->Enums[i];
            if (!record.Name || std::strlen(record.Name) != enumName.Length ||
                std::memcmp(record.Name, enumName.Text, enumName.Length) != 0)
                continue;
            *outEnum = &record;
            // A missing value does not end the search: an enum of the same name in a parent class
            // may still supply it.
            const s32 position = FindLabel(record, valueName);
            if (position >= 0)
                return position;
        }
    return -1;
}

// Without a string table no type name can be read, so the result is Void and false.
bool CScriptCompiler::TypeFromSyntax(const ScriptSyntaxNode* node, CScriptType* out)
{
    if (!Strings)
    {
        out->Init(ScriptType_Void);
        return false;
    }
    return out->FromSyntax(node, *Strings, GetParams().ContextClassId, this);
}

static void SetWord(CScriptStoredValue* out, u32 kind, u32 word)
{
    out->Type.Init(kind);
    out->Payload[0] = word;
}

// Starts by emptying out, so a null node, an unknown enum or a node that is no constant leaves it
// empty. Only the enum and array cases can report an error; callers have to check the type for the
// rest.
void CScriptCompiler::EvalConstant(const ScriptSyntaxNode* node, CScriptStoredValue* out)
{
    out->Empty();
    if (!node)
        return;
    switch (node->Kind)
    {
        case ScriptSyntax_EnumLiteral:
        {
            const SMwClassEnum* record = nullptr;
            const s32 position = FindEnumValue(node, &record);
            if (position < 0)
            {
                ReportError("No such enum exists", node);
                return;
            }
            SetWord(out, ScriptType_Enum, u32(position));
            // The label table goes into the type, since the payload holds just the position.
            out->Type.Descriptor = record->Labels;
            return;
        }
        case ScriptSyntax_Integer:
            SetWord(out, ScriptType_Integer, node->Word[0]);
            return;
        case ScriptSyntax_Real:
            SetWord(out, ScriptType_Real, node->Word[0]);
            return;
        case ScriptSyntax_True:
        case ScriptSyntax_False:
            SetWord(out, ScriptType_Boolean, node->Kind == ScriptSyntax_True ? 1u : 0u);
            return;
        case ScriptSyntax_Vector2:
        case ScriptSyntax_Vector3:
        {
            const u32 count = node->Kind == ScriptSyntax_Vector2 ? 2 : 3;
            // The first component alone selects the real or integer type. The words are then
            // copied as they are, without conversion, and a missing component becomes 0.
            const bool real = node->Child[0] && node->Child[0]->Kind == ScriptSyntax_Real;
            out->Type.Init(count == 2 ? (real ? ScriptType_Vec2 : ScriptType_Int2)
                                      : (real ? ScriptType_Vec3 : ScriptType_Int3));
            for (u32 i = 0; i < count; i++)
                out->Payload[i] = node->Child[i] ? node->Child[i]->Word[0] : 0;
            return;
        }
        case ScriptSyntax_Text:
        {
            out->Type.Init(ScriptType_Text);
            const CFastStringIntView text = GetText(node);
            out->TextValue.Set(text.Text, text.Length);
            return;
        }
        case ScriptSyntax_Array:
            EvalArray(node, out);
            return;
        default:
            return; // no constant, and no message
    }
}

// Walks a linked list in which Child[1] of a link is the element and Child[0] the next link. The
// first element fixes the key and value types for the rest. An error stops the walk, and elements
// added before it remain in out.
void CScriptCompiler::EvalArray(const ScriptSyntaxNode* node, CScriptStoredValue* out)
{
    const ScriptSyntaxNode* link = node->Child[0];
    if (!link || !link->Child[1])
    {
        ReportError("A literal-array must contain a least one element", node);
        return;
    }
    // The first element decides whether the whole array is keyed.
    const bool keyed = link->Child[1]->Kind == ScriptSyntax_KeyValue;
    out->Type.Init(ScriptType_Array);
    bool first = true;
    for (; link; link = link->Child[0])
    {
        const ScriptSyntaxNode* element = link->Child[1];
        if (!element)
            continue;
        CScriptStoredValue key;
        CScriptStoredValue value;
        if (keyed && element->Kind == ScriptSyntax_KeyValue)
        {
            EvalConstant(element->Child[0], &key);
            EvalConstant(element->Child[1], &value);
        }
        else
        {
            // A plain element in a keyed array gets a Void key. After a first pair with an Integer
            // key, a lone 3 therefore fails the key comparison below and is reported there.
            EvalConstant(keyed ? nullptr : element, &value);
            key.Type.Init(ScriptType_Void);
        }
        if (!keyed)
            key.Type.Init(ScriptType_Void);
        // Both types have to be set before AddElement, which creates the pair from the array's
        // type. Keys are compared before values, so an element wrong in both is reported for its
        // key only.
        if (first)
        {
            *out->Type.GetElementType() = value.Type;
            *out->Type.GetKeyType() = key.Type;
            first = false;
        }
        else if (!keyed && !out->Type.GetKeyType()->Equals(key.Type))
        {
            ReportError("Every key of a literal-array has to be of same type", element);
            return;
        }
        else if (keyed && !out->Type.GetKeyType()->Equals(key.Type))
        {
            ReportError("Every key of a literal-array has to be of same type", element);
            return;
        }
        else if (!out->Type.GetElementType()->Equals(value.Type))
        {
            ReportError("Every value of a literal-array has to be of same type", element);
            return;
        }
        SScriptStoredPair* pair = out->AddElement();
        if (!pair)
            return;
        // The constants are moved, not copied, as key and value are local to this pass of the
        // loop.
        pair->Value->MoveFrom(value);
        if (pair->Key)
            pair->Key->MoveFrom(key);
    }
}
