// The window's layout: twips rectangles and their pixels, captions, fonts,
// colours, the frame, the menu and the tab order.

#include "EditorTest.h"
#include "editor/form/WindowStyle.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionGroupBox>
#include <QTest>
#include <QWindow>

#include <cmath>

namespace karben::test {
namespace {

using form::TwipsRect;

struct PlacedControl {
    const char* name;
    TwipsRect twips;
    QRect pixels; // at 96 dots per inch: edges to the nearest pixel, so neighbours never drift apart
};

// From the layout table, inside each control's own container.
const PlacedControl kPlaced[] = {
    {"Frame2", {120, 3435, 4815, 2895}, {8, 229, 321, 193}},
    {"picItemframe", {105, 210, 4335, 2535}, {7, 14, 289, 169}},
    {"picItem", {0, -30, 4335, 585}, {0, -2, 289, 39}},
    {"cboItem(0)", {120, 105, 705, 300}, {8, 7, 47, 20}},
    {"txtItemName(0)", {855, 105, 2280, 285}, {57, 7, 152, 19}},
    {"txtItemAmount(0)", {3735, 105, 510, 285}, {249, 7, 34, 19}},
    {"VScroll1", {4440, 210, 255, 2535}, {296, 14, 17, 169}},
    {"Text1", {7080, 4350, 1935, 525}, {472, 290, 129, 35}},
    {"Command1", {6855, 5010, 2160, 600}, {457, 334, 144, 40}},
    {"Command2", {6855, 5715, 2160, 600}, {457, 381, 144, 40}},
    {"Frame1(0)", {120, 120, 1695, 3270}, {8, 8, 113, 218}},
    {"Frame1(1)", {1920, 120, 1695, 3270}, {128, 8, 113, 218}},
    {"Frame1(4)", {7320, 120, 1695, 3270}, {488, 8, 113, 218}},
    {"txtVal1(0)", {840, 202, 765, 270}, {56, 13, 51, 18}},
    {"txtVal1(13)", {840, 195, 765, 270}, {56, 13, 51, 18}},
    {"txtVal1(26)", {840, 210, 765, 270}, {56, 14, 51, 18}},
    {"txtVal1(52)", {840, 210, 765, 270}, {56, 14, 51, 18}},
    {"txtVal1(1)", {840, 510, 765, 270}, {56, 34, 51, 18}},
    {"txtVal1(61)", {840, 2910, 765, 270}, {56, 194, 51, 18}},
    {"Label1(0)", {105, 255, 690, 165}, {7, 17, 46, 11}},
    {"Label1(13)", {105, 1170, 690, 165}, {7, 78, 46, 11}}, // panel 1, j = 3: the 315 step
    {"Label1(23)", {105, 1185, 690, 165}, {7, 79, 46, 11}}, // panel 2, j = 3
    {"Label1(40)", {105, 285, 690, 165}, {7, 19, 46, 11}},  // panel 4, j = 0
    {"Label1(49)", {105, 3000, 690, 165}, {7, 200, 46, 11}},
};

TEST(TwipsToPixels, RoundsToTheNearestPixel)
{
    const std::pair<int, int> cases[] = {{0, 0},
                                         {7, 0},
                                         {8, 1},
                                         {15, 1},
                                         {22, 1},
                                         {23, 2},
                                         {-7, 0},
                                         {-8, -1},
                                         {-30, -2},
                                         {202, 13},
                                         {210, 14},
                                         {9135, 609},
                                         {6435, 429},
                                         {INT32_MAX, 143165576},
                                         {-INT32_MAX, -143165576}};
    for (const auto& [twips, pixels] : cases) {
        EXPECT_EQ(form::twipsToPixels(twips), pixels) << twips;
    }
}

class LayoutTest : public EditorTest {};

TEST_F(LayoutTest, ControlsStandWhereTheLayoutPutsThem)
{
    startEditor();
    for (const PlacedControl& placed : kPlaced) {
        const auto* widget = control<QWidget>(QString::fromUtf8(placed.name));
        EXPECT_EQ(form::twipsRect(widget), placed.twips) << placed.name;
        EXPECT_EQ(widget->geometry(), placed.pixels) << placed.name;
    }
    // Labels that size themselves keep the edge their alignment names.
    const TwipsRect quantity = form::twipsRect(control<QLabel>(QStringLiteral("lblItem(0)")));
    EXPECT_EQ(quantity.left, 3300);
    EXPECT_EQ(quantity.top, 165);
    EXPECT_LE(quantity.left + quantity.width, 3735) << "the caption runs into the quantity box";
    const TwipsRect money = form::twipsRect(control<QLabel>(QStringLiteral("Label1(50)")));
    EXPECT_EQ(money.left + money.width, 5820 + 1215);
    EXPECT_EQ(money.top, 4410);
}

TEST_F(LayoutTest, ControlArraysHaveTheirIndicesAndGaps)
{
    startEditor();
    const char* const captions[] = {"현재 HP", "최대 HP", "현재 AP", "현재 AP", "현재 XP",
                                    "현재 XP", "경험치",  "ATT",     "DEF",     "DEX"};
    for (int panel = 0; panel < 5; ++panel) {
        for (int j = 0; j < 10; ++j) {
            EXPECT_TRUE(hasControl(QStringLiteral("txtVal1(%1)").arg(13 * panel + j)));
            EXPECT_EQ(control<QLabel>(QStringLiteral("Label1(%1)").arg(10 * panel + j))->text(),
                      QString::fromUtf8(captions[j]));
        }
        for (int gap = 10; gap < 13; ++gap) {
            EXPECT_FALSE(hasControl(QStringLiteral("txtVal1(%1)").arg(13 * panel + gap)));
        }
    }
    EXPECT_EQ(control<QLabel>(QStringLiteral("Label1(50)"))->text(), QStringLiteral("소지금"));
    for (const char* absent : {"Frame1(5)", "Label1(51)", "txtVal1(62)", "cboItem(1)", "txtItemName(1)"}) {
        EXPECT_FALSE(hasControl(QString::fromUtf8(absent))) << absent;
    }
    EXPECT_TRUE(box(QStringLiteral("txtItemName(0)"))->isReadOnly());
    EXPECT_FALSE(box(QStringLiteral("txtItemAmount(0)"))->isReadOnly());
    EXPECT_FALSE(control<QComboBox>(QStringLiteral("cboItem(0)"))->isEditable());
}

TEST_F(LayoutTest, LargeKoreanFontsWhereTheLayoutNamesThem)
{
    startEditor();
    struct FontCase {
        const char* name;
        bool bold;
    };
    for (const FontCase& wanted : {FontCase{"Text1", false}, FontCase{"Label1(50)", false}, FontCase{"Command1", false},
                                   FontCase{"Command2", true}}) {
        const QFont font = control<QWidget>(QString::fromUtf8(wanted.name))->font();
        EXPECT_EQ(font.family(), QStringLiteral("굴림")) << wanted.name;
        EXPECT_DOUBLE_EQ(font.pointSizeF(), 20.25) << wanted.name;
        EXPECT_EQ(font.bold(), wanted.bold) << wanted.name;
        EXPECT_FALSE(font.italic() || font.underline() || font.strikeOut()) << wanted.name;
        // Whatever family stands in for 굴림 has Hangul.
        EXPECT_TRUE(QFontMetrics(font).inFontUcs4(U'가')) << QFontInfo(font).family().toStdString();
    }
    const QFont plain = control<QLabel>(QStringLiteral("Label1(0)"))->font();
    EXPECT_LT(plain.pointSizeF(), 20.25);
    EXPECT_TRUE(QFontMetrics(plain).inFontUcs4(U'현'));
}

// The scripts install Baekmuk Gulim; where Windows' own Korean fonts are
// missing (Linux, Wine) it must be the family that stands in, not another
// Korean font: with NanumGothic, Windows' renderer clips captions such as
// "현재" and "수량:".
TEST_F(LayoutTest, CaptionsUseAFontWithTheMetricsOfGulim)
{
    startEditor();
    for (const char* name : {"Label1(0)", "Label1(50)", "Command2"}) {
        const QString family = QFontInfo(control<QWidget>(QString::fromUtf8(name))->font()).family();
        EXPECT_TRUE(family == QStringLiteral("Gulim") || family == QStringLiteral("Malgun Gothic") ||
                    family == QStringLiteral("Baekmuk Gulim"))
            << name << ": " << family.toStdString();
    }
}

// "저장" is a coloured button: the classic raised face in its own colour,
// whatever the application's style, with its bold font. The reference is
// that face: light outer edges at the top and left, dark ones at the bottom
// and right, the colour between, and the bevel sunk while it is pressed.
TEST_F(LayoutTest, SaveButtonIsARaisedFaceInItsColour)
{
    startEditor();
    auto* button = control<QPushButton>(QStringLiteral("Command2"));
    button->show();
    EXPECT_TRUE(button->styleSheet().isEmpty());
    EXPECT_TRUE(button->font().bold());
    EXPECT_EQ(QFontInfo(button->font()).weight(), QFont::Bold);

    const QColor face(255, 192, 192);
    const auto lightness = [](const QColor& colour) { return colour.red() + colour.green() + colour.blue(); };
    for (const bool pressed : {false, true}) {
        button->setDown(pressed);
        const QImage shown = button->grab().toImage();
        const int w = shown.width();
        const int h = shown.height();
        const std::string state = pressed ? "pressed" : "raised";
        // A point on the face away from the caption and the bevel.
        EXPECT_EQ(shown.pixelColor(w / 10, h / 2), face) << state;
        const int top = lightness(shown.pixelColor(w / 2, 0));
        const int left = lightness(shown.pixelColor(0, h / 2));
        const int bottom = lightness(shown.pixelColor(w / 2, h - 1));
        const int right = lightness(shown.pixelColor(w - 1, h / 2));
        if (pressed) {
            EXPECT_LT(top, lightness(face)) << state;
            EXPECT_LT(left, lightness(face)) << state;
        } else {
            EXPECT_GT(top, lightness(face)) << state;
            EXPECT_GT(left, lightness(face)) << state;
            EXPECT_LT(bottom, lightness(face)) << state;
            EXPECT_LT(right, lightness(face)) << state;
        }
    }
    button->setDown(false);
}

TEST_F(LayoutTest, ItemViewportAndRowsHaveTheirColours)
{
    writeSave(1, BuildSaveFile(MakeContents(NumberedItems(1))).bytes);
    startEditor();
    openSlot(1);
    auto* viewport = control<QWidget>(QStringLiteral("picItemframe"));
    const QImage picture = viewport->grab().toImage();
    // Rows on top, the viewport's own colour below them.
    EXPECT_EQ(picture.pixelColor(2, 4), QColor(128, 128, 255));
    EXPECT_EQ(picture.pixelColor(2, picture.height() - 3), QColor(255, 128, 128));
}

TEST_F(LayoutTest, WindowIsFixedCentredAndWithoutMinimizeOrMaximize)
{
    startEditor();
    EXPECT_EQ(m_editor->centralWidget()->size(), QSize(609, 429));
    EXPECT_EQ(m_editor->minimumSize(), m_editor->maximumSize());
    EXPECT_EQ(m_editor->size().height(), 429 + m_editor->menuBar()->height());

    const Qt::WindowFlags flags = m_editor->windowFlags();
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);

