/*
 * Turns a loaded save into JSON and builds the JSON Schema that describes that JSON. DumpSave
 * writes the header fields, hands each item and character to a helper and, for a raw dump, sets
 * hex text beside the readable values. DumpSchema is put together from small builders that take
 * and return fragments by value, so one fragment can serve in several places. The two sides name
 * their members separately and the schema's objects are closed, so a member added to the dump must
 * be added to the schema as well.
 */
#include "cli/Dump.h"

#include "cli/Sha256.h"
#include "savedata/SaveEdit.h"
#include "textconv/AnsiText.h"

namespace karben::cli {

namespace {

// Four bytes a value, lowest first, whatever the byte order of the machine: 258 gives "02010000"
// and -1 gives "ffffffff".
std::string int32Hex(std::span<const std::int32_t> values)
{
    std::vector<std::uint8_t> bytes;
    for (const std::int32_t value : values) {
        const auto bits = static_cast<std::uint32_t>(value);
        for (int shift = 0; shift < 32; shift += 8) {
            bytes.push_back(static_cast<std::uint8_t>(bits >> shift));
        }
    }
    return HexText(bytes);
}

Json itemJson(const ItemEntry& item, const DumpOptions& options)
{
    Json json;
    json["id"] = item.ItemId;
    json["amount"] = item.Amount;
    std::optional<std::string> name;
    if (options.catalogue != nullptr) {
        name = LookupItemName(*options.catalogue, item.ItemId);
    }
    // Written as null when there is no name to give, not left out: the schema requires the member
    // and allows a string or null.
    json["name"] = name ? Json(*name) : Json(nullptr);
    return json;
}

Json characterJson(const CharacterRecord& character, const DumpOptions& options)
{
    Json json;
    json["name"] = AnsiFieldToText(character.Name);
    Json values = Json::array();
    // Stops at the editable values. Those behind them show up only in a raw dump, as
    // "hiddenValues", and the schema fixes this array to the same constant.
    for (std::size_t value = 0; value < kEditableValueCount; ++value) {
        values.push_back(character.Stats.Values[value]);
    }
    json["values"] = std::move(values);
    json["extraCount"] = character.ExtraCount;
    if (options.raw) {
        Json raw;
        raw["block1"] = HexText(character.RawBlock1);
        raw["block2"] = HexText(character.RawBlock2);
        raw["name"] = HexText(character.Name);
        raw["block3"] = HexText(character.RawBlock3);
        // Starts at the index where "values" stops, so the two together cover Stats.Values without
        // gap or overlap.
        raw["hiddenValues"] = int32Hex(std::span(character.Stats.Values).subspan(kEditableValueCount));
        Json extras = Json::array();
        for (const ExtraEntry& extra : character.Extras) {
            extras.push_back(HexText(extra.Bytes));
        }
        raw["extras"] = std::move(extras);
        json["raw"] = std::move(raw);
    }
    return json;
}

// Both bounds are inclusive: 2147483647 is valid, 2147483648 is not.
Json integer()
{
    return Json{{"type", "integer"}, {"minimum", INT32_MIN}, {"maximum", INT32_MAX}};
}

// Marks its own copy, so a shared fragment stays as it was. The keyword is only a note to the
// reader of a schema: validation does not fail because such a value was changed.
Json readOnly(Json schema)
{
    schema["readOnly"] = true;
    return schema;
}

// Tests whether a length is given, not whether it is above zero: a length of 0 allows just the
// empty array, while nullopt sets no limit.
Json fixedArray(Json items, const std::optional<std::size_t>& length)
{
    Json schema{{"type", "array"}, {"items", std::move(items)}};
    if (length) {
        schema["minItems"] = *length;
        schema["maxItems"] = *length;
    }
    return schema;
}

// Makes every member it is given required and refuses others. An optional member therefore has to
// be put into "properties" of the finished result.
Json object(Json properties)
{
    Json required = Json::array();
    // The names must be collected before the return statement moves the properties away.
    for (const auto& member : properties.items()) {
        required.push_back(member.key());
    }
    return Json{{"type", "object"},
                {"properties", std::move(properties)},
                {"required", std::move(required)},
                {"additionalProperties", false}};
}

} // namespace

// High half first, lower case, no separator: the bytes 10 and 255 give "0aff". No bytes give an
// empty text.
std::string HexText(std::span<const std::uint8_t> bytes)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const std::uint8_t b : bytes) {
        text += kHex[b >> 4];
        text += kHex[b & 15];
    }
    return text;
}

