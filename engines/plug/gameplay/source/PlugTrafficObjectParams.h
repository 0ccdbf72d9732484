#pragma once
// CPlugTrafficObjectParams: how an item behaves in the game's traffic. Only its
// class record stands here so far, for the item's "TrafficParams" member; its
// values and chunks come with the rest of the traffic data.

#include "MwNod.h"

class CPlugTrafficObjectParams : public CMwNod
{
    MW_DECLARE_CLASS(CPlugTrafficObjectParams, CMwNod)
public:
    CPlugTrafficObjectParams();
    ~CPlugTrafficObjectParams() override;
};
