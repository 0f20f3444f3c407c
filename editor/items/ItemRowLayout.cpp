#include "editor/items/ItemRowLayout.h"

#include <algorithm>
#include <climits>

namespace karben {

namespace {

int clampToInt(long long value)
{
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// What the controls of row 0 cover, top to bottom, and the row pitch.
struct RowBand {
    int top = 0;
    int bottom = 0;
    int pitch = 0;
};

struct RowSpan {
    int first = 0;
    int count = 0;
};

// The rows any of whose controls show in a viewport `viewport` pixels high
// while the rows' holder stands at `holderTop` twips. The pixels are those
// of the holder's top plus those of a control's top inside it, as each
// control is placed.
RowSpan rowsInView(const RowBand& band, int holderTop, int viewport, int rows, int limit)
{
    const long long origin = form::twipsToPixels(holderTop);
    const auto above = [&](long long row) { return origin + form::twipsToPixels(band.bottom + band.pitch * row) <= 0; };
    const auto below = [&](long long row) {
        return origin + form::twipsToPixels(band.top + band.pitch * row) >= viewport;
    };
    // From the twips, then to the pixel.
    long long first = std::max<long long>(0, (-static_cast<long long>(holderTop) - band.bottom) / band.pitch);
    while (first > 0 && !above(first - 1)) {
        --first;
    }
    while (first < rows && above(first)) {
        ++first;
    }
    int count = 0;
    while (first + count < rows && count < limit && !below(first + count)) {
        ++count;
    }
    return {static_cast<int>(first), count};
}

} // namespace

int ItemRowLayout::pitch() const
{
    return itemRowPitch(m_places[static_cast<std::size_t>(ItemRowPart::Name)].height);
}

form::TwipsRect ItemRowLayout::place(int row, ItemRowPart part) const
{
    form::TwipsRect place = m_places[static_cast<std::size_t>(part)];
    place.top = clampToInt(place.top + static_cast<long long>(pitch()) * row);
    return place;
}

std::size_t ItemRowLayout::poolSize(int viewportTwips) const
{
    const int rowPitch = pitch();
    return static_cast<std::size_t>((viewportTwips + rowPitch - 1) / rowPitch + 1);
}

std::vector<int> ItemRowLayout::rowsOfPool(int holderTop, int viewportPixels, int rows, std::size_t poolSize) const
{
    RowBand band{INT_MAX, INT_MIN, pitch()};
    for (const form::TwipsRect& place : m_places) {
        band.top = std::min(band.top, place.top);
        band.bottom = std::max(band.bottom, place.top + place.height);
    }
    // Beyond these rows a twips position no longer fits an int; the scroll
    // range never reaches them.
    const int placeable = std::min(rows, (INT_MAX - band.bottom) / band.pitch + 1);
    const RowSpan view = rowsInView(band, holderTop, viewportPixels, placeable, static_cast<int>(poolSize));
    std::vector<int> shown(poolSize, -1);
    for (std::size_t slot = 0; slot < poolSize; ++slot) {
        // Row k goes to pool row k % size: rows that stay in view keep their
        // controls, and with them the focus, the cursor and the selection.
        const int offset =
            static_cast<int>((slot + poolSize - static_cast<std::size_t>(view.first) % poolSize) % poolSize);
        if (offset < view.count) {
            shown[slot] = view.first + offset;
        }
    }
    return shown;
}

} // namespace karben
