// The versions of a save: versions lists them or shows one as a dump,
// restore puts one back.

#include "cli/Commands.h"
#include "cli/Dump.h"
#include "cli/SaveFolder.h"
#include "cli/WriteEdits.h"
#include "fileio/GamePath.h"
#include "savedata/SaveFormat.h"
#include "savedata/SaveVersions.h"

#include <algorithm>
#include <ctime>
#include <iomanip>
#include <sstream>

namespace karben::cli {

namespace {

// "2027-01-04 12:59:33" in the local time, as the window shows it.
std::string localTime(std::int64_t milliseconds)
{
    // Integer division drops the part of a second: 4250 ms becomes 4 s.
    const std::time_t seconds = static_cast<std::time_t>(milliseconds / 1000);
    std::tm parts{};
#ifdef _WIN32
    // The two platform calls take their arguments in opposite order; both fill the caller's own
    // struct rather than a shared static one.
    localtime_s(&parts, &seconds);
#else
    localtime_r(&seconds, &parts);
#endif
    std::ostringstream text;
    text << std::put_time(&parts, "%Y-%m-%d %H:%M:%S");
    return text.str();
}

// "2027-01-04T03:59:33.250Z" for scripts: UTC, to the millisecond.
std::string utcTime(std::int64_t milliseconds)
{
    const std::time_t seconds = static_cast<std::time_t>(milliseconds / 1000);
    std::tm parts{};
#ifdef _WIN32
    gmtime_s(&parts, &seconds);
#else
    gmtime_r(&seconds, &parts);
#endif
    std::ostringstream text;
    // setw holds only for the next value printed, the remainder, and the zero fill keeps it three
    // digits wide: 5007 ms ends in ".007Z", where without them it would read ".7Z".
    text << std::put_time(&parts, "%Y-%m-%dT%H:%M:%S") << '.' << std::setw(3) << std::setfill('0')
         << milliseconds % 1000 << 'Z';
    return text.str();
}

// Takes plain decimal digits only, since stoull by itself would accept leading spaces, a sign or
// trailing text. At most 18 digits pass, so the largest value, 10^18 - 1, fits in 64 bits and
// stoull cannot throw for range. Leading zeros do not matter: "007" gives 7.
std::optional<std::uint64_t> numberOf(const std::string& text)
{
    if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    return std::stoull(text);
}

// Takes the operand as typed, not a parsed number, because it also answers for text that numberOf
// turned down.
Status unknownVersion(const std::string& file, const std::string& number)
{
    return Status::failure(file + ": 이전 버전 " + number + "이(가) 없습니다 / no such version: " + number,
                           StatusKind::BadInput);
}

// The versions of `file`, or the exit code when they cannot be listed.
std::optional<std::vector<VersionRecord>> versionsOf(const std::string& file, const Arguments& arguments, Io io,
                                                     int& code)
{
    Status status;
    std::vector<VersionRecord> versions = VersionsOfSave(AbsolutePath(file), status);
    if (!status) {
        // `code` is set only on this path, so a caller reads it only when it gets nullopt. An
        // empty list is not a failure and is returned as it is.
        code = FailOne(file, WithKind(status, StatusKind::CannotRead), arguments, io);
        return std::nullopt;
    }
    return versions;
}

// An empty `number` matches no record, so text that is not a number ends up like a number nobody
// has: nullptr. The pointer goes into the caller's vector and holds only while that vector lives
// unchanged.
const VersionRecord* find(const std::vector<VersionRecord>& versions, std::optional<std::uint64_t> number)
{
    const auto found = std::find_if(versions.begin(), versions.end(),
                                    [&](const VersionRecord& version) { return number && version.number == *number; });
    return found == versions.end() ? nullptr : &*found;
}

// Builds a LoadedSave from the kept bytes, so that a version goes through the same parser and
// DumpSave as a save would.
int showVersion(const std::string& file, const VersionRecord& version, const Arguments& arguments, Io io)
{
    LoadedSave save;
    // The number goes into the name given to the parser, as in "a.sav (3)", while the path stays
    // that of the save itself.
    save.name = file + " (" + std::to_string(version.number) + ")";
    save.path = AbsolutePath(file);
    if (const Status read = ReadVersionContent(file, version, save.bytes); !read) {
        return FailOne(file, read, arguments, io);
    }
    ParseResult parsed = ParseSaveGame(save.bytes, save.name);
    if (!parsed.status) {
        return FailOne(file, WithKind(parsed.status, StatusKind::NotASave), arguments, io);
    }
    save.document.useModel(std::move(parsed.game));
    save.layoutSize = parsed.layoutSize;
    ItemCatalogue catalogue;
    const Status table = LoadCatalogueFor(save, arguments.value("--game"), catalogue);
    // A catalogue that cannot be loaded is an error only when --game asked for it; otherwise the
    // dump is made with a null catalogue.
    if (!table && arguments.value("--game")) {
        return FailOne(*arguments.value("--game"), table, arguments, io);
    }
    // With the replace handler, bytes that are not valid UTF-8 come out as U+FFFD; the default
    // handler would throw in the middle of the command.
    io.out << DumpSave(save, {arguments.has("--raw"), table ? &catalogue : nullptr})
                  .dump(2, ' ', false, Json::error_handler_t::replace)
           << '\n';
    return kDone;
}

} // namespace

int RunVersions(const Arguments& arguments, Io io)
{
    if (const std::string wrong = CheckArguments(arguments, {"--json", "--show", "--game", "--raw"}, 1, 1);
        !wrong.empty()) {
        return UsageError(io, wrong);
    }
    if (arguments.has("--json") && arguments.value("--show")) {
        return UsageError(io, "--json과 --show는 함께 쓸 수 없습니다 / --json and --show exclude each other");
    }
    const std::string& file = arguments.operands[0];
    int code = kDone;
    const std::optional<std::vector<VersionRecord>> versions = versionsOf(file, arguments, io, code);
    if (!versions) {
        return code;
    }
    if (const std::optional<std::string> wanted = arguments.value("--show")) {
        const VersionRecord* version = find(*versions, numberOf(*wanted));
        if (version == nullptr) {
            return FailOne(file, unknownVersion(file, *wanted), arguments, io);
        }
        return showVersion(file, *version, arguments, io);
    }
    if (arguments.has("--json")) {
        // Made an array up front and printed before the check for an empty list, so a script gets
        // [] when no versions are kept.
        Json all = Json::array();
        for (const VersionRecord& version : *versions) {
            all.push_back(Json{{"number", version.number},
                               {"kept", utcTime(version.keptAt)},
                               {"size", version.size},
                               {"sha256", Sha256Text(version.sha256)},
                               {"preview", version.preview}});
        }
        io.out << all.dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
        return kDone;
    }
    if (versions->empty()) {
        // Goes to the error stream, leaving standard output empty, and still counts as done.
        io.err << "karben_save: " << file << ": 남은 이전 버전이 없습니다 / no versions kept\n";
        return kDone;
    }
    for (const VersionRecord& version : *versions) {
        io.out << version.number << "  " << localTime(version.keptAt) << "  " << version.size << "  "
               << Sha256Text(version.sha256) << "  " << version.preview << '\n';
    }
    return kDone;
}

int RunRestore(const Arguments& arguments, Io io)
{
    if (const std::string wrong = CheckArguments(arguments, {"--dry-run", "--in-place"}, 2, 2); !wrong.empty()) {
        return UsageError(io, wrong);
    }
    if (const std::string wrong = CheckOneMode(arguments, {"--dry-run", "--in-place"}); !wrong.empty()) {
        return UsageError(io, wrong);
    }
    const std::string& file = arguments.operands[0];
    const std::string& wanted = arguments.operands[1];
    int code = kDone;
    const std::optional<std::vector<VersionRecord>> versions = versionsOf(file, arguments, io, code);
    if (!versions) {
        return code;
    }
    // Looked up before the modes part, so a dry run refuses an unknown version just as a real
    // restore does.
    const VersionRecord* version = find(*versions, numberOf(wanted));
    if (version == nullptr) {
        return FailOne(file, unknownVersion(file, wanted), arguments, io);
    }
    FileResult result;
    result.file = file;
    // Returns before beforeWrite and RestoreVersionStep are reached. The readable line is left out
    // under --json-report, and Finish gets the result with `written` not set here.
    if (arguments.has("--dry-run")) {
        if (!arguments.has("--json-report")) {
            io.out << file << ": " << localTime(version->keptAt) << "의 버전 " << version->number
                   << "(으)로 되돌립니다 / "
                   << "would restore version " << version->number << ": " << version->preview << '\n';
        }
        Report report;
        report.add(result);
        return Finish(report, arguments, io);
    }
    // An optional hook, run after the version is found and just before the restore step.
    if (io.beforeWrite) {
        io.beforeWrite();
    }
    const RestoreStepResult restored = RestoreVersionStep(AbsolutePath(file), version->number, io.versions);
    // Printed before the status is looked at, so a notice is shown for a restore that failed as
    // well as for one that worked.
    if (!restored.notice.empty()) {
        io.err << restored.notice << '\n';
    }
    if (!restored.status) {
        // Replaces the whole result, so the hint about --no-version must be added to the message
        // afterwards, and only when keeping a version is what failed.
        result = Failed(file, restored.status);
        if (restored.versionFailed) {
            result.message = WithoutVersionHint(result.message);
        }
    } else {
        result.written = true;
    }
    Report report;
    report.add(result);
    return Finish(report, arguments, io);
}

} // namespace karben::cli
