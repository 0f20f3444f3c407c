/*
 * Turns a JSON Pointer and a new number into a write to one 32-bit value inside a loaded save, or
 * into a refusal with a bilingual message. resolve() finds the value's address and check() applies
 * the range rules. The two apply functions store only what check() let through. The addresses
 * point straight into the model, so its item and character lists must not grow, shrink or move
 * between check and store. The pointer makers at the end spell the same paths that resolve()
 * accepts.
 */
#include "savedata/SaveEdit.h"

#include "catalogue/ItemCatalogue.h"
#include "textconv/KoreanParticle.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <utility>
#include <variant>

namespace karben {

namespace {

// check() singles out ItemId for its narrower range; the other three kinds take whatever fits 32
// bits.
enum class Field { Money, ItemId, ItemAmount, CharacterValue };

// `slot` points into the SaveGame that was resolved, which keeps ownership.
struct Target {
    Field field = Field::Money;
    std::int32_t* slot = nullptr;
};

// Either `target` is set and `refusal` is None, or `target` is empty and `refusal` says why.
struct Resolved {
    std::optional<Target> target;
    EditRefusal refusal = EditRefusal::None;
    std::string detail; // for an index out of range: how many there are
};

// The segments of a pointer ("/items/3/id" gives "items", "3", "id"), up to
// one more than any field has; kept in place, since a patch or an edited
// dump resolves a million of them.
struct Segments {
    // The longest field has four segments. The fifth makes "/characters/0/values/1/x" count as
    // five and match nothing; text after that is dropped, since the count already rules it out.
    static constexpr std::size_t kMost = 5;
    std::array<std::string_view, kMost> parts;
    std::size_t count = 0;

