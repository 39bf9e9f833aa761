// SDKDate: the A/B test tag record (SdkDate_tag) and its two preference keys, "date_tag" and
// "ABStep", stored as plain texts rather than JSON.
//
// InitDate starts from the record's defaults and loads both keys at once, so the defaults never
// survive a load: a missing "date_tag" gives an empty tag and ABStep is true only for the stored
// text "True". It also hands ABStep to the colouring game's controller when there is one.
#pragma once

#include "savedata/Records.h"

class SDKDate {
public:
    static constexpr const char* kTagKey = "date_tag";
    static constexpr const char* kABStepKey = "ABStep";

    SdkDate_tag Date_Tag;

    void InitDate();
    void Gettag();
    void SaveSdkDate_tag();
};
