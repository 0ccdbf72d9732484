#pragma once
// Two nod classes of the tests' own for the XML form of nods: CTestXmlNod (one
// member of each kind the form writes, members left out of it, counted nod
// references and a list of them) and CTestXmlPart (a weight and a next part).
//
// The header defines the classes and their member tables: include it in one
// source file of a program, register both class infos and admit CTestXmlNod
// (SystemXml_AdmitClass).

#include "FastBuffer.h"
#include "FastString.h"
#include "GmVec.h"
#include "MwMemberTable.h"
#include "MwNod.h"

// A part: a weight, and a next part (nod reference of its own class).
class CTestXmlPart : public CMwNod
{
    MW_DECLARE_CLASS(CTestXmlPart, CMwNod)
public:
    CTestXmlPart() = default;
    ~CTestXmlPart() override
    {
        if (Next)
            Next->Release();
    }
    f32 Weight = 0.f;
    CMwNod* Next = nullptr; // counted
};

constexpr const char* TestXmlModeLabels[] = {"Line", "BSpline"};
constexpr SMwClassEnum TestXmlModeEnum = {"CTestXmlNod::EMode::", 2, TestXmlModeLabels};

class CTestXmlNod : public CMwNod
{
    MW_DECLARE_CLASS(CTestXmlNod, CMwNod)
public:
    CTestXmlNod() = default;
    ~CTestXmlNod() override
    {
        for (CMwNod* nod : {Part, Texture})
            if (nod)
                nod->Release();
        Parts.Truncate(0);
    }
    u32 Count = 0;
    f32 Scale = 0.f;
    CFastString Label;
    u32 Mode = 0;
    GmVec3 Pos{};
    CFastBuffer<f32> Keys;
    u32 Hidden = 0;   // no XML attribute
    u32 Constant = 7; // XML, but read-only
    CMwNod* Part = nullptr;    // counted
    CFastBuffer<CMwNod*> Parts; // counted items
    CMwNod* Empty = nullptr;   // counted, stays null
    CMwNod* Texture = nullptr; // counted: a nod of a disk file
};

MW_DEFINE_CLASS(CTestXmlPart, 0x2D0B2000, MwClass_Creatable);
MW_DEFINE_NO_CHUNKS(CTestXmlPart);
MW_DEFINE_CLASS(CTestXmlNod, 0x2D0B1000, MwClass_Creatable);
MW_DEFINE_NO_CHUNKS(CTestXmlNod);

constexpr u32 Xml = MwMemberAttr_Xml;

MW_BEGIN_MEMBERS(CTestXmlPart)
    MW_MEMBER(0, Real, "Weight", Weight, MwMemberFlags_ReadWrite, Xml),
    MW_MEMBER_NODREF(1, "Next", Next, MwMemberFlags_ReadWrite, CTestXmlPart, Xml),
MW_END_MEMBERS(CTestXmlPart);

MW_BEGIN_MEMBERS(CTestXmlNod)
    MW_MEMBER(0, Natural, "Count", Count, MwMemberFlags_ReadWrite, Xml),
    MW_MEMBER(1, Real, "Scale", Scale, MwMemberFlags_ReadWrite, Xml),
    MW_MEMBER(2, String, "Label", Label, MwMemberFlags_ReadWrite, Xml),
    MW_MEMBER_ENUM(3, "Mode", Mode, MwMemberFlags_ReadWrite, TestXmlModeEnum, Xml),
    MW_MEMBER(4, Vec3, "Pos", Pos, MwMemberFlags_ReadWrite, Xml),
    MW_MEMBER_ARRAY(5, FastBuffer, Real, "Keys", Keys, MwMemberFlags_Array, "Key", Xml),
    MW_MEMBER(6, Natural, "Hidden", Hidden, MwMemberFlags_ReadWrite),
    MW_MEMBER(7, Natural, "Constant", Constant, MwMemberFlags_ReadOnly, Xml),
    MW_MEMBER_NODREF(8, "Part", Part, MwMemberFlags_ReadWrite, CTestXmlPart, Xml),
    MW_MEMBER_NODREF_ARRAY(9, FastBuffer, "Parts", Parts, MwMemberFlags_Array, "Part", CTestXmlPart, Xml),
    MW_MEMBER_NODREF(10, "Empty", Empty, MwMemberFlags_ReadWrite, CTestXmlPart, Xml),
    MW_MEMBER_NODREF(11, "Texture", Texture, MwMemberFlags_ReadWrite, CTestXmlPart, Xml),
MW_END_MEMBERS(CTestXmlNod);

