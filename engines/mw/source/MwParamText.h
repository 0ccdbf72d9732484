#pragma once
// Member values as text: the text form of every value type, behind the
// handlers' ToText and FromText (CMwParam).
//
// Every conversion passes through one shared 8-bit string, the text buffer
// (MwParamText_GetBuffer): ToText formats the value into it and sets the output
// from it as UTF-8; FromText first converts the given text into it as UTF-8,
// then parses it. Enum and StringInt work on the wide text directly. The buffer
// lives for the whole run and holds the last conversion's text; it is shared
// without a lock, so conversions run on the main thread only.
//
//   type                 ToText                          FromText
//   Bool                 "True" / "False"                true for a first character
//                                                        1, O, T, o or t, except
//                                                        "Off"; always accepted
//   Integer(Range)       "-12 345" (grouped)             sign and digits, blanks
//                                                        anywhere dropped ("-12 345"
//                                                        reads whole); always accepted
//   Natural(Range)       "4 000 000" (grouped)           as FastString_ParseNatural
//   Real(Range)          three significant digits, more  as FastString_ParseReal
//                        when needed to read back the
//                        same float ("0.5", "0.666666687")
//   Enum                 the label; "Index hors limite!!" the first label equal
//                        beyond the labels               ignoring case; else refused
//   MwId                 the identifier's text           always accepted
//   String, StringInt    the text                        always accepted; the value
//                                                        is the buffer, or the given
//                                                        text itself
//   Vec*, Color, Quat,   components in storage order,    one blank-separated token
//   Iso3                 " " between, eight significant  per component; fewer
//                        digits (nine when needed)       tokens refuse
//   Int2, Int3 / Nat3    "%d" / "%u" components          the same
//   Iso4                 four lines "\r\n"-joined: the   twelve tokens split at
//                        rotation's columns, then the    blanks and line ends
//                        translation
//   Action, Class, Proc, the buffer as it stands         refused
//   Ptr
//   DataRef, containers  nothing written                 refused
//
// Ranges are never applied to texts. Numbers use '.' whatever the locale.
// FromText writes the parsed value into out's scratch and points out->Value at
// it (String and StringInt excepted); a refused text leaves whatever was parsed
// before the refusal, and callers ignore the value then.

#include "ClassicTypes.h"

class CFastString;
class CFastStringInt;
class CMwMemberInfo;
class CMwParamValue;

// The shared text buffer.
CFastString& MwParamText_GetBuffer();

// The scalar types (Bool, Enum, Integer, Natural, Real, MwId, String,
// StringInt; ranges as their base type). member is read by Enum only.
void MwParamText_ValueToText(u32 type, CFastStringInt* out, const void* value, const CMwMemberInfo* member);
bool MwParamText_ValueFromText(u32 type, CMwParamValue* out, const CFastStringInt* text,
                               const CMwMemberInfo* member);

// Struct values of count 32-bit components, by component kind.
void MwParamText_WordsToText(CFastStringInt* out, const f32* words, u32 count);
void MwParamText_WordsToText(CFastStringInt* out, const s32* words, u32 count);
void MwParamText_WordsToText(CFastStringInt* out, const u32* words, u32 count);
bool MwParamText_WordsFromText(CMwParamValue* out, const CFastStringInt* text, f32* words, u32 count);
bool MwParamText_WordsFromText(CMwParamValue* out, const CFastStringInt* text, s32* words, u32 count);
bool MwParamText_WordsFromText(CMwParamValue* out, const CFastStringInt* text, u32* words, u32 count);

// Iso4 (a GmIso4).
void MwParamText_Iso4ToText(CFastStringInt* out, const void* value);
bool MwParamText_Iso4FromText(CMwParamValue* out, const CFastStringInt* text);

// The types without a text form that still pass through the buffer (Action,
// Class, Proc, Ptr): out is set from the buffer as it stands; reading converts
// the text into the buffer and refuses it.
void MwParamText_OpaqueToText(CFastStringInt* out);
bool MwParamText_OpaqueFromText(const CFastStringInt* text);

// Sets s to the shortest form with at least minDigits significant digits ("%g")
// that reads back as value (nine digits always do).
void MwParamText_SetRoundTripReal(CFastString& s, f32 value, u32 minDigits);
