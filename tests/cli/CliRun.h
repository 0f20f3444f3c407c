#pragma once

// Runs karben_save's command line in the test program, with its output
// caught, or the installed-style program itself as a child process.

#include "support/SaveBytes.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace karben::test {

struct CliRun {
    int code = -1;
    std::string out;
    std::string err;
};

[[nodiscard]] CliRun RunCli(const std::vector<std::string>& arguments, std::function<void()> beforeWrite = {});
// With `input` as standard input.
[[nodiscard]] CliRun RunCliWithInput(const std::vector<std::string>& arguments, const std::string& input);

#ifndef _WIN32
// The program file, through the shell; POSIX only.
[[nodiscard]] CliRun RunProgram(const std::vector<std::string>& arguments);
#endif

// What a test checks was left alone: the bytes and the modification time.
struct FileState {
    Bytes bytes;
    std::filesystem::file_time_type modified;
    bool operator==(const FileState&) const = default;
};

// Sets the file's time an hour back first, so that a rewrite would show.
[[nodiscard]] FileState AgeAndRead(const std::filesystem::path& file);
[[nodiscard]] FileState ReadState(const std::filesystem::path& file);
[[nodiscard]] Bytes ReadAll(const std::filesystem::path& file);
void WriteAll(const std::filesystem::path& file, const Bytes& bytes);

} // namespace karben::test
