// The row records of the combined table file, one per table list, with their field lists.
//
// Plain records whose fields default to 0 and empty text; field names are the spreadsheets' column
// names, odd spellings included, because the text tables, the dump and the game all go by them.
// Fields are declared in tag-index order. What the game does with each field is documented where
// it is used; lists inside text fields are comma-separated without spaces.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "config/TableSchema.h"

namespace table {

// Both sequences are kept as plain text; splitting them at the commas is left to the code that
// uses them.
struct DateSequenceDefine {
    int32_t DateIndex = 0;
    std::string ModelSequence; // ListIndex values: the gallery order of one day
    std::string ModelSequence_B;

    // Table's own defaulted comparison compares vectors of rows, so each row type needs an
    // operator==.
    bool operator==(const DateSequenceDefine&) const = default;
};

// Table::GetgameProps hands out the first row of this list and ignores further ones. A field that
// a row leaves out keeps its 0, which cannot be told apart from a stored 0.
struct gamePropsDefine {
    int32_t props_cd = 0;
    int32_t unfilled_time = 0;
    // This field and the next two are the only floats among the 28. A tag holds the field type as
    // well as the index, so this one is 0x00050002, and changing a member's type here changes the
    // tag that the files must carry.
    float completion_lowerLimit = 0;
    float props_bucket_probability = 0;
    float props_magnifier_probability = 0;
    int32_t progressBar_time = 0;
    int32_t bucket_default_amount = 0;
    int32_t magnifier_default_amount = 0;
    int32_t ad_fixed_bucket = 0;
    int32_t ad_fixed_magnifier = 0;
    // Whole numbers, unlike the float props_ probabilities above, so the two kinds cannot be
    // assigned to each other without a conversion.
    int32_t ad_probability_bucket = 0;
    int32_t ad_probability_magnifier = 0;
    int32_t guide_amount_condition = 0;
    int32_t Interstitial_Model = 0;
    int32_t Interstitial_time = 0;
    int32_t Panel_Model = 0;
    int32_t Power_topLimit = 0;
    int32_t PowerNumber_perAD = 0;
    int32_t AddPower_CD = 0;
    int32_t PowerNumber_perAdd = 0;
    int32_t boom_default_amount = 0;
    int32_t ad_fixed_boom = 0;
    int32_t ad_probability_boom = 0;
    int32_t Interstitial_CD = 0;
    int32_t Brush_Limit = 0;
    int32_t Brush_multiple = 0;
    int32_t Power_Add = 0;
    int32_t time_countdown = 0;

    bool operator==(const gamePropsDefine&) const = default;
};

// The columns are in a different order from LanguageName: c_portuguese is field 2 here but has the
// enumerator value 9. Match languages by name, never by number.
struct languageDefine {
    std::string ID;
    std::string c_english;
    std::string c_portuguese;
    std::string c_russian;
    std::string c_spanish;
    std::string c_chs;
    std::string c_cht;
    std::string c_japanese;
    std::string c_korean;
    std::string c_thai;
    std::string c_vietnamese;
    std::string c_indonesia;
    std::string c_french;

    bool operator==(const languageDefine&) const = default;
};

// mapinfoDefine and mapinfo_BDefine share their 31 fields.
struct MapInfoFields {
    // The members run parallel to the entries of MapInfoSchema, from Index as 0 to Version as 30.
    int32_t Index = 0;
    std::string ID;
    // MapList appends this to its thumbnail folder to load the image and then uses it as the
    // lookup key, so it has to equal the image's file name exactly.
    std::string ModleNamne;
    int32_t ListIndex = 0;
    // Text in spite of its name, so an unset value is the empty string and not false.
    std::string IsLock;
    int32_t Posx = 0;
    int32_t Posy = 0;
    int32_t Posz = 0;
    int32_t Size = 0;
    int32_t Revert_X = 0;
    int32_t Revert_Y = 0;
    int32_t Revert_Z = 0;
    int32_t Revert_Size = 0;
    int32_t MaxSize = 0;
    int32_t ResetX = 0;
    int32_t ResetY = 0;
    int32_t ResetZ = 0;
    int32_t ResetSize = 0;
    int32_t MinSize = 0;
    int32_t ShowSize = 0;
    int32_t ShowX = 0;
    int32_t ShowY = 0;
    int32_t ShowZ = 0;
    int32_t ColorR = 0;
    int32_t ColorG = 0;
    int32_t ColorB = 0;
    // Also text, so using it as a number means parsing it first.
    std::string BoxTotal;
    int32_t Rate = 0;
    int32_t RfSpeed = 0;
    std::string SceneName;
    int32_t Version = 0;

    bool operator==(const MapInfoFields&) const = default;
};

// A type of its own rather than an alias, because RowSchema, the Deserialize overloads and the
// list in Table are all chosen by row type. With one shared type the two map lists would have the
// same tag.
struct mapinfoDefine : MapInfoFields {
    // The derived types add no members, so this compares just the shared fields of the base.
    bool operator==(const mapinfoDefine&) const = default;
};
struct mapinfo_BDefine : MapInfoFields {
    bool operator==(const mapinfo_BDefine&) const = default;
};

// The scene's name is Scene_name here but SceneName in sceneinfoDefine and the map rows; code that
// relates the records has to use each spelling as it stands.
struct sceneDataDefine {
    std::string Scene_name;
    std::string Scene_model;

