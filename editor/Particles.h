#pragma once

// The window's messages put their particles after names and numbers the
// same way the file layer does.

#include "textconv/KoreanParticle.h"

#include <QString>

namespace karben {

// `word` followed by the particle of the pair that fits its sound.
[[nodiscard]] inline QString withParticle(const QString& word, Particle particle)
{
    return word + QString::fromUtf8(ParticleFor(word.toStdString(), particle));
}

} // namespace karben
