#pragma once
// Member paths as text, such as "Nods[3].Pos.x": how the XML form of nods finds
// members and sets them from element texts.
//
// A path text is cut into tokens at '.', '[' and ']' (runs merged, empty tokens
// dropped: "a.[2]" gives a, 2). Tokens are read in turn (CMwParamPath::Resolve):
//   - a member name of the current class or one of its parents (exact);
//   - after an array member, an item selector: a decimal natural (an index) or
//     "##" and an identifier name (a nod item, by CMwId); or, as the last
//     token, "count", "add" or "remove", which are not put into the path (the
//     path ends at the array and the caller acts on the word);
//   - after a struct member or struct item, as the last token, a component: a
//     decimal index below the component count or a component name ("x", "r",
//     "AxeXx", "tz"...); "length" after a Vec2, Vec3 or Vec4;
//   - after a nod reference or a nod item, a member of the referenced class (the
//     referenced nod's own class when a nod is given and it has one).
// Only arrays of Bool, Class, Color, Integer, Iso4, Iso3, MwId, Natural, Real,
// String, StringInt, Vec2, Vec3, Int2, Int3, Nat3 and Quat can be entered;
// strided arrays, arrays of Enum and Vec4, data references and pointers cannot.
//
// Answers of CMwParamPath::SetFromText and Resolve: 0 on success; 1 for no
// class, a nod that is not of the given class, or a nod item that is not of its
// array's item class; otherwise the 1-based number of the offending token: an
// unknown member, a member followed by tokens that may not follow it, a bad
// item selector (its own number), a component that names none (its own number:
// a misspelt component is an error, not a silent target of the whole value), or
// a token that would take the path beyond its 255 entries. After a failure the
// path is empty (position 255).
//
// CMwNod_EvalParamPathText sets one member from a path text and a value text:
//   0        done
//   1, 2     the by-path answers (2 also for a target that may not be written)
//   5        the path text named nothing
//   7        the target has no text form, or the value text does not read (a nod
//            reference takes only the empty text, which clears it)
//   k        the path text's answer (a token number)
// Nothing is logged; the XML layer turns the answers into its messages.
//
// Main thread only: resolution reads member values through the shared paths and
// the shared text buffer (MwParamText.h).

#include "FastString.h"
#include "FastStringInt.h"
#include "MwParamPath.h"

class CMwNod;

enum : u32
{
    MwParamText_EmptyPath = 5,
    MwParamText_BadText = 7,
};

u32 CMwNod_EvalParamPathText(CMwNod* nod, const CFastString* pathText, const CFastStringInt* valueText);
