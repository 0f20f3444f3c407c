// A dump edited by hand goes back: its editable members become edits, every
// other member must be as the file's own dump has it.

#include "cli/Commands.h"
#include "cli/Dump.h"
#include "cli/WriteEdits.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <string_view>
#include <type_traits>

namespace karben::cli {

namespace {

// One comparison of an edited dump with the save it came from. `game` is the save as loaded and is
// only read; changes go to `edits`, or for items straight into `model` when that is set. An empty
// `refusedAt` means nothing has been refused yet, and callers test it for that.
struct Walk {
    const SaveGame& game;
    std::vector<FieldEdit> edits;
    std::string refusedAt;
    std::string why;

    SaveGame* model = nullptr;                            // items' changes go straight here
    std::optional<EditResult> itemRefusal = std::nullopt; // the first of them refused

    // Returns false so that a caller can record the refusal and stop in one return statement. The
    // root's empty pointer becomes "/", which also keeps `refusedAt` non-empty after every
    // refusal. A second call would overwrite the first, so the walk has to end at the first false.
    bool refuse(const std::string& pointer, const std::string& text)
    {
        refusedAt = pointer.empty() ? "/" : pointer;
        why = text;
        return false;
    }

    // Members that are not the save's own: the name given on the command
    // line, and item names, which come from whichever table the dump used.
    static bool informational(const std::string& pointer)
    {
        constexpr std::string_view kItems = "/items/";
        constexpr std::string_view kName = "/name";
        if (pointer == "/file") {
            return true;
        }
        // The size test rejects "/items/name", where the two patterns share a slash and the
        // subtraction below would wrap, and "/items//name", whose empty row would pass all_of. For
        // "/items/12/name" the row is "12".
        if (!pointer.starts_with(kItems) || !pointer.ends_with(kName) ||
            pointer.size() <= kItems.size() + kName.size()) {
            return false;
        }
        const std::string_view row =
            std::string_view(pointer).substr(kItems.size(), pointer.size() - kItems.size() - kName.size());
        return std::all_of(row.begin(), row.end(), [](char c) { return c >= '0' && c <= '9'; });
    }

    // Walks both trees together, led by the shape of `current`, and stops at the first difference
    // that is not allowed. A leaf is tried as editable first, then as informational, and whatever
    // remains is read-only.
    bool compare(const Json& edited, const Json& current, const std::string& pointer)
    {
        if (current.is_object()) {
            if (!edited.is_object()) {
                return refuse(pointer, "객체여야 합니다 / must be an object");
            }
            // Unknown members are looked for first, since the loop below goes by the keys of
            // `current` and would pass over them.
            for (const auto& member : edited.items()) {
                if (!current.contains(member.key())) {
                    return refuse(pointer + "/" + member.key(), "알 수 없는 멤버입니다 / unknown member");
                }
            }
            for (const auto& member : current.items()) {
                // This must come before the lookup below: operator[] on a const object needs the
                // key to exist.
                if (!edited.contains(member.key())) {
                    return refuse(pointer + "/" + member.key(), "멤버가 없습니다 / member missing");
                }
                if (!compare(edited[member.key()], member.value(), pointer + "/" + member.key())) {
                    return false;
                }
            }
            return true;
        }
        if (current.is_array()) {
            // Equal lengths are what let the loop below pair elements by index without running
            // past either array.
            if (!edited.is_array() || edited.size() != current.size()) {
                return refuse(pointer, "배열의 길이는 바꿀 수 없습니다 / the length of an array cannot change");
            }
            for (std::size_t i = 0; i < current.size(); ++i) {
                if (!compare(edited[i], current[i], pointer + "/" + std::to_string(i))) {
                    return false;
                }
            }
            return true;
        }
        // `value` is what the save holds at this pointer, or nothing where the pointer cannot be
        // edited. The comparison below is made in 64 bits, so 4294967297 against a held 1 counts
        // as a change and is not cut down to 1; whether the new value is acceptable is left to the
        // step that applies the edits.
        if (const std::optional<std::int32_t> value = EditableValue(game, pointer)) {
            const std::optional<std::int64_t> number = StrictInteger(edited);
            if (!number) {
                return refuse(pointer, "값이 JSON 정수가 아닙니다 / the value is not a JSON integer");
            }
            // A value as read is always allowed: only changes are edits.
            if (*number != *value) {
                edits.push_back({pointer, *number});
            }
            return true;
        }
        if (informational(pointer)) {
            if (!edited.is_string() && !edited.is_null()) {
                return refuse(pointer, "문자열이어야 합니다 / must be a string");
            }
            return true;
        }
        if (edited != current) {
            return refuse(pointer, "읽기 전용 값이 바뀌었습니다 / a read-only member changed");
        }
        return true;
    }

