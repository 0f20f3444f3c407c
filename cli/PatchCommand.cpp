// RFC 6902 JSON Patch limited to test and replace: the others would add or
// remove entries, and the shape of a save never changes.

#include "cli/Commands.h"
#include "cli/Dump.h"
#include "cli/SaveFolder.h"
#include "cli/WriteEdits.h"

namespace karben::cli {

namespace {

struct Operation {
    std::string op;
    std::string path;
    Json value;
};

struct PatchRead {
    Status status;
    std::vector<Operation> operations;
};

Status refusedPatch(const std::string& name, const std::string& where, const std::string& why)
{
    return Status::failure(name + " " + where + ": " + why, StatusKind::BadInput);
}

PatchRead readPatch(const std::string& file)
{
    PatchRead result;
    JsonRead read = ReadStrictJson(AbsolutePath(file), file);
    if (!read.status) {
        result.status = read.status;
        return result;
    }
    if (!read.value.is_array()) {
        result.status = refusedPatch(file, "/", "JSON Patch는 배열입니다 / a JSON Patch is an array");
        return result;
    }
    for (std::size_t i = 0; i < read.value.size(); ++i) {
        const Json& entry = read.value[i];
        // Appended, not "/" + ...: GCC 12 warns falsely on that at -O2.
        std::string where = "/";
        where += std::to_string(i);
        if (!entry.is_object() || !entry.contains("op") || !entry["op"].is_string() || !entry.contains("path") ||
            !entry["path"].is_string()) {
            result.status =
                refusedPatch(file, where, "op와 path가 있는 객체가 아닙니다 / not an object with op and path");
            return result;
        }
        Operation operation{entry["op"].get<std::string>(), entry["path"].get<std::string>(), nullptr};
        if (operation.op != "test" && operation.op != "replace") {
            result.status = refusedPatch(file, where,
                                         "\"" + operation.op + "\" " + operation.path +
                                             ": test와 replace만 받습니다(세이브의 모양은 바뀌지 않습니다) / only test "
                                             "and replace are taken: the shape of a save never changes");
            return result;
        }
        for (const auto& member : entry.items()) {
            if (member.key() != "op" && member.key() != "path" && member.key() != "value") {
                result.status =
                    refusedPatch(file, where, "알 수 없는 멤버입니다 / unknown member \"" + member.key() + "\"");
                return result;
            }
        }
        if (!entry.contains("value")) {
            result.status = refusedPatch(file, where, operation.path + ": value가 없습니다 / no value");
            return result;
        }
        operation.value = entry["value"];
        result.operations.push_back(std::move(operation));
    }
    return result;
}

struct Checked {
    LoadedSave save;
    SaveGame edited;
    FileResult result;
};

Checked checkOne(const std::string& file, const std::vector<Operation>& operations)
{
    Checked checked;
    if (const Status loaded = LoadSave(file, checked.save); !loaded) {
        checked.result = Failed(file, loaded);
        return checked;
    }
    ItemCatalogue catalogue;
    const Status table = LoadCatalogueFor(checked.save, std::nullopt, catalogue);
    const Json dump = DumpSave(checked.save, {true, table ? &catalogue : nullptr});
    std::vector<FieldEdit> edits;
    const auto refuse = [&](const std::string& path, const std::string& why) {
        checked.result = Failed(file,
                                Status::failure(file + ": 저장하지 않았습니다 / nothing written: " + path + ": " + why,
                                                StatusKind::BadInput));
        return checked;
    };
    for (const Operation& operation : operations) {
        if (operation.op == "test") {
            const std::optional<Json> value = MemberAt(dump, operation.path);
            if (!value || *value != operation.value) {
                return refuse(operation.path, "test가 맞지 않습니다 / test failed");
            }
            continue;
        }
        const std::optional<std::int64_t> number = StrictInteger(operation.value);
        if (!number) {
            return refuse(operation.path, "값이 JSON 정수가 아닙니다 / the value is not a JSON integer");
        }
        edits.push_back({operation.path, *number});
    }
    checked.result = CheckEdits(checked.save, edits, checked.edited);
    return checked;
}

} // namespace

int RunPatch(const Arguments& arguments, Io io)
{
    const std::vector<std::string> modes = {"--dry-run", "--in-place"};
    if (const std::string wrong =
            CheckArguments(arguments, {"--patch", "--dry-run", "--in-place", "--all-or-nothing"}, 1, SIZE_MAX);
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
    const PatchRead patch = readPatch(*patchFile);
    if (!patch.status) {
        return FailOne(*patchFile, patch.status, arguments, io);
    }
    const WriteMode mode = arguments.has("--in-place") ? WriteMode::InPlace : WriteMode::DryRun;
    Report report;
    if (!arguments.has("--all-or-nothing")) {
        for (const std::string& file : arguments.operands) {
            Checked checked = checkOne(file, patch.operations);
            report.add(WriteEdited(checked.save, checked.edited, std::move(checked.result), mode, io));
        }
        return Finish(report, arguments, io);
    }
    // Every file is read and checked before any is written.
    std::vector<Checked> all;
    bool anyRefused = false;
    for (const std::string& file : arguments.operands) {
        all.push_back(checkOne(file, patch.operations));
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
