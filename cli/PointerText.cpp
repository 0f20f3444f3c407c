/*
 * Keeps a text of up to 31 bytes inside the object, a longer one on the heap.
 */
#include "cli/PointerText.h"

#include <algorithm>

namespace karben::cli {

PointerText::PointerText(std::string_view text)
{
    if (text.size() <= m_inPlace.size()) {
        std::copy(text.begin(), text.end(), m_inPlace.begin());
        m_length = static_cast<std::uint8_t>(text.size());
    } else {
        m_long = std::make_unique<std::string>(text);
    }
}

PointerText& PointerText::operator=(const PointerText& other)
{
    // The copy is finished before the move replaces this object's text.
    if (this != &other) {
        *this = PointerText(other.view());
    }
    return *this;
}

} // namespace karben::cli
