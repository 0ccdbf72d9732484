#pragma once
// String pools: many short texts packed back to back in one character buffer,
// each followed by a zero terminator, with a view {text in the buffer, length}
// per entry, in the order they were added.
//
//   CFastStringPool     8-bit texts, views CFastStringView
//   CFastStringIntPool  UTF-16 texts, views CFastStringIntView (FastStringIntPool.h)
//
// The pool owns both buffers. The views point into the character buffer, so
// when that buffer moves (growth, Compact) the pool re-points every view by
// walking the buffer: view i starts where view i - 1 ended, past its terminator.
// A view handed out by Add therefore stays valid only until the next Add or
// Compact; the pool's own views (Views[i]) are always current.
//
// A text that cannot be stored (out of memory) is not added; Add then answers an
// empty view. No lock: one owner at a time.

#include "FastBuffer.h"
#include "FastStringView.h"

#include <cstring>

// The shared body of both pools; TUnit is char or u16, TView the matching view.
template <class TUnit, class TView>
class CFastTextPool
{
public:
    // Appends text (len units, which may include zeros) and a terminator, and a
    // view of it. The text may lie in this pool's own buffer.
    TView Add(const TUnit* text, u32 len)
    {
        // A source inside the buffer must be found again after the buffer moves.
        const bool isOwnText = len && FastItem_IsInBlock(text, Chars.Items, Chars.Count);
        const u32 ownOffset = isOwnText ? u32(text - Chars.Items) : 0;
        TUnit* const at = ReserveText(len);
        if (!at)
            return TView();
        if (len)
            std::memcpy(at, isOwnText ? Chars.Items + ownOffset : text, size_t(len) * sizeof(TUnit));
        return CommitText(at, len);
    }

    // Reallocates both buffers to exactly their counts and re-points the views.
    void Compact()
    {
        Views.Compact();
        if (Chars.Compact())
            RepointViews();
    }

    u32 GetCount() const { return Views.Count; }
    const TView& operator[](u32 i) const { return Views[i]; }

    // Fields, in order.
    CFastBuffer<TUnit> Chars; // the texts and their terminators, back to back
    CFastBuffer<TView> Views; // one per text, in buffer order

protected:
    // Room for a view and for len units plus a terminator after the used units;
    // returns where the text goes, or null (nothing changed) when the room could
    // not be had.
    TUnit* ReserveText(u32 len)
    {
        const u64 needed = u64(Chars.Count) + len + 1;
        if (needed > 0xFFFFFFFFu || !Views.Reserve(Views.Count + 1))
            return nullptr;
        if (Chars.GetCapacity() < needed)
        {
            if (!Chars.Reserve(u32(needed)))
                return nullptr;
            RepointViews();
        }
        return Chars.Items + Chars.Count;
    }

    // Terminates the len units written at at, counts them and records the view.
    TView CommitText(TUnit* at, u32 len)
    {
        at[len] = 0;
        Chars.Count += len + 1;
        const TView view(at, len);
        Views.Add(view); // reserved by ReserveText
        return view;
    }

    void RepointViews()
    {
        const TUnit* text = Chars.Items;
        for (TView& view : Views)
        {
            view.Text = text;
            text += view.Length + 1;
        }
    }
};

class CFastStringPool : public CFastTextPool<char, CFastStringView>
{
};
