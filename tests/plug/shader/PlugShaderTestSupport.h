#pragma once
// A concrete shader for the tests of the shader base, its passes and the
// materials: a list of named layers and nothing else; and GPU programs that
// carry a compiled record with named constants, as a binary would give them.

#include "GoldenBytesTestSupport.h"
#include "MwMemberTable.h"
#include "PlugFileGPUP.h"
#include "PlugFileGPUV.h"
#include "PlugShader.h"
#include "PlugShaderPass.h"

#include <string>
#include <vector>

class CTestShader : public CPlugShader
{
    MW_DECLARE_CLASS(CTestShader, CPlugShader)
public:
    CTestShader() = default;
    ~CTestShader() override = default;

    u32 GetLayerCount() const override { return u32(Names.size()); }
    u32 GetInputLayerCount() const override { return GetLayerCount(); }
    void GetLayerNameText(u32 index, CFastString* out) const override
    {
        NameRequests++;
        out->Set(Names[index].c_str());
    }
    CMwNod* GetLayer(u32 index) const override { return index < Layers.size() ? Layers[index] : nullptr; }
    void SetLayer(u32, CMwNod*) override {}
    void RemoveAllLayers() override {}
    u32 GetLayerSlotCount() const override { return GetLayerCount(); }
    CMwNod* GetLayerAt(u32 index) const override { return GetLayer(index); }
    s32 FindLayer(const CMwNod*) const override { return -1; }
    CMwNod* GetLayerAt2(u32 index) const override { return GetLayer(index); }

    s32 GetLayerTexCoord(u32 index) const override { return index < TexCoords.size() ? TexCoords[index] : -1; }
    void SetLayerTexCoord(u32 index, s32 texCoord) override
    {
        if (index < TexCoords.size())
            TexCoords[index] = texCoord;
    }

    // Tests of the stored form and of the materials around a shader read
    // the chunks alone, without the preparation after a load (which checks
    // the layers against the programs and so resets the texcoord count).
    static inline bool PrepareAfterLoad = true;
    void OnArchiveLoaded() override
    {
        if (PrepareAfterLoad)
            CPlugShader::OnArchiveLoaded();
    }

    std::vector<std::string> Names;
    std::vector<CMwNod*> Layers; // not counted
    std::vector<s32> TexCoords;  // one per name when the test needs them
    mutable u32 NameRequests = 0;
};

// While it lives, test shaders load without the preparation after a load.
struct STestShaderRawLoads
{
    STestShaderRawLoads() { CTestShader::PrepareAfterLoad = false; }
    ~STestShaderRawLoads() { CTestShader::PrepareAfterLoad = true; }
};

inline constexpr u32 TestShaderClassId = 0x2D0C1000u;
MW_DEFINE_CLASS(CTestShader, TestShaderClassId, MwClass_Creatable);
MW_DEFINE_NO_CHUNKS(CTestShader);
MW_DEFINE_NO_MEMBERS(CTestShader);

// One constant of a program: name, type, rows, count, register.
struct STestConstant
{
    const char* Name;
    u32 Type, Rows, Count, Register;
};

inline u32 PackLayout(const STestConstant& c)
{
    SPlugGpuParamBinding binding;
    binding.Set(c.Type, c.Rows, c.Count, c.Register);
    return binding.Packed;
}

// A compiled record whose constants are given, with registers count and
// default register i = {i, i, i, i}; the parameter table names each constant
// and its register.
inline SGpuCompileRecord MakeRecord(const std::vector<STestConstant>& constants, u32 registers)
{
    SGpuCompileRecord record;
    SGpuBindingGroup group;
    group.Kind = 2;
    for (u32 i = 0; i < constants.size(); i++)
    {
        SGpuConstantLayout layout;
        layout.Name.SetFromName(constants[i].Name);
        layout.Packed = PackLayout(constants[i]);
        record.Constants.push_back(layout);
        record.ParamTable.push_back({layout.Name.Value, i});
        group.Entries.push_back({i << 4, 0, 0});
    }
    // FindParam's register is the entry's byte offset / 4.
    for (u32 i = 0; i < constants.size(); i++)
        group.Entries[i].ByteOffset = constants[i].Register * 4;
    record.BindingGroups.push_back(group);
    for (u32 r = 0; r < registers; r++)
    {
        SGpuRegister value;
        for (f32& v : value.V)
            v = f32(r);
        record.DefaultValues.push_back(value);
    }
    return record;
}

template <class TProgram>
TProgram* MakeProgram(const std::vector<STestConstant>& constants, u32 registers)
{
    TProgram* program = new TProgram();
    program->SetCompiledRecordForTest(MakeRecord(constants, registers));
    return program;
}

// The chunks a fresh shader base writes before its option words, by hand:
// no function, no pass, no blend values, the default option word and the
// variant table (slots 1, 2, 5 and 10 derivable, the others empty).
inline Bytes ShaderTest_FreshBaseChunks()
{
    constexpr u32 None = 0xFFFFFFFFu;
    Bytes expected;
    Word(expected, 0x09002007);
    Word(expected, None); // no function
    Word(expected, 0);    // no pass
    Word(expected, None);
    Word(expected, 0x09002018);
    Word(expected, 0);
    Word(expected, 0x0900201B);
    Word(expected, 0);
    Real(expected, -1.0f);
    Real(expected, -1.0f);
    Word(expected, 0x0900201C);
    Word(expected, 1);
    Word(expected, None);
    Word(expected, None);
    Word(expected, 0x0900201D);
    Word(expected, 0);
    Word(expected, 0x0900201E);
    Word(expected, 1);
    Word(expected, 0x1FFE001E);
    Word(expected, 0x0900201F);
    Word(expected, 0);
    Word(expected, 13);
    for (u32 slot = 0; slot < 13; slot++)
    {
        Word(expected, None); // no file
        const bool derivable = slot == 1 || slot == 2 || slot == 5 || slot == 10;
        Word(expected, derivable ? 0 : 1);
        if (!derivable)
            Word(expected, None);
    }
    return expected;
}
