// The window as it stands before any load: every control with its twips
// rectangle, caption, font, colour, visibility and tab order.

#include "editor/KarbenEditor.h"

#include "editor/BoxText.h"
#include "editor/ControlIndex.h"
#include "editor/ItemIdList.h"
#include "editor/MenuEntryAccessible.h"
#include "editor/WheelToScrollBar.h"
#include "editor/WindowStyle.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QShowEvent>
#include <QStringListModel>
#include <QStyle>
#include <QWindow>

#include <algorithm>
#include <array>
#include <limits>

namespace karben {

using form::TwipsRect;

namespace {

constexpr char kDesignTitle[] = "카르벤 에디터 by 하랑소";
constexpr int kClientWidth = 609;  // 9135 twips
constexpr int kClientHeight = 429; // 6435 twips
constexpr qreal kLargePoints = 20.25;
constexpr qreal kDefaultPoints = 9;

using controls::kPanelCount;
using controls::kValuesPerPanel;

constexpr std::array<const char*, kValuesPerPanel> kValueCaptions = {
    "현재 HP", "최대 HP", "현재 AP", "현재 AP", "현재 XP", "현재 XP", "경험치", "ATT", "DEF", "DEX"};

// The first box sits a little differently in each panel; the rest step by 300.
constexpr std::array<int, kPanelCount> kFirstValueTop = {202, 195, 210, 210, 210};
constexpr std::array<int, kValuesPerPanel> kLabelTopPanels01 = {255,  555,  855,  1170, 1470,
                                                                1770, 2070, 2370, 2670, 2970};
// Panels 2 and 3 have their captions 15 twips lower, panel 4 30 twips.
constexpr std::array<int, kPanelCount> kLabelShift = {0, 0, 15, 15, 30};

int valueTop(int panel, int value)
{
    return value == 0 ? kFirstValueTop[panel] : 210 + 300 * value;
}

QLabel* makeLabel(QWidget* parent, const char* caption, const TwipsRect& rect, Qt::Alignment alignment)
{
    auto* label = new QLabel(QString::fromUtf8(caption), parent);
    label->setAlignment(alignment | Qt::AlignVCenter);
    label->setFocusPolicy(Qt::NoFocus);
    form::setTwipsRect(label, rect);
    return label;
}

QLineEdit* makeTextBox(QWidget* parent, const QString& text, const TwipsRect& rect)
{
    auto* box = new QLineEdit(text, parent);
    form::setTwipsRect(box, rect);
    // No length limit: Qt's default of 32,767 cuts a longer paste silently.
    box->setMaxLength(std::numeric_limits<int>::max());
    return box;
}

} // namespace

void KarbenEditor::createLayout()
{
    // Fonts that name 굴림 must find its substitutes, so these come first.
    form::installFontSubstitutes();
    WindowStyle::install();
    setObjectName(QStringLiteral("KarbenEditor"));
    setWindowTitle(QString::fromUtf8(kDesignTitle));
    // Before a slot is opened the window holds only its menu.
    setAccessibleDescription(QStringLiteral("'파일 열기' 메뉴에서 세이브 파일을 여세요."));
    setFont(form::gulimFont(kDefaultPoints, false));

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->setFixedSize(kClientWidth, kClientHeight);
    setCentralWidget(client);

    createMenu();
    createCharacterPanels(client);
    createItemPanel(client);
    createMoneyAndButtons(client);
    setDesignTabOrder();

    // Fixed border: the client area plus the menu bar, nothing to resize.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void KarbenEditor::createMenu()
{
    m_mnuOpen = menuBar()->addMenu(QStringLiteral("파일 열기"));
    m_mnuOpen->setObjectName(QStringLiteral("mnuOpen"));
    for (int index = 0; index < controls::kSlotCount; ++index) {
        QAction* entry = m_mnuOpen->addAction(QStringLiteral("%1번 세이브파일 열기").arg(index + 1));
        // Ctrl+1 to Ctrl+6, shown beside the entries; the captions stay.
        entry->setShortcut(QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_1 + index)));
        m_mnuOpenFile.add(index, entry);
        describeByToolTip(entry);
        connect(entry, &QAction::triggered, this, [this, index] { onMnuOpenFileClick(index); });
    }
    // What each slot holds, read as the menu opens (SlotPreviews.cpp).
    m_mnuOpen->setToolTipsVisible(true);
    connect(m_mnuOpen, &QMenu::aboutToShow, this, &KarbenEditor::showSlotPreviews);
    // Saves kept anywhere, and another game folder for the six slots.
    m_mnuOpen->addSeparator();
    QAction* other = m_mnuOpen->addAction(QStringLiteral("다른 세이브 파일 열기…"));
    other->setObjectName(QStringLiteral("mnuOpenOther"));
    other->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    connect(other, &QAction::triggered, this, &KarbenEditor::onMnuOpenOtherClick);
    QAction* folder = m_mnuOpen->addAction(QStringLiteral("게임 폴더 바꾸기…"));
    folder->setObjectName(QStringLiteral("mnuGameFolder"));
    connect(folder, &QAction::triggered, this, &KarbenEditor::onMnuGameFolderClick);
    // F10 opens the menu, as Alt does.
    auto* menuKey = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(menuKey, &QShortcut::activated, this, [this] { menuBar()->setActiveAction(m_mnuOpen->menuAction()); });
}