    EXPECT_TRUE(flags & Qt::MSWindowsFixedSizeDialogHint); // no sizing frame on Windows

    const QPoint screenCentre = m_editor->screen()->availableGeometry().center();
    const QPoint centre = m_editor->frameGeometry().center();
    EXPECT_LE((centre - screenCentre).manhattanLength(), 2);

    // Neither a resize nor a maximize or full-screen request changes it.
    const QRect placed = m_editor->geometry();
    m_editor->resize(800, 700);
    QTest::qWait(20);
    EXPECT_EQ(m_editor->geometry(), placed);
    // Sized from outside, as the system sizes a native window.
    m_editor->windowHandle()->resize(800, 700);
    QTest::qWait(50);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return m_editor->size() == placed.size() && m_editor->windowHandle()->size() == placed.size(); }, 1000))
        << m_editor->windowHandle()->width() << "x" << m_editor->windowHandle()->height();
    for (const Qt::WindowState request : {Qt::WindowMaximized, Qt::WindowFullScreen}) {
        m_editor->setWindowState(request);
        QTest::qWait(20);
        EXPECT_FALSE(m_editor->windowState() & request) << request;
        EXPECT_EQ(m_editor->geometry().size(), placed.size()) << request;
    }
}

// The whole window, frame included, is centred: a title bar above the client
// area moves the client area down by half its height.
TEST(CentredFrameTopLeft, CentresTheFrameAndKeepsItOnTheScreen)
{
    struct Case {
        QRect available;
        QSize client;
        QMargins frame;
        QPoint topLeft;
    };
    const Case cases[] = {
        {{0, 0, 1024, 768}, {609, 450}, {}, {207, 159}},
        // A title bar of 18 pixels and borders of 1: the frame is 611 x 469.
        {{0, 0, 1024, 768}, {609, 450}, {1, 18, 1, 1}, {206, 149}},
        // A panel above the available area.
        {{0, 30, 1024, 738}, {609, 450}, {4, 24, 4, 4}, {203, 160}},
        // Larger than the screen: its top-left corner stays on it.
        {{0, 0, 640, 480}, {700, 500}, {4, 24, 4, 4}, {0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CentredFrameTopLeft(c.available, c.client, c.frame), c.topLeft)
            << c.frame.top() << " on " << c.available.width() << "x" << c.available.height();
    }
}

// The frame's line and caption stay clear of the controls inside it, and a
// caption wider than its panel is cut inside the panel.
TEST_F(LayoutTest, FrameCaptionsAndLinesCrossNoControl)
{
    std::vector<CharacterContents> characters;
    for (int i = 0; i < 5; ++i) {
        characters.push_back(Character(i == 1 ? std::string(40, '\xFF') : "Name" + std::to_string(i), i));
    }
    writeSave(1, BuildSaveFile(MakeContents(NumberedItems(3), characters)).bytes);
    startEditor();
    openSlot(1);

    QList<QGroupBox*> frames;
    for (int panel = 0; panel < 5; ++panel) {
        frames << control<QGroupBox>(QStringLiteral("Frame1(%1)").arg(panel));
    }
    frames << control<QGroupBox>(QStringLiteral("Frame2"));
    for (const QGroupBox* frame : frames) {
        QStyleOptionGroupBox option;
        option.initFrom(frame);
        option.text = frame->title();
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        const QStyle* style = frame->style();
        const QRect line = style->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxFrame, frame);
        const QRect caption = style->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, frame);
        const std::string name = frame->objectName().toStdString();
        EXPECT_GE(caption.left(), 0) << name;
        EXPECT_LE(caption.right(), frame->width() - 1) << name;
        // The caption is drawn in its rectangle, cut with an ellipsis where it does not fit.
        const QString shown = WindowStyle::shownCaption(option);
        EXPECT_LE(option.fontMetrics.horizontalAdvance(shown), caption.width()) << name;
        EXPECT_TRUE(shown.startsWith(frame->title().left(1))) << name;
        for (const QWidget* child : frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            const QRect inside = child->geometry();
            // The top line is two pixels thick (etched).
            EXPECT_LT(line.top() + 1, inside.top()) << name << " / " << child->objectName().toStdString();
            EXPECT_FALSE(caption.intersects(inside)) << name << " / " << child->objectName().toStdString();
        }
    }
    const QGroupBox* wide = frames[1];
    QStyleOptionGroupBox option;
    option.initFrom(wide);
    option.text = wide->title();
    EXPECT_NE(WindowStyle::shownCaption(option), wide->title());
    EXPECT_EQ(wide->title().size(), 40); // the whole name stays the frame's title
}

