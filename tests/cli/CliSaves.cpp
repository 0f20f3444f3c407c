/*
 * Builds a small save with known contents and lists the byte offset behind each editable JSON
 * pointer. Both take their places from OffsetsOf, so an offset holds only for a save of the same
 * shape.
 */
#include "CliSaves.h"

namespace karben::test {

std::vector<FieldPlace> EditableFields(const SaveShape& shape)
{
    const SaveOffsets offsets = OffsetsOf(shape);
    std::vector<FieldPlace> fields{{"/money", offsets.money}};
    for (std::int32_t row = 0; row < shape.itemCount; ++row) {
        // An entry is 8 bytes, id then amount: row 2 has its id at items + 16 and its amount at
        // items + 20.
        const std::size_t entry = offsets.items + 8 * static_cast<std::size_t>(row);
        fields.push_back({"/items/" + std::to_string(row) + "/id", entry});
        fields.push_back({"/items/" + std::to_string(row) + "/amount", entry + 4});
    }
    for (std::size_t c = 0; c < offsets.characters.size(); ++c) {
        for (std::size_t v = 0; v < 10; ++v) {
            fields.push_back({"/characters/" + std::to_string(c) + "/values/" + std::to_string(v),
                              offsets.characters[c].values + 4 * v});
        }
    }
    return fields;
}

SaveShape SmallShape()
{
    return {2, 2, {2, 0}};
}

Bytes SmallSave()
{
    Bytes bytes = BuildSave(SmallShape(), 19);
    const SaveOffsets offsets = OffsetsOf(SmallShape());
    PutInt32(bytes, offsets.items, 5);
    PutInt32(bytes, offsets.items + 8, 200);
    // Readable names: "Arin" and "Bo", ended by a zero byte.
    PutBytes(bytes, offsets.characters[0].name, std::string("Arin\0", 5));
    // The given length keeps the zero byte, where std::string would otherwise stop.
    PutBytes(bytes, offsets.characters[1].name, std::string("Bo\0", 3));
    const Bytes after = RandomBytes(8, 3);
    // Added past the layout, so the offsets above still hold.
    bytes.insert(bytes.end(), after.begin(), after.end());
    return bytes;
}

} // namespace karben::test
