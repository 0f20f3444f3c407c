#pragma once

// JSON read strictly: a duplicate key is refused (parsers keep the first or
// the last without a word), so is anything but whitespace after the value,
// and every error names file:line:column.

#include "fileio/Status.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <istream>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace karben::cli {

using Json = nlohmann::ordered_json;

struct JsonRead {
    Status status; // BadInput for text that is not strict JSON, CannotRead for the file
    Json value;
};

// A scalar of a streamed element, held without a JSON value of its own:
// a million patch operations or items cost no document nodes.
struct FlatValue {
    Json::value_t type = Json::value_t::null;
    bool boolean = false;
    std::int64_t integer = 0;
    std::uint64_t unsignedInteger = 0;
    double number = 0;
    std::string text; // a string's

    // The value as a document holds it.
    [[nodiscard]] Json json() &&;
};
using FlatMember = std::pair<std::string, FlatValue>;

// The elements of one array handed over one at a time as they are read,
// instead of kept: the root array (`key` empty), or the array that is the
// member `key` of the root object. That array is left empty in the value.
struct StreamedArray {
    std::string key;
    std::function<void(std::size_t index, Json&& element)> element;
    // Called when the text is read a second time, for its message: what the
    // elements of the first reading did is to be forgotten.
    std::function<void()> restart = nullptr;
    // When set, an element that is an object of scalars only comes here, its
    // members in order (keys unique), instead of to `element`.
    std::function<void(std::size_t index, std::span<FlatMember> members)> flat = nullptr;
};

// `shownName` goes into the messages.
[[nodiscard]] JsonRead ParseStrictJson(std::string_view text, const std::string& shownName,
                                       const StreamedArray* streamed = nullptr);
// Which reader reads: JsonScanner, and for a text it refuses nlohmann's
// parser, whose message is given (Either, what ParseStrictJson does); or one
// of them alone, for tests that compare the two.
enum class JsonReader { Either, Fast, Nlohmann };
[[nodiscard]] JsonRead ParseStrictJsonBy(JsonReader reader, std::string_view text, const std::string& shownName,
                                         const StreamedArray* streamed = nullptr);
// The fast reader alone, given the text at most `piece` bytes at a time as a
// file is read: for tests of tokens that straddle two reads.
[[nodiscard]] JsonRead ParseStrictJsonInPieces(std::string_view text, std::size_t piece, const std::string& shownName,
                                               const StreamedArray* streamed = nullptr);
[[nodiscard]] JsonRead ReadStrictJson(const std::string& path, const std::string& shownName,
                                      const StreamedArray* streamed = nullptr);

// Patches and edited dumps larger than this are not read.
inline constexpr std::size_t kMaxJsonSize = std::size_t{256} << 20;
// Nor a value nested deeper than this (a dump is four levels deep): comparing
// or printing a value goes down it level by level, and a far deeper one would
// run out of stack, on Windows first.
inline constexpr std::size_t kMaxJsonDepth = 512;

// The JSON text an operand names: a file, or standard input for "-".
[[nodiscard]] JsonRead ReadJsonOperand(const std::string& operand, std::istream* in,
                                       const StreamedArray* streamed = nullptr);

// The value of a JSON integer; nothing for a float (1.0, 1e3), a string or
// anything else. An integer beyond 64 bits is given as the largest one.
[[nodiscard]] std::optional<std::int64_t> StrictInteger(const Json& value);
[[nodiscard]] std::optional<std::int64_t> StrictInteger(const FlatValue& value);

// Equal as JSON Patch's test compares (RFC 6902 4.6): objects by their
// members whatever their order, arrays element by element, numbers by value.
[[nodiscard]] bool SameJson(const Json& a, const Json& b);

} // namespace karben::cli
