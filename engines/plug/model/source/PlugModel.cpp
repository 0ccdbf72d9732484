/*
 * Stores a model either as a reference to the file it came from or as its own tree, origin and
 * scale, and reads several older chunk layouts into the same fields. The nod fields are raw
 * pointers with a hand-kept count, so they change through MwNod_SetRef or the archive calls. One
 * member, the quantisation step, bypasses the table's direct access and is served by GetParam and
 * SetParam.
 */
#include "PlugModel.h"

#include "ClassicArchive.h"
#include "MwMemberTable.h"
#include "MwNodRef.h"
#include "MwParam.h"
#include "MwParamPath.h"
#include "MwParamValue.h"
#include "PlugModelArchive.h"
#include "PlugModelTree.h"

CPlugModel::CPlugModel()
{
}

CPlugModel::~CPlugModel()
{
    MwNod_SetRef(Path, nullptr);
    MwNod_SetRef(Skel, nullptr);
    MwNod_SetRef(ModelFile, nullptr);
    MwNod_SetRef(ModelTree, nullptr);
}

MW_DEFINE_CLASS(CPlugModel, PlugClassId_Model, MwClass_Creatable, "Model.Hvk");

MW_DEFINE_CHUNKS(CPlugModel,
    {0x09092000, MwChunk_ReadOnly},
    {0x09092001, MwChunk_ReadWrite},
    {0x09092002, MwChunk_ReadOnly},
    {0x09092003, MwChunk_ReadOnly},
    {0x09092004, MwChunk_ReadWrite},
    {0x09092005, MwChunk_ReadWrite});

void CPlugModel::ArchiveChunk(CClassicArchive* archive, u32 chunkId)
{
    switch (chunkId)
    {
        case 0x09092001:
        {
            CMwNod* file = ModelFile;
            archive->DoNodPtr(&file);
            // On reading, the local pointer goes through the counted store, which also drops the
            // previous file. On writing it still equals ModelFile.
            if (!archive->IsWriting)
                SetModelFile(file);
            // A model from a file takes its content from the file.
            if (file)
                break;
            // Without a file the chunk continues with the fields of 0x09092000, so a change to
            // those fields changes both chunks.
            [[fallthrough]];
        }
        case 0x09092000:
            archive->DoNodRef(ModelTree);
            archive->DoString(&Origin);
            archive->DoReal(&ExportScale);
            break;
        case 0x09092004:
            archive->DoReal(&VertexPositionsQuantize);
            break;
        case 0x09092005:
            archive->DoNodRef(Skel);
            break;
        case 0x09092002:
        {
            // Six reals are consumed and thrown away so that the archive stands at the right place
            // for whatever follows.
            f32 dropped[6] = {};
            for (f32& v : dropped)
                archive->DoReal(&v);
            break;
        }
        case 0x09092003:
            // The old quantisation step does not apply to the current positions.
            archive->DoReal(&VertexPositionsQuantize);
            VertexPositionsQuantize = 0.f;
            break;
        default:
            Super::ArchiveChunk(archive, chunkId);
            break;
    }
}

void CPlugModel::Generate(CPlugTree*)
{
}

void CPlugModel::Ungenerate(CPlugTree*)
{
}

void CPlugModel::SetModelTree(CPlugModelTree* tree)
{
    MwNod_SetRef(ModelTree, tree);
}

CPlugModelTree* CPlugModel::GetModelTree() const
{
    return static_cast<CPlugModelTree*>(ModelTree);
}

void CPlugModel::SetModelFile(CMwNod* file)
{
    MwNod_SetRef(ModelFile, file);
}

// Members: VertexPositionsQuantize goes through the class.

u32 CPlugModel::GetParam(CMwParamPath* path, CMwParamValue* out)
{
    // The index 5 must match the table entry below. The member is only peeked at here, so the base
    // still gets the whole path when it is another one.
    if (PlugModel_MemberIndex(path->PeekMember(), ClassInfo) != 5)
        return Super::GetParam(path, out);
    path->PopMember();
    out->SetScratch<f32>(VertexPositionsQuantize);
    return MwParam_Ok;
}

u32 CPlugModel::SetParam(CMwParamPath* path, const void* value)
{
    // A null value is left to the base as well, before the path is popped or the pointer read.
    if (PlugModel_MemberIndex(path->PeekMember(), ClassInfo) != 5 || !value)
        return Super::SetParam(path, value);
    path->PopMember();
    VertexPositionsQuantize = *static_cast<const f32*>(value);
    return MwParam_Ok;
}

MW_BEGIN_MEMBERS(CPlugModel)
    MW_MEMBER(0, String, "Origin", Origin, MwMemberFlags_ReadWrite),
    MW_MEMBER(1, Real, "ExportScale", ExportScale, MwMemberFlags_ReadWrite),
    MW_MEMBER_NODREF(2, "ModelTree", ModelTree, MwMemberFlags_ReadWrite, CPlugModelTree),
    MW_MEMBER_NODREF(3, "Skel", Skel, MwMemberFlags_ReadWrite, CMwNod),
    MW_MEMBER_NODREF(4, "Path", Path, MwMemberFlags_ReadOnly, CMwNod),
    MW_MEMBER_VIRTUAL(5, Real, "VertexPositionsQuantize", MwMemberFlags_ClassReadWrite),
MW_END_MEMBERS(CPlugModel);
