/*
 * Turns what a command did to its files into output and one exit code. Results come in through
 * add, with Failed building the one for a bad status; print writes them in the order they were
 * added, and exitCode folds their codes into one. print has two separate paths: a JSON array built
 * whole before it is written, or text lines gathered in a buffer.
 */
#include "cli/Report.h"

#include "cli/StrictJson.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace karben::cli {

bool IsUtf8(const std::string& text)
{
    // dump's default error handler is strict and throws on a malformed sequence, so the dump
    // itself is the test.
    try {
        (void)Json(text).dump();
        return true;
    } catch (const Json::exception&) {
        return false;
    }
}

std::string HexBytes(std::string_view bytes)
{
    constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (const char c : bytes) {
        // char may be signed: without the cast, byte 0xEA could shift to a negative index. With
        // it, 0xEA gives 14 and 10, so "ea".
        const auto byte = static_cast<unsigned char>(c);
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 15];
    }
    return hex;
}

int ExitCodeOf(StatusKind kind)
{
    switch (kind) {
    case StatusKind::None:
        return kDone;
    case StatusKind::BadInput:
        return kRefused;
    case StatusKind::NotASave:
    case StatusKind::CannotRead:
        return kNotRead;
    case StatusKind::CannotWrite:
        return kWriteFailed;
    case StatusKind::ChangedOnDisk:
        return kChangedOnDisk;
    }
    return kNotRead;
}

FileResult Failed(const std::string& file, const Status& status)
{
    FileResult result;
    result.file = file;
    result.code = status ? kDone : ExitCodeOf(status.kind);
    // A failure that says no kind must never end as done.
    if (!status && result.code == kDone) {
        result.code = kNotRead;
    }
    result.message = status.message;
    return result;
}

int Report::exitCode() const
{
    // Codes are compared as numbers, so the order of ExitCode's values is the order of severity:
    // 1, 4 and 0 give 4. No results at all give kDone.
    int worst = kDone;
    for (const FileResult& result : m_results) {
        worst = std::max(worst, result.code);
    }
    return worst;
}

void Report::print(std::ostream& out, std::ostream& err, bool json, bool dryRun) const
{
    if (json) {
        Json all = Json::array();
        for (const FileResult& result : m_results) {
            Json one;
            one["file"] = result.file;
            if (!IsUtf8(result.file)) {
                // Shown with U+FFFD above; here every byte of the name, as it is.
                one["fileBytes"] = HexBytes(result.file);
            }
            one["exitCode"] = result.code;
            one["written"] = result.written;
            one["message"] = result.message.empty() ? Json(nullptr) : Json(result.message);
            Json changes = Json::array();
            for (const Change& change : result.changes) {
                changes.push_back(
                    Json{{"pointer", change.pointer.str()}, {"old", change.before}, {"new", change.after}});
            }
            one["changes"] = std::move(changes);
            all.push_back(std::move(one));
        }
        // A strict dump would throw on a name that is not UTF-8; the false leaves Korean text
        // unescaped.
        out << all.dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
        return;
    }
    // A million change lines: gathered and written in large pieces, flushed
    // before any message so that the two streams keep their order.
    std::string lines;
    constexpr std::size_t kPiece = std::size_t{1} << 16;
    const auto flush = [&] {
        out.write(lines.data(), static_cast<std::streamsize>(lines.size()));
        lines.clear();
    };
    // The lowest 64-bit value takes 20 characters, so 24 are enough. to_chars writes no
    // terminating zero, hence the append up to its end pointer.
    const auto number = [&](std::int64_t value) {
        std::array<char, 24> digits{};
        const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
        lines.append(digits.data(), end);
    };
    for (const FileResult& result : m_results) {
        if (!result.message.empty()) {
            flush();
            err << "karben_save: " << result.message << '\n';
        }
        for (const Change& change : result.changes) {
            lines += result.file;
            lines += ' ';
            lines += change.pointer.view();
            lines += ": ";
            number(change.before);
            lines += " → ";
            number(change.after);
            lines += '\n';
            if (lines.size() >= kPiece) {
                flush();
            }
        }
        // A result that is neither a successful dry run nor written gets no closing line.
        if (result.code == kDone && dryRun) {
            lines += result.file + ": 시험 실행, 쓰지 않았습니다 / dry run, nothing written\n";
        } else if (result.written && result.unverified) {
            lines += result.file + ": 저장했지만 다시 읽어 확인하지 못했습니다 / written, not read back\n";
        } else if (result.written) {
            lines += result.file + ": 저장했습니다 / written\n";
        }
    }
    // Writes what was gathered since the last full piece.
    flush();
}

} // namespace karben::cli
