#pragma once
// Golden payloads of collision shapes, written by hand, and the write and read
// of a shape pointer through an archive over memory.

#include "ArchiveTestSupport.h"
#include "GmSurf.h"
#include "GoldenBytesTestSupport.h"

#include <bit>
#include <initializer_list>
#include <memory>

inline void Half(Bytes& bytes, u16 value)
{
    bytes.push_back(u8(value));
    bytes.push_back(u8(value >> 8));
}

inline void Floats(Bytes& bytes, std::initializer_list<f32> values)
{
    for (f32 value : values)
        Word(bytes, std::bit_cast<u32>(value));
}

// A shape held by the test: one reference, released at the end.
struct CShapeRelease {
    void operator()(GmSurf* shape) const { shape->Release(); }
};
using CShapeRef = std::unique_ptr<GmSurf, CShapeRelease>;

inline CShapeRef Hold(GmSurf* shape)
{
    if (shape)
        shape->AddRef();
    return CShapeRef(shape);
}

// The bytes of the shape pointer (kind word and payload).
inline Bytes WriteShape(GmSurf* shape, u32 version)
{
    CArchiveOver out(true, false);
    GmSurf_ArchivePtr(&out.Archive, version, shape);
    return out.Content();
}

// The shape read back from bytes; ok tells whether the read succeeded, atEnd
// whether it took every byte.
struct SShapeRead {
    CShapeRef Shape;
    bool Ok = false;
    bool AtEnd = false;
    u32 Failures = 0;
};

inline SShapeRead ReadShape(const Bytes& bytes, u32 version)
{
    CReadFailureCounter failures;
    CArchiveOver in(false, false, bytes);
    GmSurf* shape = nullptr;
    SShapeRead result;
    result.Ok = GmSurf_ArchivePtr(&in.Archive, version, shape);
    result.Shape = Hold(shape);
    result.AtEnd = in.AtEnd();
    result.Failures = failures.Calls();
    return result;
}

template <class T>
T* As(const CShapeRef& shape)
{
    return static_cast<T*>(shape.get());
}
