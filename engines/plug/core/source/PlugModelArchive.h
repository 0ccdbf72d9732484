#pragma once
// The list forms the model classes share in their chunks: a nod list (u32
// count, then each counted reference in the object file's nod form) and an
// identifier list (u32 count, then each identifier). A corrupt count goes
// through the archive's read-failure path and leaves the list empty.

#include "FastBuffer.h"
#include "MwId.h"

class CClassicArchive;
class CMwNod;

// Reading releases the old references first.
void PlugModelArchive_NodList(CClassicArchive* archive, CFastBuffer<CMwNod*>& nods);
void PlugModelArchive_IdList(CClassicArchive* archive, CFastBuffer<CMwId>& ids);
// The count of an inline record list: written as it is, read and checked
// against the corrupt-count limit (0 for a corrupt count). minBytes is the
// least each record takes in the stream, so that a count the stream cannot
// hold is refused before anything is allocated.
u32 PlugModelArchive_Count(CClassicArchive* archive, u32 count, u32 minBytes);

class CMwClassInfo;
class CMwMemberInfo;
// The index of member in the class's own member table, or 0xFFFFFFFF: how the
// model classes' member virtuals tell their members apart.
u32 PlugModel_MemberIndex(const CMwMemberInfo* member, const CMwClassInfo& info);
