// The window's icons are kept as pixels beside the PNG files they come from
// (the program shows them with no image reader); both must be the same. The
// style's extension arrows, read only when first drawn, are the base style's.

#include "app/icons/WindowIcon.h"
#include "app/icons/KarbenIcons.h"
#include "editor/form/WindowStyle.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>

namespace karben::test {
namespace {

struct IconCase {
    const char* file;
    int size;
    std::span<const std::uint32_t> pixels;
};

TEST(WindowIconTest, ThePixelsAreThoseOfThePngFiles)
{
    const IconCase cases[] = {{"karben-32.png", icons::kSize32, icons::kPixels32},
                              {"karben-16.png", icons::kSize16, icons::kPixels16}};
    for (const IconCase& c : cases) {
        const QImage png = QImage(QStringLiteral(KARBEN_ICON_DIR "/") + QString::fromLatin1(c.file))
                               .convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(png.size(), QSize(c.size, c.size)) << c.file;
        ASSERT_EQ(c.pixels.size(), static_cast<std::size_t>(c.size * c.size)) << c.file;
        int differing = 0;
        for (int y = 0; y < c.size; ++y) {
            for (int x = 0; x < c.size; ++x) {
                differing += png.pixel(x, y) != c.pixels[static_cast<std::size_t>(y * c.size + x)] ? 1 : 0;
            }
        }
        EXPECT_EQ(differing, 0) << c.file;
    }
}

// Every size that is installed, 16 to 256, is in the window's icon, each the
// installed file's pixels.
TEST(WindowIconTest, TheWindowIconHoldsEveryInstalledSize)
{
    const QIcon icon = icons::windowIcon();
    QList<int> sizes;
    for (const QSize& size : icon.availableSizes()) {
        EXPECT_EQ(size.width(), size.height());
        sizes << size.width();
    }
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, (QList<int>{16, 24, 32, 48, 64, 128, 256}));
    // A pixmap holds premultiplied pixels: compared so.
    const auto pixels = [](const QImage& image) { return image.convertToFormat(QImage::Format_ARGB32_Premultiplied); };
    for (const int size : icons::kFileSizes) {
        const QImage file = QImage(QStringLiteral(KARBEN_ICON_DIR "/hicolor/karben-%1.png").arg(size));
        ASSERT_EQ(file.size(), QSize(size, size)) << size;
        EXPECT_EQ(pixels(icon.pixmap(QSize(size, size), 1.0).toImage()), pixels(file)) << size;
    }
    EXPECT_EQ(pixels(icon.pixmap(QSize(16, 16), 1.0).toImage()),
              pixels(QImage(QStringLiteral(KARBEN_ICON_DIR "/karben-16.png"))));
    // Between the sizes, the next larger one scaled down; never more than 256.
    EXPECT_EQ(icon.pixmap(QSize(20, 20), 1.0).size(), QSize(20, 20));
    EXPECT_EQ(icon.actualSize(QSize(512, 512)), QSize(256, 256));
    EXPECT_EQ(icon.pixmap(QSize(512, 512), 1.0).size(), QSize(256, 256));
}

TEST(WindowIconTest, TheExtensionArrowsAreTheBaseStylesOwn)
{
    WindowStyle style(QStringLiteral("Fusion"));
    for (const QStyle::StandardPixmap which :
         {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton}) {
        const QIcon deferred = style.standardIcon(which);
        const QIcon own = style.baseStyle()->standardIcon(which);
        EXPECT_EQ(deferred.isNull(), own.isNull()) << which;
        EXPECT_EQ(deferred.availableSizes(), own.availableSizes()) << which;
        for (const int size : {8, 16, 32}) {
            EXPECT_EQ(deferred.actualSize(QSize(size, size)), own.actualSize(QSize(size, size))) << which;
            EXPECT_EQ(deferred.pixmap(size).toImage(), own.pixmap(size).toImage()) << which << " at " << size;
            EXPECT_EQ(deferred.pixmap(QSize(size, size), 2.0).toImage(), own.pixmap(QSize(size, size), 2.0).toImage())
                << which << " at " << size << " x2";
        }
    }
}

} // namespace
} // namespace karben::test