void KarbenEditor::createCharacterPanels(QWidget* client)
{
    for (int panel = 0; panel < kPanelCount; ++panel) {
        auto* frame = new QGroupBox(QStringLiteral("캐릭터 1"), client);
        frame->setFocusPolicy(Qt::NoFocus);
        form::setTwipsRect(frame, {120 + 1800 * panel, 120, 1695, 3270});
        frame->hide();
        m_frame1.add(panel, frame);

        for (int value = 0; value < kValuesPerPanel; ++value) {
            QLineEdit* box = m_txtVal1.add(controls::txtVal1(panel, value),
                                           makeTextBox(frame, {}, {840, valueTop(panel, value), 765, 270}));
            const int labelTop = kLabelTopPanels01[value] + kLabelShift[panel];
            QLabel* caption =
                m_label1.add(controls::label1(panel, value),
                             makeLabel(frame, kValueCaptions[value], {105, labelTop, 690, 165}, Qt::AlignRight));
            caption->setBuddy(box);
        }
        nameValueBoxes(panel, {});
    }
}

void KarbenEditor::createItemPanel(QWidget* client)
{
    m_frame2 = new QGroupBox(QStringLiteral("아이템"), client);
    m_frame2->setObjectName(QStringLiteral("Frame2"));
    m_frame2->setFocusPolicy(Qt::NoFocus);
    form::setTwipsRect(m_frame2, {120, 3435, 4815, 2895});
    m_frame2->hide();

    // The viewport clips the row holder, which moves up and down to scroll.
    m_picItemframe = new QWidget(m_frame2);
    m_picItemframe->setObjectName(QStringLiteral("picItemframe"));
    form::setBackground(m_picItemframe, QColor(255, 128, 128));
    form::setTwipsRect(m_picItemframe, {105, 210, 4335, 2535});

    m_picItem = new QWidget(m_picItemframe);
    m_picItem->setObjectName(QStringLiteral("picItem"));
    form::setBackground(m_picItem, QColor(128, 128, 255));
    form::setTwipsRect(m_picItem, {0, -30, 4335, 585});

    // "0" to "135"; the Load event fills it, once.
    m_itemIdModel = new QStringListModel(this);
    createItemPool();
    // Item row 0 as the layout has it, before any load.
    ItemRowControls& row0 = m_itemPool.front();
    nameItemRow(row0, 0);
    // With the caret at 0, as a load leaves it, so the first fill needs no
    // reset of the boxes' scroll offset.
    setBoxText(row0.name, QStringLiteral("Text2"));
    setBoxText(row0.amount, QStringLiteral("Text3"));

    m_vScroll1 = new QScrollBar(Qt::Vertical, m_frame2);
    m_vScroll1->setObjectName(QStringLiteral("VScroll1"));
    m_vScroll1->setFocusPolicy(Qt::StrongFocus);
    form::setTwipsRect(m_vScroll1, {4440, 210, 255, 2535});
    m_vScroll1->setRange(0, 0);
    m_vScroll1->setSingleStep(120);
    m_vScroll1->setPageStep(1200);
    // The list follows the thumb when it is released, not while it is dragged.
    m_vScroll1->setTracking(false);
    connect(m_vScroll1, &QScrollBar::valueChanged, this, &KarbenEditor::onVScroll1Change);
    // The wheel over the rows and the viewport scrolls them, as over the bar.
    new WheelToScrollBar(m_frame2, m_vScroll1);
}

ItemRowControls KarbenEditor::createItemRowControls()
{
    ItemRowControls controls;
    // The default size adjust policy: the lists are placed by their twips
    // rectangles and never sized to their contents, and setting a policy
    // would build each list's popup at once.
    controls.list = new ItemIdList(m_picItem);
    form::setTwipsRect(controls.list, {120, 105, 705, 300});
    controls.name = makeTextBox(m_picItem, {}, {855, 105, 2280, 285});
    controls.name->setReadOnly(true);
    controls.caption = makeLabel(m_picItem, "수량:", {3300, 165, 420, 180}, Qt::AlignLeft);
    // Sized to its caption once, in row 0; the pool places the others as
    // row 0 stands.
    if (m_itemPool.empty()) {
        form::autoSizeLabel(controls.caption);
    }
    controls.amount = makeTextBox(m_picItem, {}, {3735, 105, 510, 285});
    controls.caption->setBuddy(controls.amount);
    return controls;
}

