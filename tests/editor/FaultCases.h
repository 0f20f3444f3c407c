#pragma once

// The fault cases of the window tests: a fault made to the save file before
// "저장", "다시 읽기" or the menu reads it. The cases every system can make
// are in FaultTest.cpp, those only POSIX can make in FaultPosixTest.cpp.

#include "FaultFixture.h"

#include <filesystem>
#include <ostream>

namespace karben::test {

void makeFolder(const std::filesystem::path& file);
// Removes the file and makes something else in its place.
void replaceBy(const std::filesystem::path& file, void (*make)(const std::filesystem::path&));
// Removes whatever the fault left, read-only or not.
void removeFault(const std::filesystem::path& file);

[[nodiscard]] ::testing::AssertionResult HoldsBytes(const std::filesystem::path& file, const Bytes& expected);
[[nodiscard]] ::testing::AssertionResult IsEmptyFolder(const std::filesystem::path& file);
[[nodiscard]] ::testing::AssertionResult Absent(const std::filesystem::path& file);

// ---- "저장" meets a fault

struct SaveFaultCase {
    const char* label;
    // A save whose counts are all 0: zeros read from a device then have the
    // same shape, so the write itself is reached.
    bool emptySave;
    void (*inflict)(const std::filesystem::path& file);
    const char* reason; // in the message; null when the save goes through
    ::testing::AssertionResult (*onDiskAfter)(const std::filesystem::path& file, const Bytes& original,
                                              const Bytes& layout);
};

void PrintTo(const SaveFaultCase& fault, std::ostream* out);

class SaveFaultTest : public FaultFixture, public ::testing::WithParamInterface<SaveFaultCase> {};

// The file as it was before the fault.
[[nodiscard]] ::testing::AssertionResult Unchanged(const std::filesystem::path& file, const Bytes& original,
                                                   const Bytes& layout);

// ---- "다시 읽기" and the menu meet a file that cannot be read

enum class Reader { Menu, Reread };

struct LoadFaultCase {
    const char* label;
    Reader reader; // the menu opens Save.002 with Save.001 loaded; "다시 읽기" reads Save.001
    void (*inflict)(const std::filesystem::path& file);
    const char* reason; // null: the missing-file message
    ::testing::AssertionResult (*onDiskAfter)(const std::filesystem::path& file);
};

void PrintTo(const LoadFaultCase& fault, std::ostream* out);

class LoadFaultTest : public FaultFixture, public ::testing::WithParamInterface<LoadFaultCase> {};

} // namespace karben::test