TEST_F(LayoutTest, MenuHoldsSixSlotsWithControlDigitShortcuts)
{
    startEditor();
    const QList<QAction*> menus = m_editor->menuBar()->actions();
    ASSERT_EQ(menus.size(), 1);
    EXPECT_EQ(menus[0]->text(), QStringLiteral("파일 열기"));
    const QList<QAction*> entries = menus[0]->menu()->actions();
    // The six slots, a separator, then any save, the game folder and the
    // way back, which waits for a save with versions.
    ASSERT_EQ(entries.size(), 10);
    EXPECT_EQ(entries[9]->objectName(), QStringLiteral("mnuRestoreVersion"));
    EXPECT_EQ(entries[9]->text(), QStringLiteral("이전 버전으로 되돌리기…"));
    EXPECT_FALSE(entries[9]->isEnabled());
    EXPECT_TRUE(entries[6]->isSeparator());
    EXPECT_EQ(entries[7]->objectName(), QStringLiteral("mnuOpenOther"));
    EXPECT_EQ(entries[7]->text(), QStringLiteral("다른 세이브 파일 열기…"));
    EXPECT_EQ(entries[7]->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
    EXPECT_EQ(entries[8]->objectName(), QStringLiteral("mnuGameFolder"));
    EXPECT_EQ(entries[8]->text(), QStringLiteral("게임 폴더 바꾸기…"));
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(entries[k]->objectName(), QStringLiteral("mnuOpenFile(%1)").arg(k));
        EXPECT_EQ(entries[k]->text(), QStringLiteral("%1번 세이브파일 열기").arg(k + 1));
        EXPECT_EQ(entries[k]->shortcut(), QKeySequence(QStringLiteral("Ctrl+%1").arg(k + 1)));
        EXPECT_FALSE(entries[k]->isCheckable());
        EXPECT_TRUE(entries[k]->isEnabled() && entries[k]->isVisible());
    }
}

