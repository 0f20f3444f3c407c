// A dump edited by hand goes back: its editable members become edits, every
// other member must be as the file's own dump has it.

#include "cli/Commands.h"
#include "cli/Dump.h"
#include "cli/WriteEdits.h"

#include <regex>

namespace karben::cli {

namespace {

struct Walk {
    const SaveGame& game;
    std::vector<FieldEdit> edits;
    std::string refusedAt;
    std::string why;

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
        static const std::regex itemName("^/items/[0-9]+/name$");
        return pointer == "/file" || std::regex_match(pointer, itemName);
    }

    bool compare(const Json& edited, const Json& current, const std::string& pointer)
    {
        if (current.is_object()) {
            if (!edited.is_object()) {
                return refuse(pointer, "객체여야 합니다 / must be an object");
            }
            for (const auto& member : edited.items()) {
                if (!current.contains(member.key())) {
                    return refuse(pointer + "/" + member.key(), "알 수 없는 멤버입니다 / unknown member");
                }
            }
            for (const auto& member : current.items()) {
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
        if (EditableValue(game, pointer)) {
            const std::optional<std::int64_t> number = StrictInteger(edited);
            if (!number) {
                return refuse(pointer, "값이 JSON 정수가 아닙니다 / the value is not a JSON integer");
            }
            edits.push_back({pointer, *number});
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
    const JsonRead edited = ReadStrictJson(AbsolutePath(editedFile), editedFile);
    if (!edited.status) {
        return FailOne(editedFile, edited.status, arguments, io);
    }
    LoadedSave save;
    if (const Status loaded = LoadSave(*target, save); !loaded) {
        return FailOne(*target, loaded, arguments, io);
    }
    const bool raw = edited.value.is_object() && edited.value.contains("raw");
    const Json current = DumpSave(save, {raw, nullptr});
    if (!edited.value.is_object() || !edited.value.contains("sha256") || !edited.value["sha256"].is_string()) {
        return FailOne(*target,
                       Status::failure(*target + ": 저장하지 않았습니다 / nothing written: " + editedFile +
                                           " /sha256: dump가 아닙니다(sha256이 없습니다) / not a dump: no sha256",
                                       StatusKind::BadInput),
                       arguments, io);
    }
    if (edited.value["sha256"] != current["sha256"]) {
        return FailOne(*target,
                       Status::failure(*target + " /sha256: " + editedFile +
                                           "을(를) 만든 뒤에 파일이 바뀌었습니다. 쓰지 않았습니다 / the file changed "
                                           "since the dump was made; nothing written",
                                       StatusKind::ChangedOnDisk),
                       arguments, io);
    }
    Walk walk{save.game, {}, {}, {}};
    if (!walk.compare(edited.value, current, "")) {
        return FailOne(*target,
                       Status::failure(*target + ": 저장하지 않았습니다 / nothing written: " + editedFile + " " +
                                           walk.refusedAt + ": " + walk.why,
                                       StatusKind::BadInput),
                       arguments, io);
    }
    SaveGame model;
    FileResult checked = CheckEdits(save, walk.edits, model);
    const WriteMode mode = arguments.has("--in-place") ? WriteMode::InPlace : WriteMode::DryRun;
    Report report;
    report.add(WriteEdited(save, model, std::move(checked), mode, io));
    return Finish(report, arguments, io);
}

} // namespace karben::cli
