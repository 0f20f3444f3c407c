#include "cli/Commands.h"
#include "cli/WriteEdits.h"

namespace karben::cli {

namespace {

// Plain decimal only: an optional minus and digits. Too many digits are kept
// as a number beyond 32 bits, so the range check names them.
std::optional<std::int64_t> plainDecimal(const std::string& text)
{
    const std::size_t digits = !text.empty() && text[0] == '-' ? 1 : 0;
    if (text.size() == digits) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    for (std::size_t i = digits; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return std::nullopt;
        }
        value = std::min<std::int64_t>(value * 10 + (text[i] - '0'), std::int64_t{1} << 40);
    }
    return digits == 1 ? -value : value;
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
    std::vector<FieldEdit> edits;
    for (std::size_t i = 1; i < arguments.operands.size(); ++i) {
        const std::string& operand = arguments.operands[i];
        const std::size_t equals = operand.find('=');
        if (equals == std::string::npos) {
            return UsageError(io, "POINTER=VALUE가 아닙니다 / not POINTER=VALUE: " + operand);
        }
        const std::string pointer = operand.substr(0, equals);
        const std::string text = operand.substr(equals + 1);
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
    if (const Status loaded = LoadSave(file, save); !loaded) {
        return FailOne(file, loaded, arguments, io);
    }
    SaveGame edited;
    FileResult checked = CheckEdits(save, edits, edited);
    const WriteMode mode = arguments.has("--dry-run") ? WriteMode::DryRun
        : arguments.has("--in-place")                 ? WriteMode::InPlace
                                                      : WriteMode::NewFile;
    Report report;
    report.add(WriteEdited(save, edited, std::move(checked), mode, io, arguments.value("-o").value_or("")));
    return Finish(report, arguments, io);
}

} // namespace karben::cli
