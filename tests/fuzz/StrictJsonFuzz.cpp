// Any text, read by the command line's own JSON reader and by nlohmann's
// parser: both take it or both refuse it; taken, the values are the same to
// the type of every number and the order of every member; refused, the
// message is nlohmann's. Read with the root array streamed, the elements
// handed over are the same, and a text read twice (refused by the fast
// reader) forgets what its first reading handed over. Read in pieces, as a
// file is, the text gives the same.

#include "FuzzSupport.h"

#include "cli/StrictJson.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using karben::cli::Json;
using karben::cli::JsonRead;
using karben::cli::JsonReader;
using karben::cli::ParseStrictJsonBy;
using karben::cli::StreamedArray;
using karben::fuzz::Fault;

// Equal with the same types: 1 and 1.0, or an unsigned and a signed 1, differ.
bool identical(const Json& a, const Json& b)
{
    if (a.type() != b.type()) {
        return false;
    }
    if (a.is_object()) {
        if (a.size() != b.size()) {
            return false;
        }
        for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
            if (i.key() != j.key() || !identical(i.value(), j.value())) {
                return false;
            }
        }
        return true;
    }
    if (a.is_array()) {
        if (a.size() != b.size()) {
            return false;
        }
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (!identical(a[i], b[i])) {
                return false;
            }
        }
        return true;
    }
    return a == b;
}

struct Streamed {
    JsonRead read;
    std::vector<std::pair<std::size_t, Json>> elements;
};

Streamed streamed(JsonReader reader, std::string_view text)
{
    Streamed result;
    const StreamedArray array{"", [&](std::size_t i, Json&& element) { result.elements.emplace_back(i, element); },
                              [&] { result.elements.clear(); }};
    result.read = ParseStrictJsonBy(reader, text, "f.json", &array);
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const karben::fuzz::ExactCopy copy(data, size);
    const std::string_view text(reinterpret_cast<const char*>(copy.bytes().data()), size);
    const JsonRead fast = ParseStrictJsonBy(JsonReader::Fast, text, "f.json");
    const JsonRead reference = ParseStrictJsonBy(JsonReader::Nlohmann, text, "f.json");
    if (fast.status.ok != reference.status.ok) {
        Fault("the fast reader and nlohmann disagree on whether the text is JSON");
    }
    if (fast.status.ok && !identical(fast.value, reference.value)) {
        Fault("the fast reader and nlohmann read different values");
    }
    // Read as a file is, in pieces of 1 to 16 bytes.
    const JsonRead pieces = karben::cli::ParseStrictJsonInPieces(text, size == 0 ? 1 : 1 + data[0] % 16, "f.json");
    if (pieces.status.ok != fast.status.ok || (pieces.status.ok && !identical(pieces.value, fast.value))) {
        Fault("read in pieces, the text is taken or read otherwise");
    }
    const JsonRead either = ParseStrictJsonBy(JsonReader::Either, text, "f.json");
    if (either.status.ok != reference.status.ok || either.status.message != reference.status.message) {
        Fault("a refused text does not get nlohmann's message");
    }
    const Streamed inTurn = streamed(JsonReader::Either, text);
    const Streamed byReference = streamed(JsonReader::Nlohmann, text);
    if (inTurn.read.status.message != byReference.read.status.message ||
        inTurn.elements.size() != byReference.elements.size()) {
        Fault("streamed, the elements or the message differ");
    }
    for (std::size_t i = 0; i < inTurn.elements.size(); ++i) {
        if (inTurn.elements[i].first != byReference.elements[i].first ||
            !identical(inTurn.elements[i].second, byReference.elements[i].second)) {
            Fault("streamed, an element differs");
        }
    }
    if (inTurn.read.status.ok && !identical(inTurn.read.value, byReference.read.value)) {
        Fault("streamed, what is left of the value differs");
    }
    return 0;
}
