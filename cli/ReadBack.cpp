/*
 * Looks up changed fields of a save in its file by byte offset. Each change's pointer is turned
 * into an offset, the offsets are sorted, and one forward pass over the file in chunks of at most
 * 1 MiB assembles the four-byte values. Sorting loses the order of the changes, so each offset
 * carries the index of its change, and the value goes back to that slot. A slot stays empty when
 * its pointer has no offset or the file ends before the field does.
 */
#include "cli/ReadBack.h"

#include "cli/JsonPointer.h"
#include "fileio/FileRead.h"
#include "savedata/FieldOffsets.h"

#include <algorithm>
#include <array>

namespace karben::cli {

namespace {

struct Field {
    std::uint64_t offset = 0;
    std::size_t change = 0; // its place in the list of changes
};

// Where a changed field's bytes are; the pointers of changes name only
// editable fields, in range.
std::optional<std::uint64_t> offsetOf(const SaveGame& layout, std::string_view pointer)
{
    // "/items/5/amount" gives three tokens and leads to ItemFieldOffset(5, true);
    // "/characters/2/values/7" gives four, and is the one form whose offset needs the layout.
    const std::vector<std::string> tokens = ReadPointer(pointer).tokens;
    if (tokens.size() == 1 && tokens[0] == "money") {
        return MoneyOffset();
    }
    const std::optional<std::size_t> index = tokens.size() >= 3 ? ArrayIndex(tokens[1]) : std::nullopt;
    if (!index) {
        return std::nullopt;
    }
    if (tokens.size() == 3 && tokens[0] == "items" && (tokens[2] == "id" || tokens[2] == "amount")) {
        return ItemFieldOffset(*index, tokens[2] == "amount");
    }
    const std::optional<std::size_t> value = tokens.size() == 4 ? ArrayIndex(tokens[3]) : std::nullopt;
    if (value && tokens[0] == "characters" && tokens[2] == "values") {
        return CharacterValueOffset(layout, *index, *value);
    }
    return std::nullopt;
}

std::int32_t littleEndian(const std::array<std::uint8_t, 4>& bytes)
{
    // The bytes 10 27 00 00 give 0x2710, which is 10000; widening to unsigned first keeps the
    // shift by 24 out of the sign bit.
    const std::uint32_t value =
        bytes[0] | (std::uint32_t{bytes[1]} << 8) | (std::uint32_t{bytes[2]} << 16) | (std::uint32_t{bytes[3]} << 24);
    return static_cast<std::int32_t>(value);
}

} // namespace

Status ReadBackValues(const std::string& file, const SaveGame& layout, const std::deque<Change>& changes,
                      std::vector<std::optional<std::int32_t>>& values)
{
    values.assign(changes.size(), std::nullopt);
    std::vector<Field> fields;
    for (std::size_t k = 0; k < changes.size(); ++k) {
        if (const std::optional<std::uint64_t> offset = offsetOf(layout, changes[k].pointer)) {
            fields.push_back({*offset, k});
        }
    }
    std::sort(fields.begin(), fields.end(), [](const Field& a, const Field& b) { return a.offset < b.offset; });
    Status status;
    FileReader reader = FileReader::open(file, status);
    if (!status) {
        return status;
    }
    // With no fields, only the open is tested.
    const std::uint64_t end = fields.empty() ? 0 : fields.back().offset + 4;
    std::vector<std::uint8_t> chunk(static_cast<std::size_t>(std::min<std::uint64_t>(end, 1 << 20)));
    std::array<std::uint8_t, 4> bytes{};
    std::size_t next = 0;
    for (std::uint64_t at = 0; at < end;) {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), end - at));
        std::size_t got = 0;
        if (status = reader.read(std::span(chunk).first(want), got); !status) {
            return status;
        }
        const std::uint64_t upTo = at + got;
        // A field may begin in one chunk and end in the next.
        while (next < fields.size() && fields[next].offset < upTo) {
            const std::uint64_t offset = fields[next].offset;
            for (std::uint64_t b = std::max(offset, at); b < std::min(offset + 4, upTo); ++b) {
                bytes[b - offset] = chunk[b - at];
            }
            // Full chunks meet at 1048576: a field at 1048574 gets its bytes 0 and 1 here, stays
            // the next one, and gets bytes 2 and 3 from the following chunk.
            if (offset + 4 > upTo) {
                break;
            }
            values[fields[next].change] = littleEndian(bytes);
            ++next;
        }
        if (got < want) {
            break; // shorter than the layout: the fields after its end are not there
        }
        at = upTo;
    }
    return Status::success();
}

} // namespace karben::cli
