// The digest against the FIPS 180-2 examples, and fed in pieces of every
// size, which crosses the 64-byte blocks at every place.

#include "fileio/Sha256.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace karben {
namespace {

std::span<const std::uint8_t> bytesOf(const std::string& text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(Sha256, GivesTheStandardsExamples)
{
    const struct {
        std::string input;
        const char* digest;
    } cases[] = {
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Sha256Hex(bytesOf(c.input)), c.digest) << c.input.substr(0, 20);
    }
}

TEST(Sha256, PiecesOfAnySizeGiveTheSameDigest)
{
    std::string text;
    for (int i = 0; i < 300; ++i) {
        text += static_cast<char>(i * 7 + 3);
    }
    const std::string whole = Sha256Hex(bytesOf(text));
    for (std::size_t piece = 1; piece <= 130; ++piece) {
        Sha256 sha;
        for (std::size_t at = 0; at < text.size(); at += piece) {
            sha.add(bytesOf(text.substr(at, piece)));
        }
        std::string hex;
        for (const std::uint8_t b : sha.finish()) {
            static constexpr char kHex[] = "0123456789abcdef";
            hex += kHex[b >> 4];
            hex += kHex[b & 15];
        }
        EXPECT_EQ(hex, whole) << piece;
    }
}

// The processor's SHA instructions, where it has them, and the portable code
// give the same digest at every length around the blocks' edges.
TEST(Sha256, BothWaysGiveTheSameDigest)
{
    std::vector<std::uint8_t> bytes(70'000);
    std::uint32_t seed = 12345;
    for (std::uint8_t& b : bytes) {
        seed = seed * 1103515245 + 12345;
        b = static_cast<std::uint8_t>(seed >> 16);
    }
    for (const std::size_t length : {0, 1, 55, 56, 63, 64, 65, 127, 128, 129, 1000, 4096, 65537, 70000}) {
        const std::span<const std::uint8_t> part(bytes.data(), length);
        UsePortableSha256(true);
        const std::string portable = Sha256Hex(part);
        UsePortableSha256(false);
        EXPECT_EQ(Sha256Hex(part), portable) << length;
    }
}

} // namespace
} // namespace karben
