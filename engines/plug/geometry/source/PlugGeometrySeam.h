#pragma once
// The geometry area's seam: through it a renderer would learn that a visual, a
// vertex stream or an index buffer changed or is going away. Nothing in this
// program installs one; the defaults do nothing.

class CMwNod;

class IPlugGeometrySeam
{
public:
    virtual ~IPlugGeometrySeam() = default;

    virtual void VisualChanged(CMwNod* visual) { (void)visual; }
    virtual void VisualDestroyed(CMwNod* visual) { (void)visual; }
    virtual void StreamChanged(CMwNod* stream) { (void)stream; }
    virtual void StreamDestroyed(CMwNod* stream) { (void)stream; }
    virtual void IndexBufferChanged(CMwNod* indexBuffer) { (void)indexBuffer; }
    virtual void IndexBufferDestroyed(CMwNod* indexBuffer) { (void)indexBuffer; }
};

// The installed seam (the do-nothing defaults when none is).
IPlugGeometrySeam& PlugGeometrySeam_Get();
// Installs a seam (null: the defaults again); returns the previous one.
IPlugGeometrySeam* PlugGeometrySeam_Install(IPlugGeometrySeam* seam);
