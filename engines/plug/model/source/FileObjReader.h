#pragma once
// The Wavefront OBJ reader: a ".obj" file becomes a new CPlugModel whose root
// "HalvernDummy" holds one node per object (a run of lines up to the next "g "
// line that follows a face), each with one single-level mesh. Positions,
// texture coordinates and normals are the object's own lists, unscaled; faces
// are fanned into triangles.
//
// The file is outside input: an index a face writes must name a value of its
// object's list (an index past it, or a written 0, fails the read with its
// line number); an absent index reads the list's first value, and every
// number that does not read is 0, so whatever the file holds the mesh fits
// together.

#include "ClassicTypes.h"

class CClassicBuffer;
class CPlugModel;
class IClassicLog;

// Reads from the buffer's position to its end. A new model (reference count
// 0), or null with a line in log (may be null) when a face names a value that
// its object does not have.
CPlugModel* FileObj_CreateModel(CClassicBuffer& source, IClassicLog* log = nullptr);

// A face token: position, texture and normal index, 0-based, -1 when absent.
struct SFileObjToken
{
    s32 Position = -1;
    s32 Texture = -1;
    s32 Normal = -1;
};

// Reads one token at text (a token not starting with a digit keeps all three
// indices -1) and answers the position just after it.
const char* FileObj_ParseFaceToken(const char* text, SFileObjToken& token);
// Reads the decimal digits at text; a value past the s32 range saturates to
// its maximum, so that it reads as out of range rather than wrapping.
const char* FileObj_ParseNatural(const char* text, s32& value);
