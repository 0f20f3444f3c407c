/*
 * Computes SHA-256 over bytes that may arrive in pieces. The running state takes in whole 64-byte
 * blocks, and a shorter tail waits in the object until later bytes complete it. Blocks go through
 * either the processor's SHA instructions or plain C++; both leave the state words in the same
 * order, so one message may mix them. Finishing pads the message through the same input path, then
 * writes the state out as big-endian bytes.
 */
#include "fileio/Sha256.h"

#include <algorithm>
#include <atomic>
#include <cstring>

// The processor's SHA instructions, where it has them: a version of a large
// save is hashed whole before every write over it.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define KARBEN_SHA_NI 1
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace karben {

namespace {

constexpr std::array<std::uint32_t, 64> kRound = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// n must stay within 1 to 31, since a shift by 32 is undefined; the callers pass constants from 2
// to 25.
constexpr std::uint32_t rotr(std::uint32_t x, int n)
{
    return (x >> n) | (x << (32 - n));
}

// Read on each add(), so a change takes effect even for a digest already under way.
std::atomic<bool> g_portableOnly{false};

#ifdef KARBEN_SHA_NI

// Leaf 1 reports SSSE3 and SSE4.1, leaf 7 the SHA extension. All three are needed, because the
// function below is built for them and would fault on a processor lacking one.
bool hasShaInstructions()
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid(1, &a, &b, &c, &d) == 0 || (c & bit_SSSE3) == 0 || (c & bit_SSE4_1) == 0) {
        return false;
    }
    return __get_cpuid_count(7, 0, &a, &b, &c, &d) != 0 && (b & bit_SHA) != 0;
}

// `blocks` 64-byte blocks into the state, four rounds per pair of
// instructions; the state is kept as ABEF and CDGH, as they want it.
__attribute__((target("sha,sse4.1,ssse3"))) void compressWithShaNi(std::array<std::uint32_t, 8>& state,
                                                                   const std::uint8_t* data, std::size_t blocks)
{
    // Reverses the bytes within each 32-bit lane: message words are big-endian, the processor
    // little-endian.
    const __m128i byteSwap = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
    __m128i cdab = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&state[0])), 0xB1);
    // Despite its name this holds EFGH, high word first, until the blend below puts CD in the
    // upper half.
    __m128i cdgh = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&state[4])), 0x1B);
    __m128i abef = _mm_alignr_epi8(cdab, cdgh, 8);
    cdgh = _mm_blend_epi16(cdgh, cdab, 0xF0);
    for (; blocks > 0; --blocks, data += 64) {
        const __m128i abefBefore = abef;
        const __m128i cdghBefore = cdgh;
        __m128i w[4];
        for (std::size_t k = 0; k < 4; ++k) {
            w[k] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * k)), byteSwap);
        }
        // Sixteen groups of four rounds, with w as a ring of the latest 16 words. Group 0 replaces
        // words 0-3 with 16-19, made from words 0-15; the last four groups need no successors.
        for (std::size_t group = 0; group < 16; ++group) {
            const __m128i message =
                _mm_add_epi32(w[group & 3], _mm_loadu_si128(reinterpret_cast<const __m128i*>(&kRound[4 * group])));
            // Each instruction does two rounds and returns the new ABEF, while the old ABEF
            // becomes CDGH. The variables therefore swap roles and are back in place after the
            // second call, which takes the upper two message words.
            cdgh = _mm_sha256rnds2_epu32(cdgh, abef, message);
            abef = _mm_sha256rnds2_epu32(abef, cdgh, _mm_shuffle_epi32(message, 0x0E));
            if (group < 12) {
                // The words of group + 4 take this group's place.
                const __m128i next = _mm_add_epi32(_mm_sha256msg1_epu32(w[group & 3], w[(group + 1) & 3]),
                                                   _mm_alignr_epi8(w[(group + 3) & 3], w[(group + 2) & 3], 4));
                w[group & 3] = _mm_sha256msg2_epu32(next, w[(group + 3) & 3]);
            }
        }
        abef = _mm_add_epi32(abef, abefBefore);
        cdgh = _mm_add_epi32(cdgh, cdghBefore);
    }
    const __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
    const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[0]), _mm_blend_epi16(feba, dchg, 0xF0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[4]), _mm_alignr_epi8(dchg, feba, 8));
}

// Until this initializer has run it reads as false, so hashing during another file's static
// initialization takes the portable path.
const bool kHasShaInstructions = hasShaInstructions();

