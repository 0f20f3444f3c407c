#pragma once

#include <cstddef>
#include <iterator>
#include <memory>
#include <type_traits>
#include <vector>

namespace karben {

// What a list gets when room is made for entries that a read fills in next.
struct Unfilled {
    // Only for vector's insert into the middle of a list, which
    // AppendUnfilled never does; an entry made this way is all zeros.
    template <class T>
    operator T() const
    {
        return T{};
    }
};

// std::allocator, except that an entry made from `Unfilled` is left as the
// memory holds it. Everything else (resize, emplace_back, copies) builds
// entries as a plain std::vector does.
template <class T>
struct EntryAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = EntryAllocator<U>;
    };

    EntryAllocator() = default;
    template <class U>
    EntryAllocator(const EntryAllocator<U>& /*other*/) noexcept
    {}

    template <class U>
    void construct(U* /*at*/, Unfilled /*tag*/) noexcept
    {
        // Only plain bytes may be filled in afterwards.
        static_assert(std::is_trivially_copyable_v<U> && std::is_trivially_destructible_v<U>);
    }
};

// The model's lists of fixed-size records.
template <class T>
using EntryList = std::vector<T, EntryAllocator<T>>;

// `Unfilled` as many times as it counts.
class UnfilledRun {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Unfilled;
    using difference_type = std::ptrdiff_t;
    using pointer = const Unfilled*;
    using reference = Unfilled;

    UnfilledRun() = default;
    explicit UnfilledRun(std::size_t at) : m_at(at) {}
    Unfilled operator*() const { return {}; }
    UnfilledRun& operator++()
    {
        ++m_at;
        return *this;
    }
    UnfilledRun operator++(int)
    {
        UnfilledRun before = *this;
        ++m_at;
        return before;
    }
    bool operator==(const UnfilledRun& other) const = default;

private:
    std::size_t m_at = 0;
};

// `count` entries of room at the end of `list`, not written: the caller
// fills every byte of them before anything reads them. No zero fill first,
// which for a million items would cost as much as reading them.
template <class T>
void AppendUnfilled(EntryList<T>& list, std::size_t count)
{
    list.insert(list.end(), UnfilledRun(0), UnfilledRun(count));
}

} // namespace karben