    [[nodiscard]] std::size_t size() const { return count; }
    [[nodiscard]] std::string_view operator[](std::size_t i) const { return parts[i]; }
};

// The parts are views into `pointer`, so its text must outlive them. A trailing slash adds an
// empty part: "/money/" gives "money" and "", two parts, and so is not the money field.
Segments segments(std::string_view pointer)
{
    Segments found;
    while (!pointer.empty() && pointer.front() == '/' && found.count < Segments::kMost) {
        pointer.remove_prefix(1);
        const std::size_t end = pointer.find('/');
        found.parts[found.count++] = pointer.substr(0, end);
        pointer.remove_prefix(end == std::string_view::npos ? pointer.size() : end);
    }
    return found;
}

// An array index as JSON Pointer spells it: "0", or digits without a
// leading zero. Larger than any list can be is still an index, out of range.
std::optional<std::size_t> index(std::string_view text)
{
    // One spelling for each row: "0" passes, "03" and "" do not.
    if (text.empty() || text.size() > 12 || (text.size() > 1 && text.front() == '0')) {
        return std::nullopt;
    }
    std::size_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        // "42" goes 0, then 4, then 4 * 10 + 2 = 42.
        value = value * 10 + static_cast<std::size_t>(c - '0');
    }
    return value;
}

Resolved found(Field field, std::int32_t* slot)
{
    return {Target{field, slot}, EditRefusal::None, {}};
}

Resolved unknown()
{
    return {std::nullopt, EditRefusal::UnknownPointer, {}};
}

Resolved outOfRange(std::size_t count, const char* what)
{
    return {std::nullopt, EditRefusal::IndexOutOfRange, std::to_string(count) + what};
}

// The number of segments is tested before their names, so a path that is too short or too long
// falls through to unknown(). A malformed index is an unknown pointer; a well-formed one past the
// end is out of range and reports how many there are.
Resolved resolve(SaveGame& game, std::string_view pointer)
{
    if (pointer.empty() || pointer.front() != '/') {
        return unknown();
    }
    const Segments parts = segments(pointer);
    if (parts.size() == 1 && parts[0] == "money") {
        return found(Field::Money, &game.Header.Money);
    }
    if (parts.size() == 3 && parts[0] == "items" && (parts[2] == "id" || parts[2] == "amount")) {
        const std::optional<std::size_t> row = index(parts[1]);
        if (!row) {
            return unknown();
        }
        if (*row >= game.Items.size()) {
            return outOfRange(game.Items.size(), " items");
        }
        ItemEntry& entry = game.Items[*row];
        return parts[2] == "id" ? found(Field::ItemId, &entry.ItemId) : found(Field::ItemAmount, &entry.Amount);
    }
    if (parts.size() == 4 && parts[0] == "characters" && parts[2] == "values") {
        const std::optional<std::size_t> character = index(parts[1]);
        const std::optional<std::size_t> value = index(parts[3]);
        if (!character || !value) {
            return unknown();
        }
        // Checked before the value index, so when both are too large the character is the one
        // reported.
        if (*character >= game.Characters.size()) {
            return outOfRange(game.Characters.size(), " characters");
        }
        // The limit is the editable count, not the length of the array: value 10 exists in the
        // model but is refused here.
        if (*value >= kEditableValueCount) {
            return outOfRange(kEditableValueCount, " values");
        }
        return found(Field::CharacterValue, &game.Characters[*character].Stats.Values[*value]);
    }
    return unknown();
}

std::string refusalText(EditRefusal refusal, const FieldEdit& edit, const std::string& detail)
{
    const std::string& p = edit.pointer;
    const std::string value = std::to_string(edit.value);
    switch (refusal) {
    case EditRefusal::UnknownPointer:
        return p + ": 바꿀 수 있는 값이 아닙니다 / not an editable field";
    case EditRefusal::IndexOutOfRange:
        return p + ": 번호가 범위 밖입니다(" + detail + ") / index out of range (" + detail + ")";
    // The Korean topic particle changes with the sound the word before it ends in, so it is chosen
    // for each number and not written into the text.
    case EditRefusal::OutOfRange:
        return p + ": " + WithParticle(value, Particle::TopicEunNeun) +
            " -2147483648부터 2147483647까지의 정수가 아닙니다 / " + value +
            " does not fit a 32-bit integer (-2147483648 to 2147483647)";
    case EditRefusal::ItemIdOutOfRange: {
        const std::string highest = std::to_string(kHighestItemId);
        return p + ": 아이템 번호 " + WithParticle(value, Particle::TopicEunNeun) + " 0부터 " + highest +
            "까지여야 합니다 / item id " + value + " is not from 0 to " + highest;
    }
    case EditRefusal::None:
        break;
    }
    return p;
}

EditResult refused(EditRefusal refusal, const FieldEdit& edit, const std::string& detail = {})
{
    EditResult result;
    result.status.ok = false;
    result.status.kind = StatusKind::BadInput;
    result.status.message = "저장하지 않았습니다 / nothing written: " + refusalText(refusal, edit, detail);
    result.pointer = edit.pointer;
    result.refusal = refusal;
    return result;
}

// Where one edit goes, or why it is refused.
std::variant<std::int32_t*, EditResult> check(SaveGame& game, std::string_view pointer, std::int64_t value,
                                              const SaveGame* asRead)
{
    // The pointer's text is copied only here, on refusal; an accepted edit makes no copy of it.
    const auto refuse = [&](EditRefusal refusal, const std::string& detail = {}) {
        return refused(refusal, FieldEdit{std::string(pointer), value}, detail);
    };
    const Resolved resolved = resolve(game, pointer);
    if (!resolved.target) {
        return refuse(resolved.refusal, resolved.detail);
    }
    // Must come before the callers' casts to 32 bits, which would otherwise store a different
    // number: 2147483648 would become -2147483648.
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max()) {
        return refuse(EditRefusal::OutOfRange);
    }
    const Target& target = *resolved.target;
    // Checked against the file's id, so an id kept as read stays allowed.
    const std::int32_t fileId = asRead != nullptr && target.field == Field::ItemId
        ? EditableValue(*asRead, pointer).value_or(*target.slot)
        : *target.slot;
    // With 200 in the file, an edit to 200 passes, 5 passes and 201 is refused. If an earlier edit
    // already made it 5, going back to 200 passes only when `asRead` still shows the 200.
    if (target.field == Field::ItemId && value != fileId && (value < 0 || value > kHighestItemId)) {
        return refuse(EditRefusal::ItemIdOutOfRange);
    }
    return target.slot;
}

} // namespace

