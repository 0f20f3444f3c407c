// The loaded window as a picture: the panels must be drawn, not a blank
// window, and on Linux it must be the README's picture, pixel for pixel, so
// the README never shows an older window.

#include "EditorTest.h"
#include "SamePicture.h"
#include "tools/DemoGame.h"

#include <QImage>
#include <QSet>

namespace karben::test {
namespace {

class ScreenshotTest : public EditorTest {};

TEST_F(ScreenshotTest, DemoSlotIsDrawnAsTheReadmeShowsIt)
{
    ASSERT_TRUE(demo::WriteDemoGame(m_dir.path()).ok);
    startEditor(false);
    openSlot(2);
    ASSERT_TRUE(takeMessages().empty());

    const QImage picture = m_editor->grab().toImage();
    const QString file = QStringLiteral(KARBEN_SCREENSHOT_DIR "/editor.png");
    ASSERT_TRUE(picture.save(file)) << file.toStdString();
    std::cout << "window picture: " << file.toStdString() << '\n';

    // The rows' blue and the save button's pink are in the picture, with the
    // many colours of rendered text; a blank or unpainted window has neither.
    const auto hasColour = [&](QRgb wanted) {
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                if ((picture.pixel(x, y) & 0xFFFFFF) == (wanted & 0xFFFFFF)) {
                    return true;
                }
            }
        }
        return false;
    };
    EXPECT_TRUE(hasColour(qRgb(128, 128, 255)));
    EXPECT_TRUE(hasColour(qRgb(255, 192, 192)));
    QSet<QRgb> colours;
    for (int y = 0; y < picture.height(); y += 2) {
        for (int x = 0; x < picture.width(); x += 2) {
            colours.insert(picture.pixel(x, y));
        }
    }
    EXPECT_GT(colours.size(), 20);

#ifndef _WIN32
    // Under Wine the window's fonts render otherwise.
    const QString readme = QStringLiteral(KARBEN_DOCS_DIR "/editor.png");
    const QImage expected(readme);
    ASSERT_FALSE(expected.isNull()) << readme.toStdString();
    const QImage actual = picture.convertToFormat(QImage::Format_RGB32);
    EXPECT_TRUE(SamePicture(expected.convertToFormat(QImage::Format_RGB32), actual, QRegion(actual.rect())))
        << "the window no longer looks like " << readme.toStdString() << "; where that is meant, copy "
        << file.toStdString() << " over it";
#endif
}

} // namespace
} // namespace karben::test
