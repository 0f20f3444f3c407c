// The commands that only read: dump, get, diff, check and schema.

#include "cli/Commands.h"
#include "cli/Dump.h"
#include "cli/SaveFolder.h"

#include <algorithm>

namespace karben::cli {

namespace {

// Text that is not valid UTF-8, such as a file name, gets replacement characters; by default dump
// would throw on it. An indent of -1 puts the value on one line.
std::string jsonText(const Json& value, int indent = 2)
{
    return value.dump(indent, ' ', false, Json::error_handler_t::replace);
}

// The save of the first operand as its dump, with the item table of --game
// (refused when given and unreadable) or of the save's folder; nothing and
// `code` set when it cannot be had.
std::optional<Json> dumpOfFirst(const Arguments& arguments, Io io, bool raw, int& code)
{
    LoadedSave save;
    // The first operand exists because each caller has asked CheckArguments for at least one.
    if (const Status loaded = LoadSave(arguments.operands[0], save); !loaded) {
        code = FailOne(save.name, loaded, arguments, io);
        return std::nullopt;
    }
    ItemCatalogue catalogue;
    const Status table = LoadCatalogueFor(save, arguments.value("--game"), catalogue);
    // Only a folder the user named makes a missing table an error; without --game the dump goes on
    // with null for the item names.
    if (!table && arguments.value("--game")) {
        code = FailOne(*arguments.value("--game"), table, arguments, io);
        return std::nullopt;
    }
    return DumpSave(save, {raw, table ? &catalogue : nullptr});
}

} // namespace

int RunDump(const Arguments& arguments, Io io)
{
    if (const std::string wrong = CheckArguments(arguments, {"--game", "--raw"}, 1, 1); !wrong.empty()) {
        return UsageError(io, wrong);
    }
    int code = kDone;
    // code stays kDone unless dumpOfFirst fails and sets it, so one return serves both ways out.
    const std::optional<Json> dump = dumpOfFirst(arguments, io, arguments.has("--raw"), code);
    if (dump) {
        io.out << jsonText(*dump) << '\n';
    }
    return code;
}

// Needs two operands at least, the save and one pointer. The dump is made with raw on, so pointers
// to hex members work without an option.
int RunGet(const Arguments& arguments, Io io)
{
    if (const std::string wrong = CheckArguments(arguments, {"--game"}, 2, SIZE_MAX); !wrong.empty()) {
        return UsageError(io, wrong);
    }
    int code = kDone;
    const std::optional<Json> dump = dumpOfFirst(arguments, io, true, code);
    if (!dump) {
        return code;
    }
    const std::string& file = arguments.operands[0];
    // Collected first and printed after the loop: when the third pointer is wrong, the values of
    // the first two are not printed either.
    std::string lines;
    for (std::size_t i = 1; i < arguments.operands.size(); ++i) {
        const std::string& pointer = arguments.operands[i];
        const std::optional<Json> value = MemberAt(*dump, pointer);
        if (!value) {
            return FailOne(
                file,
                Status::failure(file + " " + pointer + ": dump에 없는 값입니다 / no such member", StatusKind::BadInput),
                arguments, io);
        }
        // A string comes out bare, without quotes or escapes, ready for a script; everything else
        // is JSON on one line, so an unknown item name prints null.
        lines += (value->is_string() ? value->get<std::string>() : jsonText(*value, -1)) + '\n';
    }
    io.out << lines;
    return kDone;
}

int RunDiff(const Arguments& arguments, Io io)
{
    if (const std::string wrong = CheckArguments(arguments, {"--raw"}, 2, 2); !wrong.empty()) {
        return UsageError(io, wrong);
    }
    std::vector<Json> dumps;
    for (const std::string& file : arguments.operands) {
        LoadedSave save;
        if (const Status loaded = LoadSave(file, save); !loaded) {
            return FailOne(file, loaded, arguments, io);
        }
        // No item table is used, so the names are null on both sides and items are told apart by
        // id and amount alone.
        Json dump = DumpSave(save, {arguments.has("--raw"), nullptr});
        // Two files always have two names: only their contents are compared.
        dump.erase("file");
        dumps.push_back(std::move(dump));
    }
    // The operations turn the first dump into the second. "sha256" is still in both, so files that
    // differ only in uninterpreted bytes count as different even without --raw; the option adds
    // which hex members differ. Lists of unequal length can give add or remove operations, which
    // the patch command refuses.
    const Json patch = Json::diff(dumps[0], dumps[1]);
    io.out << jsonText(patch) << '\n';
    return patch.empty() ? kDone : kDifferent;
}

// An unreadable file is noted and the loop goes on, so each operand gets its result and the worst
// one sets the exit code.
int RunCheck(const Arguments& arguments, Io io)
{
    if (const std::string wrong = CheckArguments(arguments, {}, 1, SIZE_MAX); !wrong.empty()) {
        return UsageError(io, wrong);
    }
    Report report;
    for (const std::string& file : arguments.operands) {
        LoadedSave save;
        if (const Status loaded = LoadSave(file, save); !loaded) {
            report.add(Failed(file, loaded));
            continue;
        }
        FileResult result;
        result.file = file;
        const std::vector<std::uint8_t> again = SerializeSaveGame(save.game);
        // The sizes are tested first because std::equal reads as many bytes from the file as the
        // new text has, with no check of its own. Bytes after the layout are left out: with a
        // layout of 100 in a file of 120, the first 100 are compared.
        const bool same = again.size() == save.layoutSize && save.layoutSize <= save.bytes.size() &&
            std::equal(again.begin(), again.end(), save.bytes.begin());
        if (!same) {
            result.code = kDifferent;
            result.message = file +
                ": 바꾸지 않고 되쓰면 바이트가 달라집니다 / writing it back unchanged gives "
                "other bytes";
        } else if (!arguments.has("--json-report")) {
            // Left out with --json-report, where a loose line would spoil the JSON on standard
            // output.
            io.out << file << ": 읽기, 되쓰기 모두 같습니다 / reads, and writes back the same bytes\n";
        }
        report.add(std::move(result));
    }
    return Finish(report, arguments, io);
}

int RunSchema(const Arguments& arguments, Io io)
{
    if (const std::string wrong = CheckArguments(arguments, {}, 0, 1); !wrong.empty()) {
        return UsageError(io, wrong);
    }
    if (arguments.operands.empty()) {
        io.out << jsonText(DumpSchema(nullptr)) << '\n';
        return kDone;
    }
    // The save is read in full although the schema takes just the lengths of its two lists, so a
    // file that is no save is refused here too.
    LoadedSave save;
    if (const Status loaded = LoadSave(arguments.operands[0], save); !loaded) {
        return FailOne(save.name, loaded, arguments, io);
    }
    io.out << jsonText(DumpSchema(&save)) << '\n';
    return kDone;
}

} // namespace karben::cli
