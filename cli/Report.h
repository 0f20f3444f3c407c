#pragma once

// What a command did to each file, its exit code, and how it is printed:
// lines for a person, or one JSON result per file with --json-report.

#include "cli/PointerText.h"
#include "fileio/Status.h"

#include <cstdint>
#include <deque>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace karben::cli {

enum ExitCode : int {
    kDone = 0,          // done, or no difference
    kDifferent = 1,     // diff, check: differences found
    kUsage = 2,         // the command line itself is wrong
    kRefused = 3,       // an edit or input refused; nothing written
    kNotRead = 4,       // not a save, or cannot be read
    kWriteFailed = 5,   // writing failed; the file holds what it held
    kChangedOnDisk = 6, // changed since it was read; nothing written
};

[[nodiscard]] int ExitCodeOf(StatusKind kind);

struct Change {
    PointerText pointer;
    std::int64_t before = 0;
    std::int64_t after = 0;
};

struct FileResult {
    std::string file;
    int code = kDone;
    std::string message;        // empty when all went well
    std::deque<Change> changes; // a million grow without being moved
    bool written = false;
    bool unverified = false; // written, but the read-back failed
};

[[nodiscard]] FileResult Failed(const std::string& file, const Status& status);

// Whether JSON can carry `text` as it is; a file name need not be UTF-8.
[[nodiscard]] bool IsUtf8(const std::string& text);
// Every byte in two lower-case hex digits: a name given back losslessly.
[[nodiscard]] std::string HexBytes(std::string_view bytes);

class Report {
public:
    void add(FileResult result) { m_results.push_back(std::move(result)); }
    // The worst code of the files: a batch says its worst outcome.
    [[nodiscard]] int exitCode() const;
    // Messages go to `err` and the changes to `out`; with `json`, everything
    // to `out` as one JSON array.
    void print(std::ostream& out, std::ostream& err, bool json, bool dryRun) const;

private:
    std::vector<FileResult> m_results;
};

} // namespace karben::cli
