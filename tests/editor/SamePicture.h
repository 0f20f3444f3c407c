#pragma once

// Two pictures of the window compared pixel for pixel.

#include <QImage>
#include <QRegion>

#include <gtest/gtest.h>

namespace karben::test {

// Pixels inside `compared` that differ, and the first of them.
[[nodiscard]] ::testing::AssertionResult SamePicture(const QImage& expected, const QImage& actual,
                                                     const QRegion& compared);

} // namespace karben::test
