#pragma once
// CSystemData: a named piece of data, its address and the pack it comes in.
// The class is registered for its members only; nothing in this program makes
// one, and the computed members ("Url" written, "Data" written) are served by
// a host's own subclass.
//
// Ownership: PackDesc and Data are plain pointers that hold no reference.

#include "FastString.h"
#include "MwNod.h"

class CSystemPackDesc;

constexpr u32 SystemClassId_Data = 0x0B018000u;

class CSystemData : public CMwNod
{
    MW_DECLARE_CLASS(CSystemData, CMwNod)
    MW_MEMBER_TABLE_ACCESS(CSystemData);
public:
    CSystemData();
    ~CSystemData() override;

    // Fields after those of CMwNod, in order.
    CFastString Url;                     // member "Url"
    CSystemPackDesc* PackDesc = nullptr; // member "PackDesc"
    CMwNod* Data = nullptr;              // member "Data"
};