Json DumpSave(const LoadedSave& save, const DumpOptions& options)
{
    const SaveGame& game = save.game;
    Json json;
    json["format"] = kFormatTag;
    json["version"] = kFormatVersion;
    json["file"] = save.name;
    json["size"] = save.bytes.size();
    json["layoutSize"] = save.layoutSize;
    // Covers the whole file, the bytes after the layout too, so a change in those alone also gives
    // another digest.
    json["sha256"] = Sha256Hex(save.bytes);
    json["money"] = game.Header.Money;
    json["itemCount"] = game.ItemCount;
    json["characterCount"] = game.CharacterCount;
    Json items = Json::array();
    for (const ItemEntry& item : game.Items) {
        items.push_back(itemJson(item, options));
    }
    json["items"] = std::move(items);
    Json characters = Json::array();
    for (const CharacterRecord& character : game.Characters) {
        characters.push_back(characterJson(character, options));
    }
    json["characters"] = std::move(characters);
    if (options.raw) {
        Json raw;
        raw["lead"] = HexText(game.Header.RawLead);
        raw["tail"] = HexText(game.Header.RawTail);
        // subspan must not start past the end, hence the smaller of the two. A layout of 100 bytes
        // in a file of 120 leaves the last 20 as "trailing"; a layout as long as the file leaves
        // an empty text.
        const std::size_t after = std::min(save.layoutSize, save.bytes.size());
        raw["trailing"] = HexText(std::span(save.bytes).subspan(after));
        json["raw"] = std::move(raw);
    }
    return json;
}

Json DumpSchema(const LoadedSave* save)
{
    std::optional<std::size_t> items;
    std::optional<std::size_t> characters;
    if (save != nullptr) {
        items = save->game.Items.size();
        characters = save->game.Characters.size();
    }
    // Digits in pairs from start to end: an odd number of digits or an upper-case one fails, and
    // the empty text passes.
    const Json hex{{"type", "string"}, {"pattern", "^([0-9a-f]{2})*$"}};
    const Json count = readOnly(Json{{"type", "integer"}, {"minimum", 0}});
    Json item = object(Json{
        {"id", integer()}, {"amount", integer()}, {"name", readOnly(Json{{"type", Json::array({"string", "null"})}})}});
    // "extras" gets no fixed length, even with a save: one item schema serves all characters, and
    // their lists need not be equally long.
    Json rawCharacter = readOnly(object(Json{{"block1", hex},
                                             {"block2", hex},
                                             {"name", hex},
                                             {"block3", hex},
                                             {"hiddenValues", hex},
                                             {"extras", fixedArray(hex, std::nullopt)}}));
    Json character = object(Json{{"name", readOnly(Json{{"type", "string"}})},
                                 {"values", fixedArray(integer(), kEditableValueCount)},
                                 {"extraCount", readOnly(integer())}});
    // "raw" is there only in a --raw dump, so it is not required.
    character["properties"]["raw"] = rawCharacter;
    Json properties{{"format", readOnly(Json{{"const", kFormatTag}})},
                    {"version", readOnly(Json{{"const", kFormatVersion}})},
                    {"file", readOnly(Json{{"type", "string"}})},
                    {"size", count},
                    {"layoutSize", count},
                    {"sha256", readOnly(Json{{"type", "string"}, {"pattern", "^[0-9a-f]{64}$"}})},
                    {"money", integer()},
                    {"itemCount", readOnly(integer())},
                    {"characterCount", readOnly(integer())},
                    {"items", fixedArray(std::move(item), items)},
                    {"characters", fixedArray(std::move(character), characters)}};
    Json schema = object(std::move(properties));
    // Added once object() has made its list of required names, so a dump without it is valid and
    // one with it is not refused for an unknown member.
    schema["properties"]["raw"] = readOnly(object(Json{{"lead", hex}, {"tail", hex}, {"trailing", hex}}));
    schema["$schema"] = "https://json-schema.org/draft/2020-12/schema";
    schema["title"] = "karben_save dump";
    return schema;
}

} // namespace karben::cli
