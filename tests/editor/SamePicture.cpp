/*
 * Counts the pixels that differ between two window pictures inside a region and reports the first
 * one, scanning row by row from the top left.
 */
#include "SamePicture.h"

namespace karben::test {

::testing::AssertionResult SamePicture(const QImage& expected, const QImage& actual, const QRegion& compared)
{
    // The loops run over the expected size, and pixel() needs coordinates inside both images, so
    // unequal sizes end here.
    if (expected.size() != actual.size()) {
        return ::testing::AssertionFailure() << "size " << actual.width() << "x" << actual.height() << " instead of "
                                             << expected.width() << "x" << expected.height();
    }
    int differing = 0;
    QPoint first;
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            if (compared.contains(QPoint(x, y)) && expected.pixel(x, y) != actual.pixel(x, y)) {
                // Runs before the count goes up, since a count of 0 marks the first difference.
                first = differing == 0 ? QPoint(x, y) : first;
                ++differing;
            }
        }
    }
    if (differing == 0) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << differing << " pixels differ, the first at (" << first.x() << ", "
                                         << first.y() << ")";
}

} // namespace karben::test
