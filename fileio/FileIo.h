#pragma once

#include "fileio/Status.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace karben {

// The one place that opens files. Every failure message names the file and
// the reason, in Korean.

struct ReadResult {
    Status status;
    std::vector<std::uint8_t> bytes;
};

// Reads at most maxBytes from the start of an existing file; never creates it.
[[nodiscard]] ReadResult ReadFilePrefix(std::string_view gameName, std::size_t maxBytes);

// What WriteFileInPlace finds in the file before it writes.
enum class WriteMode {
    InPlace, // the file existed and was rewritten from its first byte
    Created, // the file was missing and has been created
};

// Sees the bytes the file holds now (at most as many as will be written);
// a failure stops the write before anything is changed.
using BeforeWriteCheck = std::function<Status(std::span<const std::uint8_t> current)>;

struct WriteResult {
    Status status;
    WriteMode mode = WriteMode::InPlace;
};

// Writes `bytes` from the first byte of the file without truncating it; bytes
// past the end of `bytes` stay. A missing file is created holding exactly
// `bytes`. Short writes are retried, the data is flushed to disk, and every
// failure is reported. `check` (optional) sees the file's current leading
// bytes before anything is written.
[[nodiscard]] WriteResult WriteFileInPlace(std::string_view gameName, std::span<const std::uint8_t> bytes,
                                           const BeforeWriteCheck& check = {});

// "Save.001: 접근이 거부되었습니다" style text for an errno / Win32 error value.
[[nodiscard]] std::string DescribeSystemError(int code);

} // namespace karben
