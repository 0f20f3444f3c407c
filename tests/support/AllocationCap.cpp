// A count the reader forgot to check against the file would ask for gigabytes.
// Refusing any single request this large makes such a fault a clean test
// failure (std::bad_alloc) instead of a machine that swaps or an OOM kill.
// No test needs anywhere near this much.

#include <cstddef>
#include <cstdlib>
#include <new>

namespace {
constexpr std::size_t kLargestRequest = std::size_t{256} << 20;
}

void* operator new(std::size_t size)
{
    if (size > kLargestRequest) {
        throw std::bad_alloc();
    }
    if (void* block = std::malloc(size == 0 ? 1 : size)) {
        return block;
    }
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept
{
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}