TEST_F(LayoutTest, TabGoesFromMoneyToButtonsToPanelsToItems)
{
    SaveContents contents = MakeContents(NumberedItems(7));
    for (int i = 0; i < 5; ++i) {
        contents.characters.push_back(Character("P" + std::to_string(i), 100 * i));
    }
    writeSave(1, BuildSaveFile(contents).bytes);
    startEditor();
    openSlot(1);
    m_editor->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_editor.get()));

    QStringList expected = {QStringLiteral("Command1"), QStringLiteral("Command2")};
    for (int panel = 0; panel < 5; ++panel) {
        for (int j = 0; j < 10; ++j) {
            expected << QStringLiteral("txtVal1(%1)").arg(13 * panel + j);
        }
    }
    expected << QStringLiteral("VScroll1");
    for (int row = 0; row < 7; ++row) {
        expected << QStringLiteral("cboItem(%1)").arg(row) << QStringLiteral("txtItemName(%1)").arg(row)
                 << QStringLiteral("txtItemAmount(%1)").arg(row);
    }
    expected << QStringLiteral("Text1");

    box(QStringLiteral("Text1"))->setFocus(Qt::TabFocusReason);
    QStringList visited;
    for (qsizetype step = 0; step < expected.size(); ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget()->objectName();
    }
    EXPECT_EQ(visited, expected);
}