    bool operator==(const sceneDataDefine&) const = default;
};

struct sceneinfoDefine {
    int32_t Index = 0;
    std::string ID;
    std::string SceneName;
    std::string PreviewImage;
    std::string ModelName; // comma-separated model names

    bool operator==(const sceneinfoDefine&) const = default;
};

struct sortinfoDefine {
    std::string type;      // the category's label key
    std::string ModelName; // comma-separated model names

    bool operator==(const sortinfoDefine&) const = default;
};

struct voxelDataDefine {
    int32_t Level = 0;
    int32_t Energy_total = 0;
    // The types alternate here: Recovery_speed and Fall_speed are floats, while Consume_speed
    // between them is an integer. Their tags are 0x00050002, 0x00010003 and 0x00050004.
    float Recovery_speed = 0;
    int32_t Consume_speed = 0;
    float Fall_speed = 0;

    bool operator==(const voxelDataDefine&) const = default;
};

// ---- field lists -------------------------------------------------------------------------------

template <>
struct RowSchema<DateSequenceDefine> {
    static constexpr std::string_view kList = "DateSequence";
    // ListTag joins this with the TableRow code 10 to make the tag of the rows, here 0x000A0000.
    // Each list needs its own index, since Deserialize gives a row to the first list whose tag
    // matches.
    static constexpr uint16_t kListIndex = 0;
    using R = DateSequenceDefine;
    // An entry holds the column name, the field index and the member. The trailing true is set on
    // the two sequence columns here and on ModelName in sceneinfo and sortinfo.
    static constexpr Field<R> kFields[] = {
        {"DateIndex", 0, &R::DateIndex},
        {"ModelSequence", 1, &R::ModelSequence, true},
        {"ModelSequence_B", 2, &R::ModelSequence_B, true},
    };
};

template <>
struct RowSchema<gamePropsDefine> {
    static constexpr std::string_view kList = "gameProps";
    static constexpr uint16_t kListIndex = 1;
    using R = gamePropsDefine;
    // The indices are written out and not taken from the position in the array. Existing files
    // carry these numbers, so a new column takes the next free one, 28, and the others keep
    // theirs.
    static constexpr Field<R> kFields[] = {
        {"props_cd", 0, &R::props_cd},
        {"unfilled_time", 1, &R::unfilled_time},
        {"completion_lowerLimit", 2, &R::completion_lowerLimit},
        {"props_bucket_probability", 3, &R::props_bucket_probability},
        {"props_magnifier_probability", 4, &R::props_magnifier_probability},
        {"progressBar_time", 5, &R::progressBar_time},
        {"bucket_default_amount", 6, &R::bucket_default_amount},
        {"magnifier_default_amount", 7, &R::magnifier_default_amount},
        {"ad_fixed_bucket", 8, &R::ad_fixed_bucket},
        {"ad_fixed_magnifier", 9, &R::ad_fixed_magnifier},
        {"ad_probability_bucket", 10, &R::ad_probability_bucket},
        {"ad_probability_magnifier", 11, &R::ad_probability_magnifier},
        {"guide_amount_condition", 12, &R::guide_amount_condition},
        {"Interstitial_Model", 13, &R::Interstitial_Model},
        {"Interstitial_time", 14, &R::Interstitial_time},
        {"Panel_Model", 15, &R::Panel_Model},
        {"Power_topLimit", 16, &R::Power_topLimit},
        {"PowerNumber_perAD", 17, &R::PowerNumber_perAD},
        {"AddPower_CD", 18, &R::AddPower_CD},
        {"PowerNumber_perAdd", 19, &R::PowerNumber_perAdd},
        {"boom_default_amount", 20, &R::boom_default_amount},
        {"ad_fixed_boom", 21, &R::ad_fixed_boom},
        {"ad_probability_boom", 22, &R::ad_probability_boom},
        {"Interstitial_CD", 23, &R::Interstitial_CD},
        {"Brush_Limit", 24, &R::Brush_Limit},
        {"Brush_multiple", 25, &R::Brush_multiple},
        {"Power_Add", 26, &R::Power_Add},
        {"time_countdown", 27, &R::time_countdown},
    };
};

template <>
struct RowSchema<languageDefine> {
    static constexpr std::string_view kList = "language";
    static constexpr uint16_t kListIndex = 2;
    using R = languageDefine;
    // Follows the column order of the table, so c_french comes last with 12, while its
    // LanguageName value is 10.
    static constexpr Field<R> kFields[] = {
        {"ID", 0, &R::ID},
        {"c_english", 1, &R::c_english},
        {"c_portuguese", 2, &R::c_portuguese},
        {"c_russian", 3, &R::c_russian},
        {"c_spanish", 4, &R::c_spanish},
        {"c_chs", 5, &R::c_chs},
        {"c_cht", 6, &R::c_cht},
        {"c_japanese", 7, &R::c_japanese},
        {"c_korean", 8, &R::c_korean},
        {"c_thai", 9, &R::c_thai},
        {"c_vietnamese", 10, &R::c_vietnamese},
        {"c_indonesia", 11, &R::c_indonesia},
        {"c_french", 12, &R::c_french},
    };
};

// A template because Field is typed by its row, so each map row type needs an array of its own.
// The members are inherited: &R::Index has the type int32_t MapInfoFields::*, which converts
// implicitly to a member pointer of the derived row.
template <class R>
struct MapInfoSchema {
    static constexpr Field<R> kFields[] = {
        {"Index", 0, &R::Index},
        {"ID", 1, &R::ID},
        {"ModleNamne", 2, &R::ModleNamne},
        {"ListIndex", 3, &R::ListIndex},
        {"IsLock", 4, &R::IsLock},
        {"Posx", 5, &R::Posx},
        {"Posy", 6, &R::Posy},
        {"Posz", 7, &R::Posz},
        {"Size", 8, &R::Size},
        {"Revert_X", 9, &R::Revert_X},
        {"Revert_Y", 10, &R::Revert_Y},
        {"Revert_Z", 11, &R::Revert_Z},
        {"Revert_Size", 12, &R::Revert_Size},
        {"MaxSize", 13, &R::MaxSize},
        {"ResetX", 14, &R::ResetX},
        {"ResetY", 15, &R::ResetY},
        {"ResetZ", 16, &R::ResetZ},
        {"ResetSize", 17, &R::ResetSize},
        {"MinSize", 18, &R::MinSize},
        {"ShowSize", 19, &R::ShowSize},
        {"ShowX", 20, &R::ShowX},
        {"ShowY", 21, &R::ShowY},
        {"ShowZ", 22, &R::ShowZ},
        {"ColorR", 23, &R::ColorR},
        {"ColorG", 24, &R::ColorG},
        {"ColorB", 25, &R::ColorB},
        {"BoxTotal", 26, &R::BoxTotal},
        {"Rate", 27, &R::Rate},
        {"RfSpeed", 28, &R::RfSpeed},
        {"SceneName", 29, &R::SceneName},
        {"Version", 30, &R::Version},
    };
};

// Takes kFields from the shared schema and adds only what differs between the two map lists, their
// name and index.
template <>
struct RowSchema<mapinfoDefine> : MapInfoSchema<mapinfoDefine> {
    static constexpr std::string_view kList = "mapinfo";
    static constexpr uint16_t kListIndex = 3;
};

template <>
struct RowSchema<mapinfo_BDefine> : MapInfoSchema<mapinfo_BDefine> {
    static constexpr std::string_view kList = "mapinfo_B";
    // Rows of both map lists have the same field tags inside, so only the row tag, 0x000A0004
    // against 0x000A0003, tells them apart.
    static constexpr uint16_t kListIndex = 4;
};

template <>
struct RowSchema<sceneDataDefine> {
    static constexpr std::string_view kList = "sceneData";
    static constexpr uint16_t kListIndex = 5;
    using R = sceneDataDefine;
    static constexpr Field<R> kFields[] = {
        {"Scene_name", 0, &R::Scene_name},
        {"Scene_model", 1, &R::Scene_model},
    };
};

template <>
struct RowSchema<sceneinfoDefine> {
    static constexpr std::string_view kList = "sceneinfo";
    static constexpr uint16_t kListIndex = 6;
    using R = sceneinfoDefine;
    // ModelName is field 4 here but field 1 in sortinfo; an index has meaning only within its own
    // row type.
    static constexpr Field<R> kFields[] = {
        {"Index", 0, &R::Index},
        {"ID", 1, &R::ID},
        {"SceneName", 2, &R::SceneName},
        {"PreviewImage", 3, &R::PreviewImage},
        {"ModelName", 4, &R::ModelName, true},
    };
};

template <>
struct RowSchema<sortinfoDefine> {
    static constexpr std::string_view kList = "sortinfo";
    static constexpr uint16_t kListIndex = 7;
    using R = sortinfoDefine;
    static constexpr Field<R> kFields[] = {
        {"type", 0, &R::type},
        {"ModelName", 1, &R::ModelName, true},
    };
};

template <>
struct RowSchema<voxelDataDefine> {
    static constexpr std::string_view kList = "voxelData";
    // The last index, one less than Table::kListCount. A further list would take 9 and also need a
    // member in Table, a place in both Lists() tuples, a higher kListCount and a Deserialize
    // overload.
    static constexpr uint16_t kListIndex = 8;
    using R = voxelDataDefine;
    static constexpr Field<R> kFields[] = {
        {"Level", 0, &R::Level},
        {"Energy_total", 1, &R::Energy_total},
        {"Recovery_speed", 2, &R::Recovery_speed},
        {"Consume_speed", 3, &R::Consume_speed},
        {"Fall_speed", 4, &R::Fall_speed},
    };
};

} // namespace table
