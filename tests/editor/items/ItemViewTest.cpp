// The item panel pixel for pixel: after a load and at chosen scroll values,
// saves of 1, 7, 101 and 200 items must look exactly as the pictures in
// grabs/. They were first taken from the window with one control per row,
// and taken again where the lists got their narrow arrow (three-digit ids
// whole) and the boxes began to show the start of a wide text. The rows'
// viewport and the scroll bar are compared; the frame around them is the
// window style's, whose line runs through its caption.
// KARBEN_RECORD_GRABS=DIR writes the pictures to DIR instead of comparing.

#include "EditorTest.h"
#include "SamePicture.h"
#include "support/PlainName.h"

#include <QDir>
#include <QImage>
#include <QRegion>
#include <QScrollBar>

#include <algorithm>
#include <climits>
#include <vector>

namespace karben::test {
namespace {

// Known and unknown ids, a Hangul name, and quantities too wide for their box.
std::vector<ItemContents> GrabItems(int count)
{
    std::vector<ItemContents> items;
    for (int k = 0; k < count; ++k) {
        ItemContents item{(k * 7) % 136, k + 1};
        if (k % 4 == 1) {
            item.itemId = 5;
        } else if (k % 11 == 3) {
            item.itemId = 136 + k;
        } else if (k % 13 == 4) {
            item.itemId = INT_MIN + k;
        }
        if (k % 9 == 2) {
            item.amount = INT_MAX;
        } else if (k % 10 == 6) {
            item.amount = INT_MIN;
        }
        items.push_back(item);
    }
    return items;
}

struct Shot {
    QString name;
    QImage picture;
};

class ItemViewTest : public EditorTest, public ::testing::WithParamInterface<int> {
protected:
    [[nodiscard]] Shot shot(const QString& when) const
    {
        const QImage picture = control<QWidget>(QStringLiteral("Frame2"))->grab().toImage();
        return {QStringLiteral("items%1-%2.png").arg(GetParam()).arg(when),
                picture.convertToFormat(QImage::Format_RGB32)};
    }
};

TEST_P(ItemViewTest, LooksAsBeforeAtEveryScrollValue)
{
    const int count = GetParam();
    writeSave(1, BuildSaveFile(MakeContents(GrabItems(count))).bytes);
    startEditor();
    openSlot(1);
    ASSERT_TRUE(takeMessages().empty());

    // Right after the load the rows still stand 30 twips high; after any
    // scrolling value 0 puts them flush with the viewport. Small steps and
    // jumps, down and up, give rows new places and bring others into view.
    std::vector<Shot> shots = {shot(QStringLiteral("0-load"))};
    auto* scroll = control<QScrollBar>(QStringLiteral("VScroll1"));
    const int maximum = scroll->maximum();
    if (scroll->isEnabled()) {
        std::vector<int> values;
        for (const int value : {120, 1200, 2235, 3270, maximum / 2, maximum / 2 + 1380, maximum, maximum - 1035, 0}) {
            const int reached = std::clamp(value, 0, maximum);
            if (values.empty() || reached != values.back()) {
                values.push_back(reached);
            }
        }
        for (const int value : values) {
            scroll->setValue(value);
            shots.push_back(shot(QStringLiteral("%1-v%2").arg(shots.size()).arg(value)));
        }
    }

    // Device pixels: the grabs are taken at the screen's scale.
    const qreal scale = m_editor->devicePixelRatioF();
    const auto deviceRect = [&](const QString& name) {
        const QRect r = control<QWidget>(name)->geometry();
        return QRectF(QPointF(r.topLeft()) * scale, QSizeF(r.size()) * scale).toRect();
    };
    const QRegion compared =
        QRegion(deviceRect(QStringLiteral("picItemframe"))) + deviceRect(QStringLiteral("VScroll1"));

    const QString record = qEnvironmentVariable("KARBEN_RECORD_GRABS");
    for (const Shot& taken : shots) {
        if (!record.isEmpty()) {
            ASSERT_TRUE(taken.picture.save(QDir(record).filePath(taken.name))) << taken.name.toStdString();
            continue;
        }
        const QString file = QStringLiteral(KARBEN_GRAB_DIR "/") + taken.name;
        const QImage expected(file);
        ASSERT_FALSE(expected.isNull()) << "no picture " << file.toStdString();
        const ::testing::AssertionResult same =
            SamePicture(expected.convertToFormat(QImage::Format_RGB32), taken.picture, compared);
        if (!same) {
            // Beside the test program, to look at.
            (void)taken.picture.save(QStringLiteral(KARBEN_SCREENSHOT_DIR "/actual-") + taken.name);
        }
        EXPECT_TRUE(same) << taken.name.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(ItemView, ItemViewTest, ::testing::Values(1, 7, 101, 200),
                         [](const auto& info) { return "Items" + PlainNumber(info.param); });

} // namespace
} // namespace karben::test
