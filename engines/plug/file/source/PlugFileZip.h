#pragma once
// CPlugFileZip: the zip container's file class. Only its class record stands
// here so far, for the members that name skin zips; the container itself comes
// with the zip reader.
//
// Class id 0x09130000: no id of the Plug engine's numbering is known for the
// class, and this one lies above every Plug id in use. It never reaches a file
// (skin zips are referenced as files, not as nods created by id), so it can
// move to the real id when the container is built.

#include "PlugFile.h"

class CPlugFileZip : public CPlugFile
{
    MW_DECLARE_CLASS(CPlugFileZip, CPlugFile)
public:
    CPlugFileZip();
    ~CPlugFileZip() override;
};