// Runs once more under QT_SCALE_FACTOR=1.5 (see CMakeLists.txt): the twips
// and the device-independent pixels stay, the device pixels scale.
class HighDpiTest : public EditorTest {};

TEST_F(HighDpiTest, TwipsStayAndDevicePixelsScale)
{
    writeSave(1, BuildSaveFile(MakeContents(NumberedItems(7), {Character("A", 1)})).bytes);
    startEditor();
    openSlot(1);

    const double factor =
        qEnvironmentVariableIsSet("QT_SCALE_FACTOR") ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble() : 1.0;
    EXPECT_DOUBLE_EQ(m_editor->devicePixelRatioF(), factor);
    const auto* viewport = control<QWidget>(QStringLiteral("picItemframe"));
    for (const PlacedControl& placed : kPlaced) {
        const QString name = QString::fromUtf8(placed.name);
        if (name == QStringLiteral("picItem")) {
            continue; // its height follows the rows
        }
        const auto* widget = control<QWidget>(name);
        EXPECT_EQ(form::twipsRect(widget), placed.twips) << placed.name;
        if (itemRowOf(name)) {
            // Where the row holder at -30 twips (-2 pixels) puts it in the viewport.
            EXPECT_EQ(QRect(widget->mapTo(viewport, QPoint(0, 0)), widget->size()), placed.pixels.translated(0, -2))
                << placed.name;
        } else {
            EXPECT_EQ(widget->geometry(), placed.pixels) << placed.name;
        }
    }
    const TwipsRect row6 = form::twipsRect(box(QStringLiteral("txtItemName(6)")));
    EXPECT_EQ(row6.top, 105 + 6 * 345);
    EXPECT_EQ(control<QScrollBar>(QStringLiteral("VScroll1"))->maximum(), 30);

    const QImage client = m_editor->centralWidget()->grab().toImage();
    EXPECT_EQ(client.size(),
              QSize(static_cast<int>(std::lround(609 * factor)), static_cast<int>(std::lround(429 * factor))));
}

// Scaled, the window can be larger than the screen (offscreen: 800 x 800
// device pixels): centring it would put the menu off the screen.
TEST_F(HighDpiTest, AWindowLargerThanTheScreenKeepsItsMenuOnIt)
{
    startEditor();
    const QRect available = m_editor->screen()->availableGeometry();
    const QRect frame = m_editor->frameGeometry();
    EXPECT_GE(frame.left(), available.left());
    EXPECT_GE(frame.top(), available.top());
    if (frame.width() <= available.width()) {
        EXPECT_LE(std::abs(frame.center().x() - available.center().x()), 1);
    }
    if (frame.height() <= available.height()) {
        EXPECT_LE(std::abs(frame.center().y() - available.center().y()), 1);
    }
}

} // namespace
} // namespace karben::test
