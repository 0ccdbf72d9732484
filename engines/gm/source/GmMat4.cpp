/*
 * Sets a matrix to identity and archives its elements in order.
 */
#include "GmMat4.h"

#include "ClassicArchive.h"

void GmMat4::SetIdentity()
{
    // The diagonal falls at indices 0, 5, 10 and 15.
    for (u32 i = 0; i < 16; i++)
        m[i] = i % 5 == 0 ? 1.0f : 0.0f;
}

void GmMat4::Archive(CClassicArchive* archive)
{
    for (f32& value : m)
        archive->DoReal(&value);
}
