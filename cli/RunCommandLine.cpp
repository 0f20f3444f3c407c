/*
 * Takes the command line from its raw arguments to an exit code. RunCommandLine splits the
 * arguments, answers help and version itself, looks the command up in a table, and only then has
 * the journals applied and the command run. The other functions are the shared ways out:
 * UsageError for a wrong command line, Finish for a filled report, FailOne for a single failure.
 */
#include "cli/Commands.h"
#include "cli/Help.h"
#include "cli/LoadedSave.h"
#include "fileio/Journal.h"

#include <map>
#include <set>

namespace karben::cli {

int UsageError(Io io, const std::string& text)
{
    io.err << "karben_save: " << text
           << "\n'karben_save --help'로 사용법을 볼 수 있습니다 / see 'karben_save --help'\n";
    return kUsage;
}

int Finish(const Report& report, const Arguments& arguments, Io io)
{
    report.print(io.out, io.err, arguments.has("--json-report"), arguments.has("--dry-run"));
    return report.exitCode();
}

int FailOne(const std::string& file, const Status& status, const Arguments& arguments, Io io)
{
    // Goes through a Report even for one failure, so that --json-report still yields a JSON array.
    Report report;
    report.add(Failed(file, status));
    return Finish(report, arguments, io);
}

namespace {

// --no-version belongs to the commands that write over a save; the command
// itself never sees it.
int RunWithoutVersions(Arguments line, Io io, int (*command)(const Arguments&, Io))
{
    static const std::set<std::string> writing = {"set", "patch", "apply", "restore"};
    if (writing.count(line.command) == 0) {
        return UsageError(
            io, line.command + "에는 쓸 수 없는 옵션입니다 / not an option of " + line.command + ": --no-version");
    }
    // line and io are copies, so dropping the flag and changing the policy affect this run only.
    // RunSet, for one, does not list --no-version among the options it passes to CheckArguments.
    line.flags.erase("--no-version");
    io.versions = VersionPolicy::Skip;
    return command(line, io);
}

} // namespace

int RunCommandLine(const std::vector<std::string>& arguments, Io io, const std::string& version)
{
    const ParsedArguments parsed = SplitArguments(arguments);
    if (!parsed.error.empty()) {
        return UsageError(io, parsed.error);
    }
    const Arguments& line = parsed.arguments;
    // Asked before the command is checked, so --help works with no command or an unknown one.
    if (line.has("--help") || line.has("-h")) {
        io.out << HelpText(line.command);
        return kDone;
    }
    if (line.has("--version")) {
        io.out << "karben_save " << version << '\n';
        return kDone;
    }
    using Command = int (*)(const Arguments&, Io);
    static const std::map<std::string, Command> commands = {
        {"dump", RunDump},         {"get", RunGet},         {"set", RunSet},     {"patch", RunPatch},
        {"apply", RunApply},       {"diff", RunDiff},       {"check", RunCheck}, {"schema", RunSchema},
        {"versions", RunVersions}, {"restore", RunRestore},
    };
    if (line.command.empty()) {
        return UsageError(io, "명령이 없습니다 / no command given");
    }
    const auto found = commands.find(line.command);
    if (found == commands.end()) {
        return UsageError(io, "알 수 없는 명령입니다 / unknown command: " + line.command);
    }
    // A save killed last time (by the window or by this program) gets its
    // old bytes back before anything is read, as at the window's start.
    for (const std::string& notice : ApplyEveryJournal()) {
        io.err << notice << '\n';
    }
    NoticesTo(&io.err);
    // The code is held rather than returned at once, so that the pointer to io.err is taken back
    // after the command ends.
    const int code = line.has("--no-version") ? RunWithoutVersions(line, io, found->second) : found->second(line, io);
    NoticesTo(nullptr);
    return code;
}

} // namespace karben::cli