EditResult ApplyFieldEdit(SaveGame& game, std::string_view pointer, std::int64_t value, const SaveGame* asRead)
{
    auto checked = check(game, pointer, value, asRead);
    if (auto* refusal = std::get_if<EditResult>(&checked)) {
        return std::move(*refusal);
    }
    *std::get<std::int32_t*>(checked) = static_cast<std::int32_t>(value);
    return {};
}

// Two passes: the first checks and collects addresses with values, the second stores them. An
// early return in the first pass therefore leaves `game` untouched, and each check sees the values
// from before the batch.
EditResult ApplyFieldEdits(SaveGame& game, std::span<const FieldEdit> edits, const SaveGame* asRead)
{
    std::vector<std::pair<std::int32_t*, std::int32_t>> changes;
    changes.reserve(edits.size());
    for (const FieldEdit& edit : edits) {
        auto checked = check(game, edit.pointer, edit.value, asRead);
        if (auto* refusal = std::get_if<EditResult>(&checked)) {
            return std::move(*refusal);
        }
        changes.emplace_back(std::get<std::int32_t*>(checked), static_cast<std::int32_t>(edit.value));
    }
    // Stored in the order given, so of two edits to one field the later wins.
    for (const auto& [slot, value] : changes) {
        *slot = value;
    }
    return {};
}

// One for money, two for each item and ten for each character: 3 items and 2 characters give 1 + 6
// + 20 = 27.
std::vector<std::string> EditablePointers(const SaveGame& game)
{
    std::vector<std::string> pointers{MoneyPointer()};
    for (std::size_t row = 0; row < game.Items.size(); ++row) {
        pointers.push_back(ItemIdPointer(row));
        pointers.push_back(ItemAmountPointer(row));
    }
    for (std::size_t character = 0; character < game.Characters.size(); ++character) {
        for (std::size_t value = 0; value < kEditableValueCount; ++value) {
            pointers.push_back(CharacterValuePointer(character, value));
        }
    }
    return pointers;
}

std::optional<std::int32_t> EditableValue(const SaveGame& game, std::string_view pointer)
{
    // resolve() hands out slots to change; nothing is changed through it here.
    const Resolved resolved = resolve(const_cast<SaveGame&>(game), pointer);
    // An index past the end gives nothing too, just as an unknown path does.
    if (!resolved.target) {
        return std::nullopt;
    }
    return *resolved.target->slot;
}

std::string MoneyPointer()
{
    return "/money";
}

// The returned view lies in `out` and holds only until `out` is reused or gone. Row 12 with
// `amount` gives "/items/12/amount", 7 + 2 + 7 = 16 characters.
std::string_view ItemPointerInto(std::array<char, kItemPointerRoom>& out, std::size_t row, bool amount)
{
    constexpr std::string_view kItems = "/items/";
    const std::string_view field = amount ? "/amount" : "/id";
    // Room for the longest field after the number, whatever the number.
    char* const last = out.data() + out.size() - std::string_view("/amount").size();
    char* end = std::copy(kItems.begin(), kItems.end(), out.data());
    // The result's error code is not looked at because the number cannot run out of room: 40 - 7 -
    // 7 leaves 26 characters, and a 64-bit row needs at most 20.
    end = std::to_chars(end, last, row).ptr;
    end = std::copy(field.begin(), field.end(), end);
    return {out.data(), static_cast<std::size_t>(end - out.data())};
}

std::string ItemIdPointer(std::size_t row)
{
    std::array<char, kItemPointerRoom> out{};
    // Copied into a string because the view would point into the local array.
    return std::string(ItemPointerInto(out, row, false));
}

std::string ItemAmountPointer(std::size_t row)
{
    std::array<char, kItemPointerRoom> out{};
    return std::string(ItemPointerInto(out, row, true));
}

std::string CharacterValuePointer(std::size_t character, std::size_t value)
{
    return "/characters/" + std::to_string(character) + "/values/" + std::to_string(value);
}

} // namespace karben
