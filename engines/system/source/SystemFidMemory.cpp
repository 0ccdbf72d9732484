/*
 * Ties a fid to a memory buffer whose address serves as its identity: AttachBuffer sets the
 * loader, its data and MemoryKey together, and IsSameAs compares the keys.
 */
#include "SystemFidMemory.h"

#include "SystemFidLoaderMem.h"

CSystemFidMemory::CSystemFidMemory()
{
    Kind = SystemFidKind_Memory;
}

CSystemFidMemory::~CSystemFidMemory()
{
}

MW_DEFINE_CLASS(CSystemFidMemory, SystemClassId_FidMemory, MwClass_Creatable);
MW_DEFINE_NO_CHUNKS(CSystemFidMemory);

bool CSystemFidMemory::IsSameAs(const CSystemFid* other) const
{
    if (!other || !other->IsA(SystemClassId_FidMemory))
        return false;
    // Two fids without a buffer both have a null key, so the base test alone decides.
    return static_cast<const CSystemFidMemory*>(other)->MemoryKey == MemoryKey && Super::IsSameAs(other);
}

void CSystemFidMemory::CopyFrom(CSystemFid* other)
{
    Super::CopyFrom(other);
    if (other && other != this && other->IsA(SystemClassId_FidMemory))
        MemoryKey = static_cast<const CSystemFidMemory*>(other)->MemoryKey;
}

void CSystemFidMemory::AttachBuffer(CClassicBufferMemory* buffer)
{
    if (buffer)
        SetLoader(&LoaderMem, reinterpret_cast<uintptr_t>(buffer));
    else
        SetLoader(nullptr, 0);
    MemoryKey = buffer;
}

CClassicBufferMemory* CSystemFidMemory::GetBuffer() const
{
    // Null while another loader covers LoaderMem, although MemoryKey keeps its value.
    return SystemFidLoaderMem_GetBuffer(this);
}
