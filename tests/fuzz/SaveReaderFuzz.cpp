// Any bytes at all: the reader refuses them with a message naming the file,
// or accepts them, and then writing the model back gives exactly the bytes
// of the layout its counts describe, the input's first layoutSize bytes.
// Read in chunks of any size, as the read step reads a file, the layout alone
// gives the same model, a refused input the same refusal; a source that
// fails part-way gives its own failure. Before a save, the comparison with
// the loaded model accepts the very bytes it came from and tells one changed
// byte of another shape (a count) from one of the same shape.

#include "FuzzSupport.h"

#include "savedata/LayoutStream.h"
#include "savedata/SaveFormat.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace karben;
using fuzz::ExactCopy;
using fuzz::Fault;

constexpr char kFileName[] = "Save.003";
constexpr char kSourceFailure[] = "Save.003: 읽기 오류";

ParseResult parseExactly(std::span<const std::uint8_t> input)
{
    const ExactCopy copy(input.data(), input.size());
    return ParseSaveGame(copy.bytes(), kFileName);
}

// Chunks of `chunk` bytes into a buffer of `buffer` bytes; the source fails
// when asked for anything at or past `failAt`.
ParseResult parseInChunks(std::span<const std::uint8_t> input, std::size_t chunk, std::size_t buffer,
                          std::size_t failAt)
{
    const ExactCopy copy(input.data(), input.size());
    std::vector<std::uint8_t> room(buffer);
    std::size_t given = 0;
    ChunkReader in(input.size(), room, [&](std::span<std::uint8_t> into, std::size_t& got) {
        got = std::min({chunk, into.size(), input.size() - given});
        if (got > 0 && given + got > failAt) {
            got = 0;
            return Status::failure(kSourceFailure);
        }
        std::copy_n(copy.bytes().begin() + static_cast<std::ptrdiff_t>(given), got, into.begin());
        given += got;
        return Status::success();
    });
    return ParseSaveStream(in, kFileName, std::uint64_t{1} << 40);
}

// Chunks from 1 byte to 2 KB, picked by the input; so is whether the source
// fails, and where.
void checkChunkedReading(std::span<const std::uint8_t> input, const ParseResult& whole)
{
    const std::uint8_t pick = input.empty() ? 0 : input[0];
    const std::size_t chunk = (std::size_t{1} << (pick % 12)) + pick / 12 % 3;
    const std::size_t buffer = 401 + (input.size() > 1 ? input[1] % 200 : 0);
    const std::uint8_t failPick = input.size() > 2 ? input[2] : 255;
    const bool fails = failPick < 128;
    const std::size_t failAt = fails ? failPick * input.size() / 128 : input.size();
    // Without a failure an accepted input is read as its layout alone, which
    // is a whole save by itself.
    const auto read = !fails && whole.status ? input.first(whole.layoutSize) : input;
    const ParseResult chunked = parseInChunks(read, chunk, buffer, failAt);

    if (!fails) {
        if (chunked.status.ok != whole.status.ok || chunked.status.message != whole.status.message ||
            chunked.layoutSize != whole.layoutSize) {
            Fault("read in chunks, the input gives another verdict");
        }
        if (whole.status && SerializeSaveGame(chunked.game) != SerializeSaveGame(whole.game)) {
            Fault("read in chunks, the input gives another model");
        }
        return;
    }
    // Its failure comes back when the layout needed the bytes; not when the
    // layout, with a chunk to spare, came first.
    if (!chunked.status && chunked.status.message != kSourceFailure && chunked.status.message != whole.status.message) {
        Fault("a failing source gives a third verdict");
    }
    if (!whole.status && chunked.status) {
        Fault("a failing source accepts what the whole input refuses");
    }
    if (whole.status && failAt >= whole.layoutSize + chunk && !chunked.status) {
        Fault("a source failing after the layout stopped the read");
    }
    if (whole.status && failAt < whole.layoutSize && chunked.status) {
        Fault("a source failing inside the layout was not noticed");
    }
}

// One byte of the layout changed, picked by the input: another shape when
// the changed bytes read as other counts, other bytes when they read alike.
void checkComparison(std::span<const std::uint8_t> input, const SaveGame& game, std::size_t layoutSize)
{
    if (CompareWithLoaded(input, game) != OnDisk::AsLoaded) {
        Fault("the comparison refuses the bytes the model came from");
    }
    std::vector<std::uint8_t> changed(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(layoutSize));
    const std::size_t at = (std::size_t{input[layoutSize - 1]} * 7919 + input[0]) % layoutSize;
    changed[at] ^= static_cast<std::uint8_t>(1 + input[at] % 255);

    const ParseResult reread = parseExactly(changed);
    const bool sameShape = reread.status && SameShape(reread.game, game) && reread.layoutSize == layoutSize;
    const OnDisk expected = sameShape ? OnDisk::OtherBytes : OnDisk::OtherShape;
    if (CompareWithLoaded(changed, game) != expected) {
        Fault("the comparison misjudges one changed byte");
    }
}

// The writer gives the bytes that were read, however it is asked for them.
void checkLayoutStream(std::span<const std::uint8_t> input, const SaveGame& game, std::size_t layoutSize)
{
    LayoutStream stream(game);
    if (stream.size() != layoutSize) {
        Fault("the writer gives another length than the layout read");
    }
    std::vector<std::uint8_t> out(layoutSize);
    const std::size_t piece = 1 + input[layoutSize / 2] % 509;
    for (std::size_t at = 0; at < layoutSize; at += piece) {
        stream.fill(at, std::span(out).subspan(at, std::min(piece, layoutSize - at)));
    }
    if (!std::equal(out.begin(), out.end(), input.begin())) {
        Fault("the writer changes a byte of the layout read");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> input(data, size);
    const ParseResult parsed = parseExactly(input);
    checkChunkedReading(input, parsed);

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

    checkLayoutStream(input, game, parsed.layoutSize);
    checkComparison(input, game, parsed.layoutSize);

    // One byte less than the layout is no save.
    if (parseExactly(input.first(parsed.layoutSize - 1)).status) {
        Fault("a save one byte shorter than its layout was accepted");
    }
    return 0;
}
