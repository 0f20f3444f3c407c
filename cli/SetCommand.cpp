#include "cli/Commands.h"
#include "cli/WriteEdits.h"
#include "savedata/SaveFile.h"
#include "savedata/SaveFormat.h"

#include <unordered_set>

namespace karben::cli {

namespace {

// Plain decimal only: an optional minus and digits. Too many digits are kept
// as a number beyond 32 bits, so the range check names them.
std::optional<std::int64_t> plainDecimal(const std::string& text)
{
    const std::size_t digits = !text.empty() && text[0] == '-' ? 1 : 0;
    // Empty text and a lone minus have no digits and are refused; leading zeros pass, so "-007"
    // gives -7.
    if (text.size() == digits) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    for (std::size_t i = digits; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return std::nullopt;
        }
        // Clamping at 2^40 on each step keeps value * 10 + 9 inside 64 bits however long the text
        // is, and still far outside 32: "99999999999999" ends as 1099511627776.
        value = std::min<std::int64_t>(value * 10 + (text[i] - '0'), std::int64_t{1} << 40);
    }
    return digits == 1 ? -value : value;
}

// The edited save on standard output; what was done goes to standard error,
// so that nothing but the save's bytes is on standard output.
int writeToOutput(const LoadedSave& save, const SaveGame& edited, FileResult checked, const Arguments& arguments, Io io)
{
    if (checked.code == kDone) {
        // The read bytes, with only the bytes the edits change: bytes the
        // model does not give back stay as read.
        std::vector<std::uint8_t> bytes = save.bytes;
        const std::vector<std::uint8_t> before = SerializeSaveGame(save.game);
        const std::vector<std::uint8_t> after = SerializeSaveGame(edited);
        for (std::size_t i = 0; i < after.size() && i < before.size() && i < bytes.size(); ++i) {
            if (after[i] != before[i]) {
                bytes[i] = after[i];
            }
        }
        io.out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        io.out.flush();
        if (!io.out) {
            checked.code = kWriteFailed;
            checked.message = save.name + ": 표준 출력에 쓰지 못했습니다 / writing to standard output failed";
        }
    }
    Report report;
    report.add(std::move(checked));
    report.print(io.err, io.err, arguments.has("--json-report"), false);
    if (report.exitCode() == kDone && !arguments.has("--json-report")) {
        io.err << save.name << ": 바꾼 세이브를 표준 출력에 썼습니다 / the edited save went to standard output\n";
    }
    return report.exitCode();
}

} // namespace

int RunSet(const Arguments& arguments, Io io)
{
    if (const std::string wrong = CheckArguments(arguments, {"--dry-run", "--in-place", "-o"}, 2, SIZE_MAX);
        !wrong.empty()) {
        return UsageError(io, wrong);
    }
    if (const std::string wrong = CheckOneMode(arguments, {"--dry-run", "--in-place", "-o"}); !wrong.empty()) {
        return UsageError(io, wrong);
    }
    const std::string& file = arguments.operands[0];
    const bool toOutput = arguments.value("-o") == std::string(kStandardStream);
    if (file == kStandardStream && !toOutput && !arguments.has("--dry-run")) {
        return UsageError(io,
                          "set: 표준 입력의 세이브는 -o -나 --dry-run으로만 바꿉니다 / a save from standard input "
                          "is edited with -o - or --dry-run only");
    }
    std::vector<FieldEdit> edits;
    std::unordered_set<std::string> named;
    for (std::size_t i = 1; i < arguments.operands.size(); ++i) {
        const std::string& operand = arguments.operands[i];
        const std::size_t equals = operand.find('=');
        if (equals == std::string::npos) {
            return UsageError(io, "POINTER=VALUE가 아닙니다 / not POINTER=VALUE: " + operand);
        }
        const std::string pointer = operand.substr(0, equals);
        const std::string text = operand.substr(equals + 1);
        // Two values for one field: which one was meant is not for us to guess.
        if (!named.insert(pointer).second) {
            return UsageError(io, pointer + ": 같은 값을 두 번 바꾸려 합니다 / the same field is given twice");
        }
        const std::optional<std::int64_t> value = plainDecimal(text);
        if (!value) {
            return FailOne(file,
                           Status::failure(file + ": 저장하지 않았습니다 / nothing written: " + pointer + ": \"" +
                                               text + "\"은(는) 10진 정수가 아닙니다 / is not a plain decimal integer",
                                           StatusKind::BadInput),
                           arguments, io);
        }
        edits.push_back({pointer, *value});
    }
    LoadedSave save;
    // In place (or dry) the write step compares with the file itself: the
    // model is read without the file's bytes beside it. -o needs them.
    const bool keepBytes = arguments.value("-o").has_value();
    if (const Status loaded = keepBytes ? LoadSave(file, save, io.in) : LoadSaveModel(file, save, io.in); !loaded) {
        return FailOne(file, loaded, arguments, io);
    }
    SaveGame edited;
    FileResult checked = CheckEdits(save, edits, edited);
    if (toOutput) {
        return writeToOutput(save, edited, std::move(checked), arguments, io);
    }
    const WriteMode mode = arguments.has("--dry-run") ? WriteMode::DryRun
        : arguments.has("--in-place")                 ? WriteMode::InPlace
                                                      : WriteMode::NewFile;
    Report report;
    report.add(WriteEdited(save, edited, std::move(checked), mode, io, arguments.value("-o").value_or("")));
    return Finish(report, arguments, io);
}

} // namespace karben::cli