    // An item's change, made at once in `model` (every field is one of its
    // own, and only the first refusal counts), its pointer on the stack.
    void editItem(std::size_t row, std::string_view member, std::int64_t value)
    {
        if (model == nullptr) {
            edits.push_back({"/items/" + std::to_string(row) + "/" + std::string(member), value});
            return;
        }
        // After the first refusal the model is left as it is, because the whole run will be
        // reported as failed.
        if (itemRefusal) {
            return;
        }
        // Room for the longest pointer: "/items/" takes 7 characters, a 64-bit row at most 20, the
        // slash 1 and "amount" 6, which makes 34 of 48. The text has no terminator of its own, so
        // its length is taken from `at`.
        std::array<char, 48> text{};
        constexpr std::string_view kItems = "/items/";
        char* at = std::copy(kItems.begin(), kItems.end(), text.data());
        at = std::to_chars(at, text.data() + 32, row).ptr;
        *at++ = '/';
        at = std::copy(member.begin(), member.end(), at);
        EditResult applied =
            ApplyFieldEdit(*model, std::string_view(text.data(), static_cast<std::size_t>(at - text.data())), value);
        if (!applied.status) {
            itemRefusal = std::move(applied);
        }
    }

    // compare() of an item against its plain dump, {"id", "amount", "name"},
    // without building that dump: a million of them are read.
    bool compareItem(const Json& edited, std::size_t row)
    {
        // get_ref throws on a value that is not an object, so this test has to come first. The
        // cast below stays a reference, so no member is copied.
        if (!edited.is_object()) {
            return refuse("/items/" + std::to_string(row), "객체여야 합니다 / must be an object");
        }
        return compareItemMembers(
            static_cast<const Json::object_t::Container&>(edited.get_ref<const Json::object_t&>()), row);
    }

    // Two overloads let compareItemMembers be written once for both forms of a value.
    static bool stringOrNull(const Json& value) { return value.is_string() || value.is_null(); }
    static bool stringOrNull(const FlatValue& value)
    {
        return value.type == Json::value_t::string || value.type == Json::value_t::null;
    }

