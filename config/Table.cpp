/*
 * Reads the file's body into the nine lists: the tag of each top-level field selects the list, and
 * the row's own overload fills the record through DeserializeRow.
 */
#include "config/Table.h"

namespace table {

void Deserialize(Table& table, TableReader& reader) {
    for (int32_t tag = reader.ReadTag(); tag != -1; tag = reader.ReadTag()) {
        bool known = false;
        table.ForEachList([&](auto& list) {
            using Row = RowOf<std::remove_reference_t<decltype(list)>>;
            // Tag 0x000A0002, for example, matches only the language list; known skips the lists
            // after the match.
            if (known || tag != ListTag<Row>()) return;
            known = true;
            auto row = reader.ReadStruct<Row>([](Row& r, TableReader& body) { Deserialize(r, body); });
            // A row cut off by the end of the data is dropped, and the next ReadTag gives -1,
            // which ends the loop.
            if (row) list.push_back(std::move(*row));
        });
        if (!known) reader.NoteUnknownTag();
    }
}

void Deserialize(DateSequenceDefine& row, TableReader& reader) {
    DeserializeRow(row, reader);
}
void Deserialize(gamePropsDefine& row, TableReader& reader) {
    DeserializeRow(row, reader);
}
void Deserialize(languageDefine& row, TableReader& reader) {
    DeserializeRow(row, reader);
}
void Deserialize(mapinfoDefine& row, TableReader& reader) {
    DeserializeRow(row, reader);
}
void Deserialize(mapinfo_BDefine& row, TableReader& reader) {
    DeserializeRow(row, reader);
}
void Deserialize(sceneDataDefine& row, TableReader& reader) {
    DeserializeRow(row, reader);
}
void Deserialize(sceneinfoDefine& row, TableReader& reader) {
    DeserializeRow(row, reader);
}
void Deserialize(sortinfoDefine& row, TableReader& reader) {
    DeserializeRow(row, reader);
}
void Deserialize(voxelDataDefine& row, TableReader& reader) {
    DeserializeRow(row, reader);
}

} // namespace table
