// RFC 6902 JSON Patch limited to test and replace: the others would add or
// remove entries, and the shape of a save never changes. The operations
// apply in order to the dump a patch sees (the plain one, or with --raw the
// raw one), and each test compares with the document as patched so far.

#include "cli/Commands.h"
#include "cli/Dump.h"
#include "cli/JsonPointer.h"
#include "cli/SaveFolder.h"
#include "cli/WriteEdits.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string_view>
#include <type_traits>

namespace karben::cli {

namespace {

// A test's tokens and value, or the value of a replace that is no JSON integer.
struct OperationValue {
    std::vector<std::string> tokens;
    Json value;
};

// 32 bytes: a patch may hold millions.
struct Operation {
    const char* pathAt = nullptr; // in the patch's Paths
    std::uint32_t pathSize = 0;
    bool test = false;
    std::int64_t number = 0; // a replace's JSON integer
    std::unique_ptr<OperationValue> other;

    [[nodiscard]] std::string_view path() const { return {pathAt, pathSize}; }
};

// Operations in blocks of their own: a million grow without being moved
// and without an allocation for every few of them.
class Operations {
public:
    void push_back(Operation operation)
    {
        constexpr std::size_t kBlock = std::size_t{1} << 16;
        if (m_blocks.empty() || m_blocks.back().size() == kBlock) {
            m_blocks.emplace_back().reserve(kBlock);
        }
        m_blocks.back().push_back(std::move(operation));
    }
    void clear() { m_blocks.clear(); }
    [[nodiscard]] const std::vector<std::vector<Operation>>& blocks() const { return m_blocks; }

private:
    std::vector<std::vector<Operation>> m_blocks;
};

// The paths of a million operations, side by side in large blocks rather
// than one allocation each; a path never moves once it is kept.
class Paths {
public:
    std::string_view keep(std::string_view path)
    {
        constexpr std::size_t kBlock = std::size_t{1} << 20;
        if (m_blocks.empty() || m_blocks.back().size - m_blocks.back().used < path.size()) {
            const std::size_t size = std::max(kBlock, path.size());
            m_blocks.push_back({std::make_unique_for_overwrite<char[]>(size), size, 0});
        }
        Block& block = m_blocks.back();
        char* at = block.bytes.get() + block.used;
        std::copy(path.begin(), path.end(), at);
        block.used += path.size();
        return {at, path.size()};
    }
    void clear() { m_blocks.clear(); }

private:
    struct Block {
        std::unique_ptr<char[]> bytes;
        std::size_t size = 0;
        std::size_t used = 0;
    };
    std::vector<Block> m_blocks;
};

struct PatchRead {
    Status status;
    Operations operations;
    Paths paths;
};

// Gives texts such as "p.json /2: ...", where the number is the index of the entry in the patch,
// from 0. The kind makes the exit code kRefused.
Status refusedPatch(const std::string& name, const std::string& where, const std::string& why)
{
    return Status::failure(name + " " + where + ": " + why, StatusKind::BadInput);
}

// The operation's place is written only when it is refused.
Status refusedPatch(const std::string& name, std::size_t i, const std::string& why)
{
    // Appended, not "/" + ...: GCC 12 warns falsely on that at -O2.
    std::string where = "/";
    where += std::to_string(i);
    return refusedPatch(name, where, why);
}

bool isString(const Json& value)
{
    return value.is_string();
}
bool isString(const FlatValue& value)
{
    return value.type == Json::value_t::string;
}
std::string& textOf(Json& value)
{
    return value.get_ref<std::string&>();
}
std::string& textOf(FlatValue& value)
{
    return value.text;
}
Json valueOf(Json& value)
{
    return std::move(value);
}
Json valueOf(FlatValue& value)
{
    return std::move(value).json();
}

// One operation of the patch, or why it is refused: the members of an
// object, as a document holds them or flat.
template <class Members>
Status takeMembers(const std::string& file, std::size_t i, Members& members, PatchRead& patch)
{
    // The members found in one pass: a million operations are read.
    using Value = std::remove_reference_t<decltype(members.begin()->second)>;
    Value* opMember = nullptr;
    Value* pathMember = nullptr;
    Value* valueMember = nullptr;
    const std::string* unknown = nullptr;
    // Compared as string_views: the lengths first, no strlen.
    using namespace std::string_view_literals;
    for (auto& [key, value] : members) {
        const std::string_view name = key;
        if (name == "op"sv) {
            opMember = &value;
        } else if (name == "path"sv) {
            pathMember = &value;
        } else if (name == "value"sv) {
            valueMember = &value;
        } else if (unknown == nullptr) {
            unknown = &key;
        }
    }
    if (opMember == nullptr || !isString(*opMember) || pathMember == nullptr || !isString(*pathMember)) {
        return refusedPatch(file, i, "op와 path가 있는 객체가 아닙니다 / not an object with op and path");
    }
    const std::string& op = textOf(*opMember);
    const std::string& path = textOf(*pathMember);
    const std::string_view opName = op;
    if (opName == "add"sv || opName == "remove"sv || opName == "move"sv || opName == "copy"sv) {
        return refusedPatch(file, i,
                            "\"" + op + "\" " + path +
                                ": test와 replace만 받습니다(세이브의 모양은 바뀌지 않습니다) / only test "
                                "and replace are taken: the shape of a save never changes");
    }
    if (opName != "test"sv && opName != "replace"sv) {
        return refusedPatch(file, i, "\"" + op + "\": 알 수 없는 op입니다 / unknown op");
    }
    if (unknown != nullptr) {
        return refusedPatch(file, i, "알 수 없는 멤버입니다 / unknown member \"" + *unknown + "\"");
    }
    if (valueMember == nullptr) {
        return refusedPatch(file, i, path + ": value가 없습니다 / no value");
    }
    // A replace names its field by the path alone; only a test walks the
    // tokens, and a path without "~" needs no unescaping to be checked.
    const bool test = opName == "test"sv;
    PointerRead pointer;
    if (test || path.empty() || path.front() != '/' || path.find('~') != std::string::npos) {
        pointer = ReadPointer(path);
    }
    if (!pointer.error.empty()) {
        return refusedPatch(file, i, path + ": " + pointer.error);
    }
    Operation operation;
    const std::string_view kept = patch.paths.keep(path);
    operation.pathAt = kept.data();
    operation.pathSize = static_cast<std::uint32_t>(kept.size());
    operation.test = test;
    const std::optional<std::int64_t> number = test ? std::nullopt : StrictInteger(*valueMember);
    if (number) {
        operation.number = *number;
    } else {
        operation.other =
            std::make_unique<OperationValue>(OperationValue{std::move(pointer.tokens), valueOf(*valueMember)});
    }
    patch.operations.push_back(std::move(operation));
    return Status::success();
}

Status takeOperation(const std::string& file, std::size_t i, Json& entry, PatchRead& patch)
{
    if (!entry.is_object()) {
        return refusedPatch(file, i, "op와 path가 있는 객체가 아닙니다 / not an object with op and path");
    }
    return takeMembers(file, i, static_cast<Json::object_t::Container&>(entry.get_ref<Json::object_t&>()), patch);
}

PatchRead readPatch(const std::string& file, std::istream* in)
{
    PatchRead result;
    // Each operation is taken as it is read: the patch is never held whole.
    Status refused;
    const StreamedArray operations{"",
                                   [&](std::size_t i, Json&& entry) {
                                       if (refused) {
                                           refused = takeOperation(file, i, entry, result);
                                       }
                                   },
                                   [&] {
                                       refused = Status::success();
                                       result.operations.clear();
                                       result.paths.clear();
                                   },
                                   [&](std::size_t i, std::span<FlatMember> members) {
                                       if (refused) {
                                           refused = takeMembers(file, i, members, result);
                                       }
                                   }};
    const JsonRead read = ReadJsonOperand(file, in, &operations);
    if (!read.status) {
        result.status = read.status;
    } else if (!read.value.is_array()) {
        result.status = refusedPatch(file, "/", "JSON Patch는 배열입니다 / a JSON Patch is an array");
    } else {
        result.status = refused;
    }
    if (!result.status) {
        result.operations.clear();
        result.paths.clear();
    }
    return result;
}

// What the check of one file hands to the write: the save as it was read, the model with the edits
// in it and the result so far. After a refusal ahead of CheckEdits, edited is still an empty model
// and only the result has meaning.
struct Checked {
    LoadedSave save;
    SaveGame edited;
    FileResult result;
};

Checked checkOne(const std::string& file, const Operations& operations, bool raw, Io io)
{
    Checked checked;
    if (const Status loaded = LoadSave(file, checked.save, io.in); !loaded) {
        checked.result = Failed(file, loaded);
        return checked;
    }
    ItemCatalogue catalogue;
    const bool table = !checked.save.path.empty() && LoadCatalogueFor(checked.save, std::nullopt, catalogue);
    const LoadedSave& save = checked.save;
    checked.edited = save.game;
    const DumpSource document{save, checked.edited, {raw, table ? &catalogue : nullptr}};
    const auto refuse = [&](std::string_view path, const std::string& why) {
        checked.result =
            Failed(file,
                   Status::failure(file + ": 저장하지 않았습니다 / nothing written: " +
                                       (path.empty() ? std::string("\"\"") : std::string(path)) + ": " + why,
                                   StatusKind::BadInput));
        return checked;
    };
    for (const std::vector<Operation>& block : operations.blocks()) {
        for (const Operation& operation : block) {
            const std::string_view path = operation.path();
            if (operation.test) {
                const std::optional<Json> value = DumpValueAt(document, operation.other->tokens);
                if (!value) {
                    return refuse(path, "dump에 그런 값이 없습니다 / no such member");
                }
                if (!SameJson(*value, operation.other->value)) {
                    const std::string now = ShortJson(value->dump(-1, ' ', false, Json::error_handler_t::replace));
                    return refuse(
                        path, "test가 맞지 않습니다. 지금 값은 " + now + "입니다 / test failed: the value is " + now);
                }
                continue;
            }
            // Only a refused edit asks what the path names: one look-up for
            // each of a million replaces.
            EditResult applied;
            if (!operation.other) {
                applied = ApplyFieldEdit(checked.edited, path, operation.number, &save.game);
            }
            const bool editable = operation.other
                ? EditableValue(checked.edited, path).has_value()
                : applied.refusal != EditRefusal::UnknownPointer && applied.refusal != EditRefusal::IndexOutOfRange;
            if (!editable) {
                // The edit rules name an index out of range; anything else that
                // is there is read-only, and what is not there is no member.
                const EditResult rule = ApplyFieldEdit(checked.edited, path, 0);
                if (rule.refusal == EditRefusal::IndexOutOfRange) {
                    checked.result =
                        Failed(file, Status::failure(file + ": " + rule.status.message, StatusKind::BadInput));
                    return checked;
                }
                if (DumpValueAt(document, ReadPointer(path).tokens)) {
                    return refuse(path,
                                  "바꿀 수 있는 값이 아닙니다(읽기 전용) / not a field that can be set (read-only)");
                }
                return refuse(path, "dump에 그런 값이 없습니다 / no such member");
            }
            if (operation.other) {
                return refuse(path, "값이 JSON 정수가 아닙니다 / the value is not a JSON integer");
            }
            if (!applied.status) {
                checked.result =
                    Failed(file, Status::failure(file + ": " + applied.status.message, StatusKind::BadInput));
                return checked;
            }
        }
    }
    checked.result = ChangesOf(save, checked.edited);
    return checked;
}

} // namespace

int RunPatch(const Arguments& arguments, Io io)
{
    const std::vector<std::string> modes = {"--dry-run", "--in-place"};
    if (const std::string wrong =
            CheckArguments(arguments, {"--patch", "--dry-run", "--in-place", "--all-or-nothing", "--raw"}, 1, SIZE_MAX);
        !wrong.empty()) {
        return UsageError(io, wrong);
    }
    if (const std::string wrong = CheckOneMode(arguments, modes); !wrong.empty()) {
        return UsageError(io, wrong);
    }
    const std::optional<std::string> patchFile = arguments.value("--patch");
    if (!patchFile) {
        return UsageError(io, "patch: --patch FILE이 없습니다 / --patch FILE is missing");
    }
    const std::ptrdiff_t fromInput = std::count(arguments.operands.begin(), arguments.operands.end(), kStandardStream) +
        (*patchFile == kStandardStream ? 1 : 0);
    if (fromInput > 1) {
        return UsageError(io,
                          "patch: \"-\"(표준 입력)는 한 번만 쓸 수 있습니다 / \"-\" (standard input) can be "
                          "given only once");
    }
    if (arguments.has("--in-place") &&
        std::count(arguments.operands.begin(), arguments.operands.end(), kStandardStream) > 0) {
        return UsageError(io,
                          "patch: 표준 입력의 세이브는 제자리에 쓸 수 없습니다 / a save from standard input "
                          "cannot be written in place");
    }
    const PatchRead patch = readPatch(*patchFile, io.in);
    if (!patch.status) {
        return FailOne(*patchFile, patch.status, arguments, io);
    }
    const bool raw = arguments.has("--raw");
    const WriteMode mode = arguments.has("--in-place") ? WriteMode::InPlace : WriteMode::DryRun;
    Report report;
    if (!arguments.has("--all-or-nothing")) {
        for (const std::string& file : arguments.operands) {
            Checked checked = checkOne(file, patch.operations, raw, io);
            report.add(WriteEdited(checked.save, checked.edited, std::move(checked.result), mode, io));
        }
        return Finish(report, arguments, io);
    }
    // Every file is read and checked before any is written.
    std::vector<Checked> all;
    bool anyRefused = false;
    for (const std::string& file : arguments.operands) {
        all.push_back(checkOne(file, patch.operations, raw, io));
        anyRefused = anyRefused || all.back().result.code != kDone;
    }
    for (Checked& checked : all) {
        if (anyRefused) {
            if (checked.result.code == kDone) {
                checked.result.code = kRefused;
                checked.result.message = checked.result.file +
                    ": 다른 파일이 거부되어 쓰지 않았습니다 / not written: another file was refused";
                checked.result.changes.clear();
            }
            report.add(std::move(checked.result));
            continue;
        }
        report.add(WriteEdited(checked.save, checked.edited, std::move(checked.result), mode, io));
    }
    return Finish(report, arguments, io);
}

} // namespace karben::cli
