#pragma once
// The XML form of nods (".hvk.xml"): a nod's parameters as an XML document,
// driven entirely by the member descriptors of its class.
//
//     <CPlugMaterial>            the class name
//         <Scale>1.5</Scale>     a value member, in its text form
//         <Keys>1    0.5  10</Keys>   Real items: 3 digits, padded to 4, one blank
//         <Texture>:user:\Media\Rock.Texture.hvk</Texture>   a nod of a disk file
//         <Shader><Flags>3</Flags></Shader>                  any other nod, nested
//         <Layers><Layer>...</Layer></Layers>               items, by item name
//     </CPlugMaterial>
//
// A member is archivable when it may be read and written and is either the
// root class's name member ("IdName", when the nod has an identifier) or
// carries the XML attribute bit (MwMemberAttr_Xml) together with a bit of the
// caller's mask. Members are written from the root class down, in table order.
//
// Reading creates only admitted classes: a process-wide list of class records
// that may be made from XML, and a list of aliases {element name, class name}.
// Both start empty; in this program no class is admitted, so every ".hvk.xml"
// load answers null.
//
// Bad input: a document that does not parse fails with the XML layer's
// message; an unknown element, a member that is not archivable, a value that
// does not convert, a file that does not exist each add a line to the error
// text and leave the member as it was. File names read from a document must
// begin with a root (":user:\") and hold no "." or ".." component: nothing
// outside the roots is ever opened. A nod loaded for a reference must be of
// the member's class. Writing refuses a nod that refers back to itself.
//
// Errors go to the caller's error text; SaveNod and LoadNod hand theirs to the
// calling thread's log line (without flushing it) and to the host's hooks.
//
// Main thread only (member access and the XML writers share scratch text).

#include "ClassicTypes.h"

#include <tinyxml2.h>

class CFastString;
class CMwClassInfo;
class CMwMemberInfo;
class CMwNod;
class CSystemFid;

// The mask the object-file reader and writer use: every member that carries
// the XML attribute bit.
constexpr u32 SystemNodXml_DefaultMask = 0x400000u;

// Writing.

// The document (root element named after the nod's class, filled by
// SystemXml_WriteNodParams) printed into the fid. False when a member cannot
// be written (nothing is written then), or the fid cannot be written ("Could
// not save .xml: " and the document's error text).
bool SystemXml_SaveNod(CMwNod* nod, CSystemFid* fid, u32 mask);
// Every archivable member of nod, root class first, into element; the first
// failure ends the walk with false.
bool SystemXml_WriteNodParams(CMwNod* nod, tinyxml2::XMLDocument& doc, tinyxml2::XMLElement* element,
                              CFastString& errOut, u32 mask);
// One member as a child element of parent (nothing for a null nod reference).
// A member of a kind without XML form (a raw pointer, an action...) sets
// errOut to "%1Uhandled Param type for param %2" and answers false.
bool SystemXml_WriteParam(CMwNod* nod, const CMwMemberInfo* member, tinyxml2::XMLDocument& doc,
                          tinyxml2::XMLElement* parent, CFastString& errOut, u32 mask);

// Reading.

// A new nod read from the fid's document (strict), or null when the document
// does not parse or names no admitted class. The nod comes back even when
// errors were reported; it holds no reference and no fid.
CMwNod* SystemXml_LoadNod(CSystemFid* fid, u32 mask);
// The class id of the admitted class the fid's document names; -1 when the
// file does not exist, does not parse, or names none.
u32 SystemXml_GetXmlClassId(CSystemFid* fid);
// Every child element of element through SystemXml_ReadParam; with strict a
// failure makes the answer false, but all children are still read.
bool SystemXml_ReadNodParams(const tinyxml2::XMLElement* element, CMwNod* nod, CFastString& errOut, u32 mask,
                             bool strict);
// The member named like element, from its text, attributes and children.
bool SystemXml_ReadParam(const tinyxml2::XMLElement* element, CMwNod* nod, CFastString& errOut, u32 mask,
                         bool strict);

// The member may be written (reading: may be read) in the XML form of nod
// under mask.
bool SystemXml_IsArchivable(const CMwMemberInfo* member, CMwNod* nod, u32 mask, bool reading);

// Admitted classes and aliases (both empty in this program).
void SystemXml_AdmitClass(const CMwClassInfo* info);
// className must stay valid (a literal); elementName is copied.
void SystemXml_AddClassAlias(const char* elementName, const char* className);
void SystemXml_ClearAdmittedClasses();
// The admitted class an element name stands for (through the aliases), or null.
const CMwClassInfo* SystemXml_FindAdmittedClass(const char* elementName);

// The host's hooks: nothing installs them in this program.
struct SSystemNodXmlHostHooks
{
    // A line for the host's console (level 1, channel "Console").
    void (*Console)(u32 level, const char* channel, const char* text) = nullptr;
    // The start of a report about a file ("while loading xml ?").
    void (*FileReport)(const char* text) = nullptr;
    void (*EndReport)() = nullptr;
};
void SystemXml_SetHostHooks(const SSystemNodXmlHostHooks& hooks);

// Hands the XML form to the object-file reader and writer (".hvk.xml" names)
// and to the fids' class lookup. Called by the System engine's registration
// list.
void SystemNodXml_InstallHooks();