#endif

} // namespace

Sha256::Sha256()
    : m_state{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19}
{}

void Sha256::compress(const std::uint8_t* block)
{
    std::array<std::uint32_t, 64> w{};
    for (std::size_t i = 0; i < 16; ++i) {
        w[i] = std::uint32_t(block[4 * i]) << 24 | std::uint32_t(block[4 * i + 1]) << 16 |
            std::uint32_t(block[4 * i + 2]) << 8 | std::uint32_t(block[4 * i + 3]);
    }
    // Each word depends on words up to 16 places back, so the schedule must be filled in ascending
    // order.
    for (std::size_t i = 16; i < 64; ++i) {
        const std::uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const std::uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    std::uint32_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];
    std::uint32_t e = m_state[4], f = m_state[5], g = m_state[6], h = m_state[7];
    for (std::size_t i = 0; i < 64; ++i) {
        const std::uint32_t s1 = rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25);
        const std::uint32_t choose = (e & f) ^ (~e & g);
        const std::uint32_t t1 = h + s1 + choose + kRound[i] + w[i];
        const std::uint32_t s0 = rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22);
        const std::uint32_t majority = (a & b) ^ (a & c) ^ (b & c);
        const std::uint32_t t2 = s0 + majority;
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    m_state[0] += a;
    m_state[1] += b;
    m_state[2] += c;
    m_state[3] += d;
    m_state[4] += e;
    m_state[5] += f;
    m_state[6] += g;
    m_state[7] += h;
}

// Between calls m_used stays below 64. With 100 bytes added first, 64 are compressed and 36 wait;
// 30 more give 28 to complete that block, and the last 2 start the next.
void Sha256::add(std::span<const std::uint8_t> bytes)
{
    m_length += bytes.size();
    std::size_t at = 0;
    if (m_used > 0) {
        const std::size_t take = std::min(bytes.size(), m_block.size() - m_used);
        std::memcpy(m_block.data() + m_used, bytes.data(), take);
        m_used += take;
        at = take;
        if (m_used < m_block.size()) {
            // Going on would set m_used to 0 below and lose the bytes gathered so far.
            return;
        }
        compress(m_block.data());
    }
    const std::size_t blocks = (bytes.size() - at) / m_block.size();
#ifdef KARBEN_SHA_NI
    if (kHasShaInstructions && !g_portableOnly) {
        compressWithShaNi(m_state, bytes.data() + at, blocks);
        at += blocks * m_block.size();
    }
#endif
    // After the SHA instructions less than a block is left, so this loop then does nothing.
    for (; bytes.size() - at >= m_block.size(); at += m_block.size()) {
        compress(bytes.data() + at);
    }
    std::memcpy(m_block.data(), bytes.data() + at, bytes.size() - at);
    m_used = bytes.size() - at;
}

std::array<std::uint8_t, 32> Sha256::finish()
{
    // Taken before padding, because add() counts the padding bytes in m_length too.
    const std::uint64_t bits = m_length * 8;
    const std::uint8_t one = 0x80;
    add({&one, 1});
    const std::uint8_t zero = 0;
    // Leaves exactly 8 bytes for the length. A 3-byte message gets 52 zeros; one of 60 bytes has
    // no room left, so 3 zeros close its block and 56 more start another.
    while (m_used != 56) {
        add({&zero, 1});
    }
    std::array<std::uint8_t, 8> length{};
    for (std::size_t i = 0; i < 8; ++i) {
        length[i] = static_cast<std::uint8_t>(bits >> (56 - 8 * i));
    }
    // Fills the block to 64 bytes, which makes add() compress it; only then is m_state the digest.
    add(length);
    std::array<std::uint8_t, 32> digest{};
    for (std::size_t i = 0; i < 8; ++i) {
        for (std::size_t j = 0; j < 4; ++j) {
            digest[4 * i + j] = static_cast<std::uint8_t>(m_state[i] >> (24 - 8 * j));
        }
    }
    return digest;
}

void UsePortableSha256(bool portable)
{
    g_portableOnly = portable;
}

// Two digits per byte, high half first, so 0x0a gives "0a" and the text is 64 characters long,
// also for empty input.
std::string Sha256Hex(std::span<const std::uint8_t> bytes)
{
    Sha256 sha;
    sha.add(bytes);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    for (const std::uint8_t b : sha.finish()) {
        text += kHex[b >> 4];
        text += kHex[b & 15];
    }
    return text;
}

} // namespace karben
