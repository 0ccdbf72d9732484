#include "ScriptProgram.h"

#include "ScriptStringTable.h"

CScriptProgram::~CScriptProgram()
{
    delete Strings;
}

void CScriptProgram::ResetFileTable()
{
    FileNames.Free();
    FileWords.Free();
    FileNames.Reserve(50);
    FileWords.Reserve(50);
    FileNames.AddSlot();
    FileWords.Add(0);
}

void CScriptProgram::TakeStrings(CScriptStringTable* strings)
{
    if (Strings != strings)
        delete Strings;
    Strings = strings;
}

void CScriptProgram::Clear()
{
    delete Strings;
    Strings = nullptr;
    SourceText.Free();
}
