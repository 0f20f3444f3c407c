#pragma once

// The commands of karben_save, each in a file of its own, and the one entry
// that picks them.

#include "cli/Arguments.h"
#include "cli/Report.h"
#include "savedata/SaveVersions.h"

#include <functional>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace karben::cli {

struct Io {
    std::ostream& out;
    std::ostream& err;
    // Runs after a save is read and checked, just before it is written: for
    // tests that change the file in between.
    std::function<void()> beforeWrite = {};
    // Standard input, for the operand "-"; none in tests that give none.
    std::istream* in = nullptr;
    // --no-version: the writing commands replace a file without keeping it first.
    VersionPolicy versions = VersionPolicy::Keep;
};

// Runs one command line (without the program's name) and returns its exit code.
[[nodiscard]] int RunCommandLine(const std::vector<std::string>& arguments, Io io, const std::string& version);

[[nodiscard]] int RunDump(const Arguments& arguments, Io io);
[[nodiscard]] int RunGet(const Arguments& arguments, Io io);
[[nodiscard]] int RunSet(const Arguments& arguments, Io io);
[[nodiscard]] int RunPatch(const Arguments& arguments, Io io);
[[nodiscard]] int RunApply(const Arguments& arguments, Io io);
[[nodiscard]] int RunDiff(const Arguments& arguments, Io io);
[[nodiscard]] int RunCheck(const Arguments& arguments, Io io);
[[nodiscard]] int RunSchema(const Arguments& arguments, Io io);
[[nodiscard]] int RunVersions(const Arguments& arguments, Io io);
[[nodiscard]] int RunRestore(const Arguments& arguments, Io io);

// Shared by the commands.
[[nodiscard]] int UsageError(Io io, const std::string& text);
// Prints the report and returns its exit code.
[[nodiscard]] int Finish(const Report& report, const Arguments& arguments, Io io);
[[nodiscard]] int FailOne(const std::string& file, const Status& status, const Arguments& arguments, Io io);

} // namespace karben::cli
