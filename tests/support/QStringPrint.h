#pragma once

// GoogleTest prints a QString as the bytes of its object; this prints its
// text, so a failing Korean text reads as Korean. Found by argument-dependent
// lookup: QString lives in the global namespace, so this does too.

#include <QString>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
