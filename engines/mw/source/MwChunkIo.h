#pragma once
// CMwChunkIo: the value operations a chunk handler can be written in, one call
// per stored value in file order, so that the handler reads like the chunk's
// layout; each reads or writes as the archive does. Dropped values are those
// an older layout stored where the current class keeps nothing: read and
// thrown away, written as the constant given.
//
// Class-specific kinds (curves of a given class, nods, old single reals that
// become curves) belong to the class's own io type, derived from this one.

#include "ClassicTypes.h"

#include <initializer_list>

class CClassicArchive;

class CMwChunkIo
{
public:
    CMwChunkIo(CClassicArchive* archive, u32 chunkId) : Archive(archive), ChunkId(chunkId) {}

    bool IsWriting() const;
    bool Reading() const { return !IsWriting(); }

    void Reals(std::initializer_list<f32*> values);
    void Nats(std::initializer_list<u32*> values);
    void Bools(std::initializer_list<u32*> values);

    void DropReals(u32 count, f32 written = 0.0f);
    void DropNats(u32 count);
    void DropBools(u32 count);
    void DropNat8();

    CClassicArchive* const Archive;
    const u32 ChunkId;
};
