// Any bytes at all: the reader refuses them with a message naming the file,
// or accepts them, and then writing the model back gives exactly the bytes
// of the layout its counts describe, the input's first layoutSize bytes.

#include "FuzzSupport.h"

#include "savedata/SaveGame.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace karben;
using fuzz::ExactCopy;
using fuzz::Fault;

constexpr char kFileName[] = "Save.003";

ParseResult parseExactly(std::span<const std::uint8_t> input)
{
    const ExactCopy copy(input.data(), input.size());
    return ParseSaveGame(copy.bytes(), kFileName);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> input(data, size);
    const ParseResult parsed = parseExactly(input);

    if (!parsed.status) {
        if (parsed.status.message.find(kFileName) == std::string::npos) {
            Fault("a refusal does not name the file");
        }
        return 0;
    }

    const SaveGame& game = parsed.game;
    if (parsed.layoutSize < layout::kSmallestFileSize || parsed.layoutSize > size) {
        Fault("the layout size lies outside 409 bytes .. the input's length");
    }
    if (!IsConsistent(game)) {
        Fault("an accepted model's lists do not match its counts");
    }
    if (LayoutSize(game) != parsed.layoutSize) {
        Fault("LayoutSize differs from the bytes the reader took");
    }

    const std::vector<std::uint8_t> written = SerializeSaveGame(game);
    if (written.size() != parsed.layoutSize) {
        Fault("the writer gives another length than the layout read");
    }
    if (!std::equal(written.begin(), written.end(), input.begin())) {
        Fault("the writer changes a byte of the layout read");
    }

    // The check that guards a save must accept the very file that was loaded.
    if (!SameShape(input, game)) {
        Fault("SameShape refuses the file the model came from");
    }

    // The layout alone is a whole save; one byte less is not.
    const ParseResult layoutOnly = parseExactly(input.first(parsed.layoutSize));
    if (!layoutOnly.status || layoutOnly.layoutSize != parsed.layoutSize) {
        Fault("the input cut to its layout is not read the same");
    }
    if (parseExactly(input.first(parsed.layoutSize - 1)).status) {
        Fault("a save one byte shorter than its layout was accepted");
    }
    return 0;
}
