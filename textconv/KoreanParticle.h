#pragma once

// Korean particles that change with the sound before them: 이/가, 을/를,
// 은/는, 과/와, 으로/로. A message that puts one after a name or a number
// asks here which of the pair fits.

#include <string>
#include <string_view>

namespace karben {

enum class Particle {
    SubjectIga,    // 이 / 가
    ObjectEulReul, // 을 / 를
    TopicEunNeun,  // 은 / 는
    WithGwaWa,     // 과 / 와
    ToEuroRo,      // 으로 / 로 (로 also after ㄹ)
};

// The particle (UTF-8) that follows `word` (UTF-8) as it is read aloud:
// Hangul by its last syllable's final consonant, digits as read in Korean
// ("002" ends in 이, "10" in 십, "1000" in 천), Latin letters by their usual
// English sound. A text in brackets or quotes at the end is passed over the
// way a reader passes over it: before "(...)" the word outside counts,
// inside "..." the quoted text. Where nothing tells, both forms ("이(가)").
[[nodiscard]] std::string_view ParticleFor(std::string_view word, Particle particle);

// `word` followed by its particle.
[[nodiscard]] std::string WithParticle(std::string_view word, Particle particle);

} // namespace karben
