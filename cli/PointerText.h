#pragma once

// A change's JSON Pointer, kept in place when it fits (every field's pointer
// does), so that a million changes are not a million allocations.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace karben::cli {

class PointerText {
public:
    PointerText() = default;
    PointerText(std::string_view text); // not explicit: made from any text, as a std::string is
    PointerText(const std::string& text) : PointerText(std::string_view(text)) {}
    PointerText(const char* text) : PointerText(std::string_view(text)) {}
    PointerText(const PointerText& other) : PointerText(other.view()) {}
    PointerText& operator=(const PointerText& other);
    PointerText(PointerText&&) noexcept = default;
    PointerText& operator=(PointerText&&) noexcept = default;
    ~PointerText() = default;

    [[nodiscard]] std::string_view view() const
    {
        return m_long ? std::string_view(*m_long) : std::string_view(m_inPlace.data(), m_length);
    }
    operator std::string_view() const { return view(); } // read as the text it holds
    [[nodiscard]] std::string str() const { return std::string(view()); }
    friend bool operator==(const PointerText& a, const PointerText& b) { return a.view() == b.view(); }

private:
    std::array<char, 31> m_inPlace{};
    std::uint8_t m_length = 0;
    std::unique_ptr<std::string> m_long; // only past m_inPlace
};

} // namespace karben::cli
