#pragma once

// The save as JSON, and the JSON Schema of that dump. The dump is written
// straight from the model, and a value in it is found from the model, so
// that no command holds a whole document.

#include "catalogue/ItemCatalogue.h"
#include "cli/LoadedSave.h"
#include "cli/StrictJson.h"

#include <ostream>
#include <span>
#include <string>
#include <vector>

namespace karben::cli {

inline constexpr char kFormatTag[] = "karben-save";
inline constexpr int kFormatVersion = 1;

struct DumpOptions {
    bool raw = false;                         // the uninterpreted bytes as hex too
    const ItemCatalogue* catalogue = nullptr; // item names; null without a table
};

// The dump of `save` with the values of `game`: the model as read, or a copy
// with edits made (which a patch's test then sees).
struct DumpSource {
    const LoadedSave& save;
    const SaveGame& game;
    DumpOptions options;
};

// The whole dump as one document (for small saves and tests).
[[nodiscard]] Json DumpSave(const LoadedSave& save, const DumpOptions& options);
// Without `items`, its "items" is an empty array.
[[nodiscard]] Json DumpSave(const DumpSource& source, bool items = true);

// The same text as DumpSave(...) printed with an indent of 2 (or none when
// `compact`), written as it is made.
void WriteDump(std::ostream& out, const DumpSource& source, bool compact);

// The member of the dump that the pointer's tokens name; nothing when they
// name none.
[[nodiscard]] std::optional<Json> DumpValueAt(const DumpSource& source, const std::vector<std::string>& tokens);

// With a save, its arrays have the lengths of its lists.
[[nodiscard]] Json DumpSchema(const LoadedSave* save);

[[nodiscard]] std::string HexText(std::span<const std::uint8_t> bytes);

// Writes JSON text as nlohmann's dump does (indent 2, or compact), a value
// at a time, through a buffer.
class JsonWriter {
public:
    JsonWriter(std::ostream& out, bool compact);
    ~JsonWriter();
    JsonWriter(const JsonWriter&) = delete;
    JsonWriter& operator=(const JsonWriter&) = delete;

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    void key(std::string_view name);
    void integer(std::int64_t value);
    // Any value, scalars and containers alike.
    void value(const Json& value);
    // A string already written as JSON, with its quotes.
    void rawString(std::string_view quoted);
    void flush();

private:
    void element();
    void newLine();

    std::ostream& m_out;
    bool m_compact;
    std::string m_buffer;
    std::vector<bool> m_empty; // of each open container
    bool m_afterKey = false;
};

// A text as a JSON string; bytes that are not UTF-8 become U+FFFD.
[[nodiscard]] std::string QuotedJson(const std::string& text);

} // namespace karben::cli
