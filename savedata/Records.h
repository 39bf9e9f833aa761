// The records the game keeps in the preferences store, with their defaults.
//
// Each record lists its fields once, in Visit(), by their stored member names; the JSON and binary
// forms are built from that list (RecordJson.h), so a field cannot be saved under one name and
// read under another. Defaults that come from the tuning row are filled by DateManager when it
// makes a fresh record (MakeCurrency, MakeTimeforGame), after the start-up override.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "hub/GameStates.h"
#include "savedata/CellStateMap.h"

// A record of one member: a fresh one is written as {"version":0}, and reading {} leaves the
// number it already held.
struct VersionforClearLoaclData {
    int32_t version = 0;
    // One list serves Writer, Reader and TextWriter, so Visit() must only hand over fields. The
    // writers call it on a const record through const_cast, and TextWriter keeps references to the
    // fields until it has sorted them, so a temporary passed here would dangle.
    template <class V>
    void Visit(V& v) {
        v("version", version);
    }
};

// An override layer over the tuning row; the game never stores it.
struct GlobalDate {
    int32_t props_cd = 100;
    int32_t unfilled_time = 20;
    float completion_lowerLimit = 0.5f;
    float props_bucket_probability = 0.5f;
    float props_magnifier_probability = 0.5f;
    int32_t progressBar_time = 10;
    int32_t bucket_default_amount = 3;
    int32_t magnifier_default_amount = 3;
    int32_t ad_fixed_bucket = 2;
    int32_t ad_fixed_magnifier = 5;
    int32_t ad_probability_bucket = 4;
    int32_t ad_probability_magnifier = 10;
    int32_t guide_amount_condition = 60;
    int32_t Interstitial_Model = 2;
    int32_t Interstitial_time = 100;
    int32_t Panel_Model = 2;
    int32_t Power_topLimit = 3000;
    int32_t PowerNumber_perAD = 2000;
    int32_t AddPower_CD = 360;
    int32_t PowerNumber_perAdd = 100;
    int32_t boom_default_amount = 3;
    int32_t ad_fixed_boom = 3;
    int32_t ad_probability_boom = 6;
    int32_t Interstitial_CD = 0;
    int32_t Brush_Limit = 10;
    int32_t Brush_multiple = 10;
    int32_t Power_Add = 500;
    int32_t time_countdown = -1;

    template <class V>
    void Visit(V& v) {
        // The order of these calls does not shape the text, because TextWriter sorts members by
        // name bytes. Capitals come before small letters, so AddPower_CD is written ahead of
        // ad_fixed_boom.
        v("props_cd", props_cd);
        v("unfilled_time", unfilled_time);
        v("completion_lowerLimit", completion_lowerLimit);
        v("props_bucket_probability", props_bucket_probability);
        v("props_magnifier_probability", props_magnifier_probability);
        v("progressBar_time", progressBar_time);
        v("bucket_default_amount", bucket_default_amount);
        v("magnifier_default_amount", magnifier_default_amount);
        v("ad_fixed_bucket", ad_fixed_bucket);
        v("ad_fixed_magnifier", ad_fixed_magnifier);
        v("ad_probability_bucket", ad_probability_bucket);
        v("ad_probability_magnifier", ad_probability_magnifier);
        v("guide_amount_condition", guide_amount_condition);
        v("Interstitial_Model", Interstitial_Model);
        v("Interstitial_time", Interstitial_time);
        v("Panel_Model", Panel_Model);
        v("Power_topLimit", Power_topLimit);
        v("PowerNumber_perAD", PowerNumber_perAD);
        v("AddPower_CD", AddPower_CD);
        // Names are matched exactly, case included, so this member and PowerNumber_perAD are two
        // separate entries.
        v("PowerNumber_perAdd", PowerNumber_perAdd);
        v("boom_default_amount", boom_default_amount);
        v("ad_fixed_boom", ad_fixed_boom);
        v("ad_probability_boom", ad_probability_boom);
        v("Interstitial_CD", Interstitial_CD);
        v("Brush_Limit", Brush_Limit);
        v("Brush_multiple", Brush_multiple);
        v("Power_Add", Power_Add);
        v("time_countdown", time_countdown);
    }
};

// Mixes plain values, an enumeration and a map in one record. A member of the wrong type costs
// only itself, so the rest of the player's record is still read.
struct UserDate {
    // Not ASCII, so the writer leaves its plain copy path and lets the JSON library check and
    // write the text. A stored null clears this to an empty string instead of keeping the default.
    std::string Level = "螺旋桨飞机";
    // Written as the shortest of 6 to 9 significant digits that reads back to the same float, so
    // 0.1f is stored as 0.1 and not as its longer double form.
    float pro = 0;
    // A read builds a new map and moves it in, so entries held before are not merged with the
    // stored ones. The sorted map also gives the key order that keeps the written text the same as
    // the tree's.
    std::map<std::string, float> pros;
    int32_t Town_Completed = 0;
    int32_t Island_Completed = 0;
    int32_t Home_Completed = 0;
    int32_t All_Completed = 0;
    int32_t completcount = 0;
    int32_t Town_Deploy = 0;
    int32_t Island_Deploy = 0;
    int32_t Home_Deploy = 0;
    int32_t ALL_Deploy = 0;
    bool IsGuide = false;
    // Stored as its number, so renumbering CurentState would change what existing saves mean. The
    // read checks only that the number fits int32_t, so a value without an enumerator can arrive
    // here.
    CurentState curentState = CurentState::NUll;
    std::string LastGMap;
    int32_t version = 0;
    // The one flag here that starts true, so a fresh record read from a text without it stays
    // true. Only JSON booleans are taken; a stored 0 or 1 leaves the flag as it was.
    bool PropGuide = true;
    bool SceneGuide = false;
    int32_t Gametimes = 0;
    bool tagforCustoms_clearance10 = false;
    bool tagforCustoms_clearance15 = false;

