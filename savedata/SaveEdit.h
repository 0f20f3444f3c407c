#pragma once

// The rules of an edit: which fields of a save can change and to what. The
// window and the command line both hand their edits to this one step.

#include "fileio/Status.h"
#include "savedata/SaveGame.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace karben {

// Values 0 to 9 of a character can change; 10 to 12 are carried as read.
inline constexpr std::size_t kEditableValueCount = 10;

// One field and its new value. The field is a JSON Pointer into the dump of
// the save: "/money", "/items/I/id", "/items/I/amount" or
// "/characters/C/values/V" with V from 0 to 9.
struct FieldEdit {
    std::string pointer;
    std::int64_t value = 0;
};

enum class EditRefusal {
    None,
    UnknownPointer,  // names no editable field
    IndexOutOfRange, // an item, character or value the save does not have
    OutOfRange,      // does not fit a 32-bit signed integer
    ItemIdOutOfRange // a changed item id outside 0 to 135
};

struct EditResult {
    Status status;
    std::string pointer; // the refused field
    EditRefusal refusal = EditRefusal::None;
};

// Every edit is checked before any is made: either all of them change
// `game`, or none does and the result (kind BadInput) names the first refused
// field and why, in Korean and English. An item id may keep a value outside
// 0 to 135 that the file already holds; only a changed id must be in range.
// `asRead`, when given, is the save as read, for edits made one after
// another on a copy: an id is then checked against the file's id.
[[nodiscard]] EditResult ApplyFieldEdits(SaveGame& game, std::span<const FieldEdit> edits,
                                         const SaveGame* asRead = nullptr);

// One edit by the same rules, the field named without a copy of its pointer:
// a patch makes a million of them one after another.
[[nodiscard]] EditResult ApplyFieldEdit(SaveGame& game, std::string_view pointer, std::int64_t value,
                                        const SaveGame* asRead = nullptr);

// The editable fields of `game`, in the order of the file.
[[nodiscard]] std::vector<std::string> EditablePointers(const SaveGame& game);

// The value of an editable field; nothing when `pointer` names none.
[[nodiscard]] std::optional<std::int32_t> EditableValue(const SaveGame& game, std::string_view pointer);

[[nodiscard]] std::string MoneyPointer();
[[nodiscard]] std::string ItemIdPointer(std::size_t row);
[[nodiscard]] std::string ItemAmountPointer(std::size_t row);
// The same two texts written into `out`, for a caller that makes a million
// of them without allocating; the text written.
inline constexpr std::size_t kItemPointerRoom = 40;
[[nodiscard]] std::string_view ItemPointerInto(std::array<char, kItemPointerRoom>& out, std::size_t row, bool amount);
[[nodiscard]] std::string CharacterValuePointer(std::size_t character, std::size_t value);

} // namespace karben
