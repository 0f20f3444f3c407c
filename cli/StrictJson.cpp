/*
 * Runs nlohmann's parser with two additions: a callback that refuses repeated keys, and an
 * iterator that counts the bytes consumed so that the refusal can be placed. ParseStrictJson turns
 * the parser's failures into a BadInput status with line and column; ReadStrictJson puts a
 * size-limited file read in front of it. StrictInteger and MemberAt then take values out of a
 * parsed document and answer nullopt when nothing fits.
 */
#include "cli/StrictJson.h"

#include "fileio/FileRead.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <set>
#include <vector>

namespace karben::cli {

namespace {

// Patches and edited dumps are small; a larger file is not one.
constexpr std::size_t kMaxJsonSize = std::size_t{256} << 20;

// Walks the text as the parser reads it and keeps how far it got, so that a
// refused key can be placed by line and column.
class CountingIterator {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    CountingIterator() = default;
    CountingIterator(const char* at, const char* begin, std::size_t* reached)
        : m_at(at), m_begin(begin), m_reached(reached)
    {}
    reference operator*() const { return *m_at; }
    CountingIterator& operator++()
    {
        ++m_at;
        if (m_reached != nullptr) {
            *m_reached = static_cast<std::size_t>(m_at - m_begin);
        }
        return *this;
    }
    CountingIterator operator++(int)
    {
        CountingIterator before = *this;
        ++*this;
        return before;
    }
    bool operator==(const CountingIterator& other) const { return m_at == other.m_at; }
    bool operator!=(const CountingIterator& other) const { return m_at != other.m_at; }

private:
    const char* m_at = nullptr;
    const char* m_begin = nullptr;
    // Shared by every copy of the iterator, so the count reaches the caller although the parser
    // takes its iterators by value. Null in the end iterator and in a default one, which count
    // nothing.
    std::size_t* m_reached = nullptr;
};

// Line and column (both from 1) of the byte at `offset`.
std::string place(std::string_view text, std::size_t offset)
{
    std::size_t line = 1;
    std::size_t column = 1;
    // Columns count bytes, so one Hangul syllable in UTF-8 moves the column by 3. An offset past
    // the end gives the place just after the last byte.
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return std::to_string(line) + ":" + std::to_string(column);
}

// Where the key that ends just before `end` starts (its opening quote).
std::size_t keyStart(std::string_view text, std::size_t end)
{
    if (end < 2 || end > text.size()) {
        return end;
    }
    for (std::size_t i = end - 1; i-- > 0;) {
        if (text[i] == '"') {
            // A quote after an odd number of backslashes is escaped and belongs to the key; after
            // an even number, none included, it is the opening one.
            std::size_t slashes = 0;
            while (i >= slashes + 1 && text[i - slashes - 1] == '\\') {
                ++slashes;
            }
            if (slashes % 2 == 0) {
                return i;
            }
        }
    }
    return end;
}

// Thrown out of the parser's callback. It does not derive from Json::exception, so only its own
// handler catches it.
struct DuplicateKey {
    std::string key;
    std::size_t at = 0;
};

} // namespace

JsonRead ParseStrictJson(std::string_view text, const std::string& shownName)
{
    JsonRead result;
    std::size_t reached = 0;
    std::vector<std::set<std::string>> keys; // of each object open at the time
    const auto callback = [&](int, Json::parse_event_t event, Json& parsed) {
        switch (event) {
        case Json::parse_event_t::object_start:
            // A set for each object lets nested objects reuse a name: {"a":{"a":1}} is accepted.
            keys.emplace_back();
            break;
        case Json::parse_event_t::object_end:
            if (!keys.empty()) {
                keys.pop_back();
            }
            break;
        case Json::parse_event_t::key:
            if (!keys.empty() && !keys.back().insert(parsed.get<std::string>()).second) {
                throw DuplicateKey{parsed.get<std::string>(), keyStart(text, reached)};
            }
            break;
        default:
            break;
        }
        return true;
    };
    const CountingIterator first(text.data(), text.data(), &reached);
    const CountingIterator last(text.data() + text.size(), text.data(), nullptr);
    try {
        result.value = Json::parse(first, last, callback);
    } catch (const DuplicateKey& duplicate) {
        result.status = Status::failure(shownName + ":" + place(text, duplicate.at) + ": 같은 키 \"" + duplicate.key +
                                            "\"가 두 번 있습니다 / duplicate key \"" + duplicate.key + "\"",
                                        StatusKind::BadInput);
    } catch (const Json::parse_error& error) {
        // error.byte counts from 1 and place() wants an offset from 0: for [1,] the parser stops
        // at byte 4, offset 3, shown as 1:4.
        const std::size_t at = error.byte > 0 ? error.byte - 1 : 0;
        std::string why = error.what();
        // "[json.exception.parse_error.101] parse error at line 1, column 2: syntax error ..."
        if (const std::size_t colon = why.find(": "); colon != std::string::npos) {
            why = why.substr(colon + 2);
        }
        result.status = Status::failure(shownName + ":" + place(text, at) + ": JSON이 아닙니다 / not JSON: " + why,
                                        StatusKind::BadInput);
    } catch (const Json::exception& error) {
        // A number too large even for a double ("1e400"): placed where the parser stood.
        std::string why = error.what();
        if (const std::size_t bracket = why.find("] "); bracket != std::string::npos) {
            why = why.substr(bracket + 2);
        }
        result.status = Status::failure(shownName + ":" + place(text, reached > 0 ? reached - 1 : 0) +
                                            ": JSON이 아닙니다 / not JSON: " + why,
                                        StatusKind::BadInput);
    }
    return result;
}

JsonRead ReadStrictJson(const std::string& path, const std::string& shownName)
{
    // One byte more than allowed is asked for, so an oversized file shows itself without being
    // read whole; exactly 268435456 bytes still pass.
    ReadResult read = ReadFilePrefix(path, kMaxJsonSize + 1);
    if (!read.status) {
        return {WithKind(read.status, StatusKind::CannotRead), {}};
    }
    if (read.bytes.size() > kMaxJsonSize) {
        return {
            Status::failure(shownName + ": JSON 파일이 너무 큽니다 / the JSON file is too large", StatusKind::BadInput),
            {}};
    }
    const std::string_view text(reinterpret_cast<const char*>(read.bytes.data()), read.bytes.size());
    return ParseStrictJson(text, shownName);
}

std::optional<std::int64_t> StrictInteger(const Json& value)
{
    // is_number_integer() is true for unsigned numbers too, and the parser stores non-negative
    // integers as unsigned, so -5 is answered here and 5 in the next branch.
    if (value.is_number_integer() && !value.is_number_unsigned()) {
        return value.get<std::int64_t>();
    }
    if (value.is_number_unsigned()) {
        // Beyond 64 bits is beyond 32 too: kept large, so the range check says so.
        const auto number = value.get<std::uint64_t>();
        // Clamped before the cast, which would turn 18446744073709551615 into -1; it becomes
        // 9223372036854775807 instead.
        return static_cast<std::int64_t>(std::min<std::uint64_t>(number, std::numeric_limits<std::int64_t>::max()));
    }
    return std::nullopt;
}

std::optional<Json> MemberAt(const Json& document, const std::string& pointer)
{
    try {
        const Json::json_pointer at(pointer);
        // contains() is asked first because at() throws for a missing member. An empty pointer
        // names the whole document.
        if (document.contains(at)) {
            return document.at(at);
        }
    } catch (const Json::exception&) {
        // Not a JSON Pointer ("money", "/a/~2"): it names nothing.
    }
    return std::nullopt;
}

} // namespace karben::cli