    // The members of an edited item, as a document holds them or flat.
    template <class Members>
    bool compareItemMembers(const Members& members, std::size_t row)
    {
        static constexpr std::array<std::string_view, 3> kMembers = {"id", "amount", "name"};
        // Made only for a refusal: a million items are compared.
        const auto pointer = [row] { return "/items/" + std::to_string(row); };
        using Value = std::remove_cv_t<std::remove_reference_t<decltype(members.begin()->second)>>;
        // One slot per name in kMembers, pointing into `members`, so the keys may come in any
        // order. A slot still null after the loop is a missing member; a key given twice leaves
        // its later value here.
        std::array<const Value*, kMembers.size()> found{};
        for (const auto& [key, value] : members) {
            const auto known = std::find(kMembers.begin(), kMembers.end(), key);
            if (known == kMembers.end()) {
                return refuse(pointer() + "/" + key, "알 수 없는 멤버입니다 / unknown member");
            }
            found[static_cast<std::size_t>(known - kMembers.begin())] = &value;
        }
        // No bounds check here: callers must pass a row below the save's item count. The
        // comparison is with the item as loaded, not with `model`, which may already hold changes.
        const ItemEntry& item = game.Items[row];
        for (std::size_t i = 0; i < kMembers.size(); ++i) {
            const auto member = [&] { return pointer() + "/" + std::string(kMembers[i]); };
            if (found[i] == nullptr) {
                return refuse(member(), "멤버가 없습니다 / member missing");
            }
            if (kMembers[i] == "name") {
                if (!stringOrNull(*found[i])) {
                    return refuse(member(), "문자열이어야 합니다 / must be a string");
                }
                continue;
            }
            const std::optional<std::int64_t> number = StrictInteger(*found[i]);
            if (!number) {
                return refuse(member(), "값이 JSON 정수가 아닙니다 / the value is not a JSON integer");
            }
            // Index 0 is "id" and 1 is "amount"; "name" has already been skipped. An amount of 5
            // edited to 7 calls editItem(row, "amount", 7), while one left at 5 does nothing. A
            // changed id may already be in the model when the amount is refused, which does no
            // harm because RunApply then returns before using the model.
            if (*number != (i == 0 ? item.ItemId : item.Amount)) {
                editItem(row, kMembers[i], *number);
            }
        }
        return true;
    }
};

} // namespace

int RunApply(const Arguments& arguments, Io io)
{
    if (const std::string wrong = CheckArguments(arguments, {"--to", "--dry-run", "--in-place"}, 1, 1);
        !wrong.empty()) {
        return UsageError(io, wrong);
    }
    if (const std::string wrong = CheckOneMode(arguments, {"--dry-run", "--in-place"}); !wrong.empty()) {
        return UsageError(io, wrong);
    }
    const std::optional<std::string> target = arguments.value("--to");
    if (!target) {
        return UsageError(io, "apply: --to SAVE가 없습니다 / --to SAVE is missing");
    }
    const std::string& editedFile = arguments.operands[0];
    if (*target == kStandardStream) {
        return UsageError(io,
                          "apply: --to에는 파일을 주세요(표준 입력은 고친 dump에만) / --to takes a file; \"-\" "
                          "is for the edited dump");
    }
    // The save has to be loaded before the dump is read, since the callbacks below compare each
    // item with it as it arrives.
    LoadedSave save;
    if (const Status loaded = LoadSave(*target, save); !loaded) {
        return FailOne(*target, loaded, arguments, io);
    }
    // The items, by far the most of a dump, are compared as they are read;
    // the rest is held and compared after.
    SaveGame model = save.game;
    // `items` reads the original and writes to the copy. The callbacks hold both by reference.
    Walk items{save.game, {}, {}, {}, &model};
    std::size_t itemCount = 0;
    const StreamedArray streamed{"items",
                                 [&](std::size_t i, Json&& item) {
                                     // Counted before the tests, so rows after a refusal or past
                                     // the save's end still count. With 3 items in the save and 5
                                     // in the dump, rows 3 and 4 are only counted, and the total
                                     // of 5 is refused further down.
                                     ++itemCount;
                                     if (!items.refusedAt.empty() || i >= save.game.Items.size()) {
                                         return;
                                     }
                                     (void)items.compareItem(item, i);
                                 },
                                 [&] {
                                     // Undoes everything the item callbacks change, the model's
                                     // edits included, so that items can be counted and compared
                                     // from row 0 again.
                                     itemCount = 0;
                                     items.edits.clear();
                                     items.refusedAt.clear();
                                     items.why.clear();
                                     items.itemRefusal.reset();
                                     model = save.game;
                                 },
                                 [&](std::size_t i, std::span<FlatMember> item) {
                                     // The same count and the same limits as for an item that
                                     // arrives as a document.
                                     ++itemCount;
                                     if (items.refusedAt.empty() && i < save.game.Items.size()) {
                                         (void)items.compareItemMembers(item, i);
                                     }
                                 }};
    const JsonRead edited = ReadJsonOperand(editedFile, io.in, &streamed);
    if (!edited.status) {
        return FailOne(editedFile, edited.status, arguments, io);
    }
    // The current dump is made with "raw" exactly when the edited one has it; otherwise compare()
    // would report that member as unknown or missing.
    const bool raw = edited.value.is_object() && edited.value.contains("raw");
    const Json current = DumpSave({save, save.game, {raw, nullptr}}, false);
    if (!edited.value.is_object() || !edited.value.contains("sha256") || !edited.value["sha256"].is_string()) {
        return FailOne(*target,
                       Status::failure(*target + ": 저장하지 않았습니다 / nothing written: " + editedFile +
                                           " /sha256: dump가 아닙니다(sha256이 없습니다) / not a dump: no sha256",
                                       StatusKind::BadInput),
                       arguments, io);
    }
    // Checked before any refusal is reported, those already recorded for items included: against a
    // changed file, differences would be blamed on the user's editing.
    if (edited.value["sha256"] != current["sha256"]) {
        return FailOne(*target,
                       Status::failure(*target + " /sha256: " + editedFile +
                                           "을(를) 만든 뒤에 파일이 바뀌었습니다. 쓰지 않았습니다 / the file changed "
                                           "since the dump was made; nothing written",
                                       StatusKind::ChangedOnDisk),
                       arguments, io);
    }
    const auto refused = [&](const Walk& walk) {
        return FailOne(*target,
                       Status::failure(*target + ": 저장하지 않았습니다 / nothing written: " + editedFile + " " +
                                           walk.refusedAt + ": " + walk.why,
                                       StatusKind::BadInput),
                       arguments, io);
    };
    // No model is given here, so these changes collect in `walk.edits` and are applied together
    // below.
    Walk walk{save.game, {}, {}, {}};
    if (!walk.compare(edited.value, current, "")) {
        return refused(walk);
    }
    if (!items.refusedAt.empty()) {
        return refused(items);
    }
    // Tested after the items' own refusals, so a bad row is reported in preference to a wrong
    // length.
    if (itemCount != save.game.Items.size()) {
        (void)items.refuse("/items", "배열의 길이는 바꿀 수 없습니다 / the length of an array cannot change");
        return refused(items);
    }
    FileResult checked;
    // The head's refusal before the items', as they come in the dump.
    EditResult applied = ApplyFieldEdits(model, walk.edits);
    // `model` already holds the item changes, and the call above adds the head's to them. An
    // item's refusal takes over only when the head's edits were accepted.
    if (applied.status && items.itemRefusal) {
        applied = std::move(*items.itemRefusal);
    }
    // A refused edit does not return early: it travels in `checked` through WriteEdited and the
    // report like any other result.
    if (!applied.status) {
        checked = Failed(*target, Status::failure(*target + ": " + applied.status.message, StatusKind::BadInput));
    } else {
        checked = ChangesOf(save, model);
    }
    // Without --in-place the run is a dry run, whether or not --dry-run was given.
    const WriteMode mode = arguments.has("--in-place") ? WriteMode::InPlace : WriteMode::DryRun;
    Report report;
    report.add(WriteEdited(save, model, std::move(checked), mode, io));
    return Finish(report, arguments, io);
}

} // namespace karben::cli