    template <class V>
    void Visit(V& v) {
        v("Level", Level);
        v("pro", pro);
        v("pros", pros);
        v("Town_Completed", Town_Completed);
        v("Island_Completed", Island_Completed);
        v("Home_Completed", Home_Completed);
        v("All_Completed", All_Completed);
        v("completcount", completcount);
        v("Town_Deploy", Town_Deploy);
        v("Island_Deploy", Island_Deploy);
        v("Home_Deploy", Home_Deploy);
        v("ALL_Deploy", ALL_Deploy);
        v("IsGuide", IsGuide);
        v("curentState", curentState);
        v("LastGMap", LastGMap);
        v("version", version);
        v("PropGuide", PropGuide);
        v("SceneGuide", SceneGuide);
        v("Gametimes", Gametimes);
        v("tagforCustoms_clearance10", tagforCustoms_clearance10);
        v("tagforCustoms_clearance15", tagforCustoms_clearance15);
    }
};

struct GameDate {
    // A number here but a string in UserDate, so the two records' texts cannot stand in for each
    // other: the mismatched member keeps its value and is named in Problems.
    int32_t Level = 0;
    int32_t Index_Hight = 0;
    int32_t BoxHight = 1;
    int32_t Layer = 1;
    // The stored form follows from this type's interface: a pair as value_type makes it an object,
    // else begin() and size() make it an array, else its own Visit() is used. Changing that
    // interface can change the save format.
    CellStateMap SceneMap;
    // A bad list item is dropped and the later ones close up, so [1,"x",3] reads as 1, 3 and
    // positions shift. The problem is named userPoints.1, without the map key.
    std::map<std::string, std::vector<int32_t>> userPoints;

    template <class V>
    void Visit(V& v) {
        v("Level", Level);
        v("Index_Hight", Index_Hight);
        v("BoxHight", BoxHight);
        v("Layer", Layer);
        v("SceneMap", SceneMap);
        v("userPoints", userPoints);
    }
};

// Read() works on a copy of the record it is given, so a member missing from the text keeps what
// that record held, which is the value below only if nothing has changed it.
struct Currency {
    bool Popup_Panle = true;
    bool first_Watch_Popup = true;
    int32_t PaintbucketCount = 3;
    int32_t MagnifierCount = 3;
    int32_t BoomCount = 3;
    // An integer despite its flag-like name: a stored true is refused and leaves the value as it
    // was.
    int32_t ISevaluate = 0;

    template <class V>
    void Visit(V& v) {
        v("Popup_Panle", Popup_Panle);
        v("first_Watch_Popup", first_Watch_Popup);
        v("PaintbucketCount", PaintbucketCount);
        v("MagnifierCount", MagnifierCount);
        v("BoomCount", BoomCount);
        v("ISevaluate", ISevaluate);
    }
};

// As an entry of CreatModel::models this is read into a fresh object, so a missing member is 0,
// scales and rota_w included. A member of the wrong type does not drop the entry, and is named
// without its key, as in models.LocalScale_X.
struct ModelEnmy {
    std::string ModelName;
    float Localpoint_X = 0, Localpoint_Y = 0, Localpoint_Z = 0;
    float rota_x = 0, rota_y = 0, rota_z = 0, rota_w = 0;
    float LocalScale_X = 0, LocalScale_Y = 0, LocalScale_Z = 0;
    int32_t XRenderQueue = 0;

    template <class V>
    void Visit(V& v) {
        v("ModelName", ModelName);
        v("Localpoint_X", Localpoint_X);
        v("Localpoint_Y", Localpoint_Y);
        v("Localpoint_Z", Localpoint_Z);
        v("rota_x", rota_x);
        v("rota_y", rota_y);
        v("rota_z", rota_z);
        v("rota_w", rota_w);
        v("LocalScale_X", LocalScale_X);
        v("LocalScale_Y", LocalScale_Y);
        v("LocalScale_Z", LocalScale_Z);
        v("XRenderQueue", XRenderQueue);
    }
};

struct CreatModel {
    // Keeps stored order and duplicates, while models holds one entry per key. The two are read
    // separately, so an entry dropped from models leaves this list unchanged.
    std::vector<std::string> usingNames;
    std::map<std::string, ModelEnmy> models;
    int32_t Times = 0;

    template <class V>
    void Visit(V& v) {
        v("usingNames", usingNames);
        v("models", models);
        v("Times", Times);
    }
};

struct TimeforGame {
    std::optional<std::string> gameStartTime; // absent until the menu first sets it
    // Absent and empty stay distinct: no value is written as null and read back as none, while an
    // empty text is written as "".
    std::optional<std::string> StepTime;
    int32_t stepnumber = 3000;
    int32_t time = 0;
    int32_t LimtStep = 0;

    template <class V>
    void Visit(V& v) {
        v("gameStartTime", gameStartTime);
        v("StepTime", StepTime);
        v("stepnumber", stepnumber);
        v("time", time);
        v("LimtStep", LimtStep);
    }
};

// Kept as an object even for one flag, so a fresh record is written as {"CreatSceneGuide":false}.
struct Guide {
    bool CreatSceneGuide = false;
    template <class V>
    void Visit(V& v) {
        v("CreatSceneGuide", CreatSceneGuide);
    }
};

// The analytics test-group tag; stored as two plain texts, not JSON.
struct SdkDate_tag {
    // This type has no Visit(), so the RecordJson.h templates cannot write or read it. The default
    // is the text -1, not a number, so compare it as a string.
    std::string Tag = "-1";
    bool ABStep = true;
};