void KarbenEditor::createMoneyAndButtons(QWidget* client)
{
    const QFont large = form::gulimFont(kLargePoints, false);

    QLabel* money = makeLabel(client, "소지금", {5820, 4410, 1215, 405}, Qt::AlignRight);
    money->setFont(large);
    form::autoSizeLabel(money);
    money->hide();
    m_label1.add(controls::kMoneyLabel, money);

    m_text1 = makeTextBox(client, {}, {7080, 4350, 1935, 525});
    m_text1->setObjectName(QStringLiteral("Text1"));
    m_text1->setAccessibleName(money->text());
    money->setBuddy(m_text1);
    m_text1->setFont(large);
    m_text1->hide();

    m_command1 = new QPushButton(QStringLiteral("다시 읽기"), client);
    m_command1->setObjectName(QStringLiteral("Command1"));
    m_command1->setFont(large);
    m_command1->setAutoDefault(false);
    m_command1->setShortcut(QKeySequence(Qt::Key_F5));
    form::setTwipsRect(m_command1, {6855, 5010, 2160, 600});
    m_command1->hide();
    connect(m_command1, &QPushButton::clicked, this, &KarbenEditor::onCommand1Click);

    m_command2 = new QPushButton(QStringLiteral("저장"), client);
    m_command2->setObjectName(QStringLiteral("Command2"));
    m_command2->setFont(form::gulimFont(kLargePoints, true));
    m_command2->setAutoDefault(false);
    // A coloured button: the classic raised face in its own colour, with its
    // bold font. Native styles ignore a button's palette, so it is drawn by
    // the classic style on every platform.
    auto* classic = new WindowStyle(QStringLiteral("Windows"));
    classic->setParent(m_command2);
    m_command2->setStyle(classic);
    QPalette face = m_command2->palette();
    face.setColor(QPalette::Button, QColor(255, 192, 192));
    m_command2->setPalette(face);
    m_command2->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    form::setTwipsRect(m_command2, {6855, 5715, 2160, 600});
    m_command2->hide();
    connect(m_command2, &QPushButton::clicked, this, &KarbenEditor::onCommand2Click);
}

void KarbenEditor::setDesignTabOrder()
{
    // Money box, the two buttons, the stat boxes panel by panel, then the
    // item list. Frames, labels and the picture boxes take no focus.
    std::vector<QWidget*> order = {m_text1, m_command1, m_command2};
    for (int panel = 0; panel < kPanelCount; ++panel) {
        for (int value = 0; value < kValuesPerPanel; ++value) {
            order.push_back(m_txtVal1.at(controls::txtVal1(panel, value)));
        }
    }
    const ItemRowControls& row0 = m_itemPool.front();
    order.insert(order.end(), {m_vScroll1, row0.list, row0.name, row0.amount});
    for (std::size_t k = 1; k < order.size(); ++k) {
        setTabOrder(order[k - 1], order[k]);
    }
}

QPoint CentredFrameTopLeft(const QRect& available, const QSize& client, const QMargins& frame)
{
    const QSize outer = client.grownBy(frame);
    QPoint topLeft(available.left() + (available.width() - outer.width()) / 2,
                   available.top() + (available.height() - outer.height()) / 2);
    // A window larger than the screen keeps its title bar and menu on it.
    topLeft.setX(std::max(topLeft.x(), available.left()));
    topLeft.setY(std::max(topLeft.y(), available.top()));
    return topLeft;
}

void KarbenEditor::centreOnScreen()
{
    const QScreen* shown = screen();
    if (shown == nullptr) {
        return;
    }
    m_centredFrame = windowHandle() != nullptr ? windowHandle()->frameMargins() : QMargins();
    // The position of a window is that of its frame.
    move(CentredFrameTopLeft(shown->availableGeometry(), size(), m_centredFrame));
}

void KarbenEditor::showEvent(QShowEvent* event)
{
    if (!m_placed && !event->spontaneous()) {
        m_placed = true;
        centreOnScreen();
    }
    QMainWindow::showEvent(event);
}

void KarbenEditor::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    // A window manager adds its frame (the title bar) after the window is
    // first shown: centred once more with it.
    if (m_placed && !m_centredWithFrame && windowHandle() != nullptr &&
        windowHandle()->frameMargins() != m_centredFrame) {
        m_centredWithFrame = true;
        centreOnScreen();
    }
}

void KarbenEditor::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // The system or another program sizing the native window (Windows
    // sizes a window without a sizing frame when asked): back to the fixed
    // size, once the request is done.
    if (isVisible() && minimumSize() == maximumSize() && event->size() != minimumSize()) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (size() != minimumSize()) {
                    resize(minimumSize());
                }
            },
            Qt::QueuedConnection);
    }
}

void KarbenEditor::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Nothing sizes the window: a maximize or full-screen request (Win+Up,
    // a snap, a window manager's key) is taken back.
    if (event->type() == QEvent::WindowStateChange &&
        (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) != 0) {
        setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
    }
}

} // namespace karben
