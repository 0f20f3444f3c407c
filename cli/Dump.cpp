/*
 * Renders a loaded save as JSON: DumpSave builds a tree, WriteDump streams text, DumpValueAt finds
 * a single value, and DumpSchema describes the shape they share. headMember supplies the top-level
 * members other than the two lists to the first three. List entries are made twice, by itemJson
 * and characterJson for the tree and the lookup, and by WriteDump and writeCharacter for the
 * stream, so a change to an entry has to be made in both and in the schema. JsonWriter places
 * commas and indentation from a stack with one flag for each open container.
 */
#include "cli/Dump.h"

#include "cli/JsonPointer.h"
#include "savedata/SaveEdit.h"
#include "savedata/SaveLayout.h"
#include "textconv/AnsiText.h"

#include <algorithm>
#include <charconv>
#include <unordered_map>

namespace karben::cli {

namespace {

// The members of the dump in their order; "raw" only with DumpOptions::raw.
constexpr const char* kHeadMembers[] = {"format", "version", "file",      "size",          "layoutSize",
                                        "sha256", "money",   "itemCount", "characterCount"};

// Each value becomes four bytes, lowest first, whatever the byte order of the machine: 1 gives
// "01000000", 258 gives "02010000" and -1 gives "ffffffff".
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

// The result points into save.bytes and lasts no longer than they do. With 100 bytes and a
// layoutSize of 90 it is the last 10.
std::span<const std::uint8_t> trailingBytes(const LoadedSave& save)
{
    // A layoutSize beyond the end of the file would make subspan undefined; capped, it gives an
    // empty span.
    const std::size_t after = std::min(save.layoutSize, save.bytes.size());
    return std::span(save.bytes).subspan(after);
}

// Size, layoutSize, hash and trailing bytes come from the save as loaded, the other numbers from
// `game`, which may be an edited copy. DumpSave and WriteDump dereference the result unchecked, so
// each name in kHeadMembers needs a branch here.
std::optional<Json> headMember(const DumpSource& source, std::string_view name)
{
    const LoadedSave& save = source.save;
    const SaveGame& game = source.game;
    if (name == "format") {
        return Json(kFormatTag);
    }
    if (name == "version") {
        return Json(kFormatVersion);
    }
    if (name == "file") {
        return Json(save.name);
    }
    if (name == "size") {
        return Json(save.bytes.size());
    }
    if (name == "layoutSize") {
        return Json(save.layoutSize);
    }
    if (name == "sha256") {
        return Json(Sha256Of(save));
    }
    if (name == "money") {
        return Json(game.Header.Money);
    }
    if (name == "itemCount") {
        // This is the count field of the model; the length of the "items" array goes by
        // Items.size() instead.
        return Json(game.ItemCount);
    }
    if (name == "characterCount") {
        return Json(game.CharacterCount);
    }
    if (name == "raw" && source.options.raw) {
        Json raw;
        raw["lead"] = HexText(game.Header.RawLead);
        raw["tail"] = HexText(game.Header.RawTail);
        raw["trailing"] = HexText(trailingBytes(save));
        return raw;
    }
    return std::nullopt;
}

// Nothing without a catalogue, which the dump then shows as a null name.
std::optional<std::string> itemName(const DumpOptions& options, std::int32_t id)
{
    if (options.catalogue == nullptr) {
        return std::nullopt;
    }
    return LookupItemName(*options.catalogue, id);
}

Json itemJson(const ItemEntry& item, const DumpOptions& options)
{
    Json json;
    json["id"] = item.ItemId;
    json["amount"] = item.Amount;
    const std::optional<std::string> name = itemName(options, item.ItemId);
    // The member is written even without a name, because the schema requires it and allows null.
    json["name"] = name ? Json(*name) : Json(nullptr);
    return json;
}

Json characterRawJson(const CharacterRecord& character)
{
    Json raw;
    raw["block1"] = HexText(character.RawBlock1);
    raw["block2"] = HexText(character.RawBlock2);
    raw["name"] = HexText(character.Name);
    raw["block3"] = HexText(character.RawBlock3);
    // Starts where the "values" array of characterJson stops, so the two together cover the whole
    // of Stats.Values without overlap.
    raw["hiddenValues"] = int32Hex(std::span(character.Stats.Values).subspan(kEditableValueCount));
    Json extras = Json::array();
    for (const ExtraEntry& extra : character.Extras) {
        extras.push_back(HexText(extra.Bytes));
    }
    raw["extras"] = std::move(extras);
    return raw;
}

Json characterJson(const CharacterRecord& character, const DumpOptions& options)
{
    Json json;
    json["name"] = AnsiFieldToText(character.Name);
    Json values = Json::array();
    for (std::size_t value = 0; value < kEditableValueCount; ++value) {
        values.push_back(character.Stats.Values[value]);
    }
    json["values"] = std::move(values);
    json["extraCount"] = character.ExtraCount;
    if (options.raw) {
        json["raw"] = characterRawJson(character);
    }
    return json;
}

// The member the tokens from `from` on name inside `value`.
std::optional<Json> inside(Json value, const std::vector<std::string>& tokens, std::size_t from)
{
    // `at` walks inside the by-value parameter without copying at each step; only the member found
    // is copied on return. With no tokens left, that is the whole value.
    const Json* at = &value;
    for (std::size_t i = from; i < tokens.size(); ++i) {
        if (at->is_object()) {
            const auto found = at->find(tokens[i]);
            if (found == at->end()) {
                return std::nullopt;
            }
            at = &*found;
        } else if (at->is_array()) {
            const std::optional<std::size_t> index = ArrayIndex(tokens[i]);
            if (!index || *index >= at->size()) {
                return std::nullopt;
            }
            at = &(*at)[*index];
        } else {
            // A scalar has no members, so a token left over names nothing.
            return std::nullopt;
        }
    }
    return *at;
}

// Has to write the same members in the same order as characterJson, since the streamed text is
// meant to equal the printed tree.
void writeCharacter(JsonWriter& out, const CharacterRecord& character, const DumpOptions& options)
{
    out.beginObject();
    out.key("name");
    out.value(Json(AnsiFieldToText(character.Name)));
    out.key("values");
    out.beginArray();
    for (std::size_t value = 0; value < kEditableValueCount; ++value) {
        out.integer(character.Stats.Values[value]);
    }
    out.endArray();
    out.key("extraCount");
    out.integer(character.ExtraCount);
    if (options.raw) {
        out.key("raw");
        out.beginObject();
        out.key("block1");
        // Hex digits need no escapes, so plain quotes around them already make a JSON string.
        out.rawString('"' + HexText(character.RawBlock1) + '"');
        out.key("block2");
        out.rawString('"' + HexText(character.RawBlock2) + '"');
        out.key("name");
        out.rawString('"' + HexText(character.Name) + '"');
        out.key("block3");
        out.rawString('"' + HexText(character.RawBlock3) + '"');
        out.key("hiddenValues");
        out.rawString('"' + int32Hex(std::span(character.Stats.Values).subspan(kEditableValueCount)) + '"');
        out.key("extras");
        out.beginArray();
        for (const ExtraEntry& extra : character.Extras) {
            out.rawString('"' + HexText(extra.Bytes) + '"');
        }
        out.endArray();
        out.endObject();
    }
    out.endObject();
}

Json integer(const char* description = nullptr)
{
    Json schema{{"type", "integer"}, {"minimum", INT32_MIN}, {"maximum", INT32_MAX}};
    schema["description"] = description != nullptr
        ? description
        : "JSON 정수만: 1.0이나 1e3은 거부됩니다 / a plain JSON integer: 1.0 and 1e3 are refused";
    return schema;
}

Json readOnly(Json schema)
{
    schema["readOnly"] = true;
    return schema;
}

// Equal minimum and maximum fix the length; without `length` the array may have any.
Json fixedArray(Json items, const std::optional<std::size_t>& length)
{
    Json schema{{"type", "array"}, {"items", std::move(items)}};
    if (length) {
        schema["minItems"] = *length;
        schema["maxItems"] = *length;
    }
    return schema;
}

// Makes each property given here required and refuses others. An optional property has to be added
// to the result afterwards, as DumpSchema does with "raw".
Json object(Json properties)
{
    // The names are collected before `properties` is moved from below.
    Json required = Json::array();
    for (const auto& member : properties.items()) {
        required.push_back(member.key());
    }
    return Json{{"type", "object"},
                {"properties", std::move(properties)},
                {"required", std::move(required)},
                {"additionalProperties", false}};
}

// Hex of a field of `bytes` bytes, or of any length.
Json hex(std::optional<std::size_t> bytes = std::nullopt)
{
    Json schema{{"type", "string"}};
    if (bytes) {
        // Two digits a byte: 4 bytes give "^[0-9a-f]{8}$". Lower case only, as HexText writes it.
        schema["pattern"] = "^[0-9a-f]{" + std::to_string(*bytes * 2) + "}$";
        schema["minLength"] = *bytes * 2;
        schema["maxLength"] = *bytes * 2;
        schema["description"] = std::to_string(*bytes) + "바이트 / " + std::to_string(*bytes) + " bytes";
    } else {
        // Whole pairs only, so an odd number of digits fails, while the empty string passes.
        schema["pattern"] = "^([0-9a-f]{2})*$";
    }
    return schema;
}

} // namespace

// The high half of a byte comes first and zeros are kept, so 0x0a gives "0a" and the text is
// exactly twice as long as the input.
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

std::string QuotedJson(const std::string& text)
{
    // The default handler would throw on invalid UTF-8. The -1 keeps the text on one line, and
    // false leaves characters outside ASCII unescaped.
    return Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
}

Json DumpSave(const LoadedSave& save, const DumpOptions& options)
{
    return DumpSave(DumpSource{save, save.game, options});
}

Json DumpSave(const DumpSource& source, bool withItems)
{
    Json json;
    for (const char* name : kHeadMembers) {
        json[name] = *headMember(source, name);
    }
    Json items = Json::array();
    // Without items the loop does not start, but "itemCount" still shows the model's number.
    for (std::size_t i = 0; withItems && i < source.game.Items.size(); ++i) {
        items.push_back(itemJson(source.game.Items[i], source.options));
    }
    json["items"] = std::move(items);
    Json characters = Json::array();
    for (const CharacterRecord& character : source.game.Characters) {
        characters.push_back(characterJson(character, source.options));
    }
    json["characters"] = std::move(characters);
    if (source.options.raw) {
        // headMember gives "raw" under this same option, so there is a value to dereference.
        json["raw"] = *headMember(source, "raw");
    }
    return json;
}

// Follows DumpSave member by member, but holds only the names and the writer's buffer instead of
// the whole tree. The text ends with a line break.
void WriteDump(std::ostream& stream, const DumpSource& source, bool compact)
{
    JsonWriter out(stream, compact);
    out.beginObject();
    for (const char* name : kHeadMembers) {
        out.key(name);
        out.value(*headMember(source, name));
    }
    out.key("items");
    out.beginArray();
    // Names depend on the id alone: each is looked up and quoted once.
    std::unordered_map<std::int32_t, std::string> names;
    for (const ItemEntry& item : source.game.Items) {
        out.beginObject();
        out.key("id");
        out.integer(item.ItemId);
        out.key("amount");
        out.integer(item.Amount);
        out.key("name");
        auto found = names.find(item.ItemId);
        if (found == names.end()) {
            const std::optional<std::string> name = itemName(source.options, item.ItemId);
            // Stored ready to insert, as a quoted string or a bare null, which is why it goes out
            // through rawString.
            found = names.emplace(item.ItemId, name ? QuotedJson(*name) : std::string("null")).first;
        }
        out.rawString(found->second);
        out.endObject();
    }
    out.endArray();
    out.key("characters");
    out.beginArray();
    for (const CharacterRecord& character : source.game.Characters) {
        writeCharacter(out, character, source.options);
    }
    out.endArray();
    if (source.options.raw) {
        out.key("raw");
        out.value(*headMember(source, "raw"));
    }
    out.endObject();
    // With the outer object closed, element() adds neither comma nor indent, so this puts out just
    // the line break.
    out.rawString("\n");
    out.flush();
}

// Builds only what the pointer needs: for "items", "3", "name" one item is made and then searched.
// Only an empty pointer makes the whole document.
std::optional<Json> DumpValueAt(const DumpSource& source, const std::vector<std::string>& tokens)
{
    if (tokens.empty()) {
        return DumpSave(source);
    }
    const SaveGame& game = source.game;
    if (tokens[0] == "items" || tokens[0] == "characters") {
        const bool items = tokens[0] == "items";
        const std::size_t count = items ? game.Items.size() : game.Characters.size();
        if (tokens.size() == 1) {
            Json all = Json::array();
            for (std::size_t i = 0; i < count; ++i) {
                all.push_back(items ? itemJson(game.Items[i], source.options)
                                    : characterJson(game.Characters[i], source.options));
            }
            return all;
        }
        const std::optional<std::size_t> index = ArrayIndex(tokens[1]);
        if (!index || *index >= count) {
            return std::nullopt;
        }
        // The first two tokens chose the list and the entry, so the search goes on from the third.
        return inside(items ? itemJson(game.Items[*index], source.options)
                            : characterJson(game.Characters[*index], source.options),
                      tokens, 2);
    }
    // "raw" names nothing here unless the raw option is set.
    std::optional<Json> member = headMember(source, tokens[0]);
    if (!member) {
        return std::nullopt;
    }
    return inside(std::move(*member), tokens, 1);
}

Json DumpSchema(const LoadedSave* save)
{
    using namespace layout;
    // Left empty without a save, so that fixedArray sets no length for the two lists.
    std::optional<std::size_t> items;
    std::optional<std::size_t> characters;
    if (save != nullptr) {
        items = save->game.Items.size();
        characters = save->game.Characters.size();
    }
    const Json count = readOnly(Json{{"type", "integer"}, {"minimum", 0}});
    Json item = object(Json{{"id",
                             integer("JSON 정수만(1.0, 1e3은 거부). 바꾼 번호는 0부터 135까지, 파일에 있던 번호는 "
                                     "그대로 둘 수 있습니다 / a plain JSON integer (1.0 and 1e3 are refused); "
                                     "a changed id must be from 0 to 135, an id the file holds may stay")},
                            {"amount", integer()},
                            {"name", readOnly(Json{{"type", Json::array({"string", "null"})}})}});
    // Sizes come from the layout constants. The one for "hiddenValues" counts the values past the
    // editable ones, matching what characterRawJson writes.
    Json rawCharacter = readOnly(object(Json{{"block1", hex(kRawBlock1Size)},
                                             {"block2", hex(kRawBlock2Size)},
                                             {"name", hex(kNameSize)},
                                             {"block3", hex(kRawBlock3Size)},
                                             {"hiddenValues", hex((kValueCount - kEditableValueCount) * kInt32Size)},
                                             {"extras", fixedArray(hex(kExtraEntrySize), std::nullopt)}}));
    rawCharacter["properties"]["extras"]["description"] =
        "extraCount개(0 이하이면 없음) / extraCount entries (none when it is 0 or less)";
    Json character = object(
        Json{{"name", readOnly(Json{{"type", "string"}})},
             {"values", fixedArray(integer(), kEditableValueCount)},
             {"extraCount", readOnly(Json{{"type", "integer"}, {"minimum", INT32_MIN}, {"maximum", INT32_MAX}})}});
    // "raw" is there only in a --raw dump, so it is not required.
    character["properties"]["raw"] = rawCharacter;
    const Json readOnlyInteger = readOnly(Json{{"type", "integer"}, {"minimum", INT32_MIN}, {"maximum", INT32_MAX}});
    Json properties{{"format", readOnly(Json{{"const", kFormatTag}})},
                    {"version", readOnly(Json{{"const", kFormatVersion}})},
                    {"file", readOnly(Json{{"type", "string"}})},
                    {"size", count},
                    {"layoutSize", count},
                    {"sha256", readOnly(Json{{"type", "string"}, {"pattern", "^[0-9a-f]{64}$"}})},
                    {"money", integer()},
                    {"itemCount", readOnlyInteger},
                    {"characterCount", readOnlyInteger},
                    {"items", fixedArray(std::move(item), items)},
                    {"characters", fixedArray(std::move(character), characters)}};
    Json schema = object(std::move(properties));
    // Added after object() has made its list of required names, so a dump without "raw" still
    // fits, and one with it is not refused as an additional property.
    schema["properties"]["raw"] =
        readOnly(object(Json{{"lead", hex(kRawLeadSize)}, {"tail", hex(kRawTailSize)}, {"trailing", hex()}}));
    schema["properties"]["raw"]["properties"]["trailing"]["description"] =
        "레이아웃 뒤의 바이트, 길이는 아무래도 됩니다 / the bytes after the layout, of any length";
    schema["$schema"] = "https://json-schema.org/draft/2020-12/schema";
    schema["title"] = "karben_save dump";
    return schema;
}

JsonWriter::JsonWriter(std::ostream& out, bool compact) : m_out(out), m_compact(compact)
{
    // 64 KiB, the same size at which element() empties the buffer.
    m_buffer.reserve(1 << 16);
}

// After an explicit flush the buffer is empty and this writes no characters.
JsonWriter::~JsonWriter()
{
    flush();
}

// Hands the text to the stream but does not flush the stream itself.
void JsonWriter::flush()
{
    m_out.write(m_buffer.data(), static_cast<std::streamsize>(m_buffer.size()));
    m_buffer.clear();
}

// Two spaces for each open container. The end methods pop their container first, so a closing
// bracket stands two columns left of its members.
void JsonWriter::newLine()
{
    if (!m_compact) {
        m_buffer += '\n';
        m_buffer.append(2 * m_empty.size(), ' ');
    }
}

// Runs before each key and value to put what separates it from the one before. In a compact array
// of 1 and 2, the first call only clears the flag and the second writes the comma, giving "[1,2]".
void JsonWriter::element()
{
    // key() has already placed the comma and the line break for this member, so its value follows
    // directly.
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (m_empty.empty()) {
        return;
    }
    if (m_empty.back()) {
        m_empty.back() = false;
    } else {
        m_buffer += ',';
    }
    newLine();
    // Checked only between elements, so the buffer can grow past 64 KiB by the length of an
    // element, such as one long hex string.
    if (m_buffer.size() >= (1 << 16)) {
        flush();
    }
}

void JsonWriter::beginObject()
{
    // Has to come before the push, because the comma belongs to the container around this one.
    element();
    m_buffer += '{';
    m_empty.push_back(true);
}

// Needs an open container, as back() on an empty vector is undefined. One without members closes
// on the same line, as "{}".
void JsonWriter::endObject()
{
    const bool empty = m_empty.back();
    m_empty.pop_back();
    if (!empty) {
        newLine();
    }
    m_buffer += '}';
}

void JsonWriter::beginArray()
{
    element();
    m_buffer += '[';
    m_empty.push_back(true);
}

// The stack does not record whether an object or an array is open, so the caller has to pair begin
// and end calls correctly.
void JsonWriter::endArray()
{
    const bool empty = m_empty.back();
    m_empty.pop_back();
    if (!empty) {
        newLine();
    }
    m_buffer += ']';
}

// Must be followed by exactly one value, which uses up m_afterKey; a second would be written as an
// element without a key.
void JsonWriter::key(std::string_view name)
{
    element();
    // The dump's own names need no escapes.
    const bool plain =
        std::all_of(name.begin(), name.end(), [](char c) { return c >= 0x20 && c < 0x7f && c != '"' && c != '\\'; });
    // Bytes from 0x80 up fail the test whether char is signed or not: they are either negative or
    // above 0x7e.
    if (plain) {
        m_buffer += '"';
        m_buffer += name;
        m_buffer += '"';
    } else {
        m_buffer += QuotedJson(std::string(name));
    }
    m_buffer += m_compact ? ":" : ": ";
    m_afterKey = true;
}

void JsonWriter::integer(std::int64_t value)
{
    element();
    // The longest value, -9223372036854775808, takes 20 characters, so to_chars cannot run out of
    // room. It writes no terminator, hence the end pointer.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    m_buffer.append(digits, end);
}

// Inserted unchecked, so the caller has to pass complete JSON text.
void JsonWriter::rawString(std::string_view quoted)
{
    element();
    m_buffer += quoted;
}

// Containers are walked through the writer's own methods, so that nested lines are indented from
// the current depth; dump() would start again from zero.
void JsonWriter::value(const Json& value)
{
    if (value.is_object()) {
        beginObject();
        for (const auto& member : value.items()) {
            key(member.key());
            this->value(member.value());
        }
        endObject();
        return;
    }
    if (value.is_array()) {
        beginArray();
        for (const Json& element : value) {
            this->value(element);
        }
        endArray();
        return;
    }
    element();
    m_buffer += value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

} // namespace karben::cli
