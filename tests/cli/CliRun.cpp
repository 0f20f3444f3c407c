/*
 * Runs a command line and hands back its exit code and both outputs, either inside the test
 * program through string streams or as a child process through the shell and two temporary files.
 * The file helpers work on exact bytes in binary mode. A test calls AgeAndRead before a run and
 * ReadState after it, and the two states are equal only if neither the content nor the time has
 * changed.
 */
#include "CliRun.h"

#include "cli/Commands.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#ifndef _WIN32
#include <sys/wait.h>
#endif

namespace karben::test {

namespace fs = std::filesystem;

CliRun RunCli(const std::vector<std::string>& arguments, std::function<void()> beforeWrite)
{
    std::ostringstream out;
    std::ostringstream err;
    CliRun run;
    // The fixed version text keeps output that shows it independent of the build.
    run.code = cli::RunCommandLine(arguments, {out, err, std::move(beforeWrite)}, "9.9.9");
    run.out = out.str();
    run.err = err.str();
    return run;
}

CliRun RunCliWithInput(const std::vector<std::string>& arguments, const std::string& input)
{
    std::ostringstream out;
    std::ostringstream err;
    std::istringstream in(input);
    CliRun run;
    run.code = cli::RunCommandLine(arguments, {out, err, {}, &in}, "9.9.9");
    run.out = out.str();
    run.err = err.str();
    return run;
}

#ifndef _WIN32
namespace {

std::string quoted(const std::string& text)
{
    std::string result = "'";
    for (const char c : text) {
        // Nothing can be escaped inside single quotes, so a quote closes the string, adds an
        // escaped one and opens it again: it's becomes 'it'\''s'.
        result += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return result + "'";
}

std::string readText(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

CliRun RunProgram(const std::vector<std::string>& arguments)
{
    // The process id keeps test programs running side by side out of each other's files.
    const fs::path outFile = fs::temp_directory_path() / ("karben-cli-out-" + std::to_string(::getpid()));
    const fs::path errFile = fs::temp_directory_path() / ("karben-cli-err-" + std::to_string(::getpid()));
    std::string command = quoted(KARBEN_SAVE_PROGRAM);
    for (const std::string& argument : arguments) {
        command += ' ' + quoted(argument);
    }
    // With empty input a program that reads standard input ends and does not hang.
    command += " >" + quoted(outFile.string()) + " 2>" + quoted(errFile.string()) + " </dev/null";
    const int status = std::system(command.c_str());
    CliRun run;
    // A child killed by a signal has no exit code and gives -1.
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = readText(outFile);
    run.err = readText(errFile);
    fs::remove(outFile);
    fs::remove(errFile);
    return run;
}
#endif

Bytes ReadAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const fs::path& file, const Bytes& bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

FileState ReadState(const fs::path& file)
{
    return {ReadAll(file), fs::last_write_time(file)};
}

FileState AgeAndRead(const fs::path& file)
{
    fs::last_write_time(file, fs::last_write_time(file) - std::chrono::hours(1));
    return ReadState(file);
}

} // namespace karben::test
