#pragma once
// CPlugFileText: a text file nod. Its import keeps the file's bytes as they
// are, an 8-bit text (no decoding: the readers of each kind of text decide
// what the bytes mean).

#include "FastString.h"
#include "PlugFile.h"

class CPlugFileText : public CPlugFile
{
    MW_DECLARE_CLASS(CPlugFileText, CPlugFile)
public:
    CPlugFileText();
    ~CPlugFileText() override;

    bool ImportFromBuffer(CClassicBuffer* buffer) override;
    bool ExportToBuffer(CClassicBuffer* buffer) override;
    u32 GetDataSize() override { return Text.GetLength(); }

    const CFastString& GetText() const { return Text; }
    void SetText(const char* text, u32 length) { Text.Set(text, length); }

    CFastString Text;
};
