#include "editor/ItemFinder.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QStringListModel>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace karben {

namespace {

constexpr int kMargin = 2;
// Fewer entries than this are not worth a drop-down on a tiny screen.
constexpr int kFewestEntries = 3;
const QString kGap = QStringLiteral("  ");

// An entry reads "17  철 검"; it is drawn with the ids right-aligned in a
// column of their own, so that the names line up.
class EntryDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // As wide as the widest id.
    int idWidth = 0;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem entry = option;
        initStyleOption(&entry, index);
        const QString text = entry.text;
        const qsizetype gap = text.indexOf(kGap);
        const bool chosen = entry.state & QStyle::State_Selected;
        const QWidget* view = option.widget;
        const QStyle* style = view != nullptr ? view->style() : QApplication::style();
        // The keyboard is in the search box, so the view is never focused
        // and may count as inactive: the chosen entry is painted here, in
        // the active highlight colours, which are made to be read. Styles
        // paint it in their inactive colours (white on light grey in one)
        // or from a native theme that ignores the palette.
        if (chosen) {
            painter->fillRect(entry.rect, entry.palette.brush(QPalette::Active, QPalette::Highlight));
        } else if (gap < 0) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        } else {
            entry.text.clear();
            style->drawControl(QStyle::CE_ItemViewItem, &entry, painter, view);
        }

        const QRect room = style->subElementRect(QStyle::SE_ItemViewItemText, &entry, view).adjusted(2, 0, -2, 0);
        painter->save();
        painter->setFont(entry.font);
        painter->setPen(entry.palette.color(QPalette::Active, chosen ? QPalette::HighlightedText : QPalette::Text));
        if (gap < 0) {
            painter->drawText(room, Qt::AlignLeft | Qt::AlignVCenter,
                              entry.fontMetrics.elidedText(text, Qt::ElideRight, room.width()));
            painter->restore();
            return;
        }
        // An entry reads as its two parts, the id right-aligned.
        const QRect id(room.left(), room.top(), idWidth, room.height());
        painter->drawText(id, Qt::AlignRight | Qt::AlignVCenter, text.left(gap));
        const QRect name = room.adjusted(idWidth + entry.fontMetrics.horizontalAdvance(kGap), 0, 0, 0);
        painter->drawText(name, Qt::AlignLeft | Qt::AlignVCenter,
                          entry.fontMetrics.elidedText(text.mid(gap + kGap.size()), Qt::ElideRight, name.width()));
        painter->restore();
    }
};

} // namespace

ItemFinder::ItemFinder(QWidget* parent) : QFrame(parent, Qt::Popup)
{
    setObjectName(QStringLiteral("itemFinder"));
    setAccessibleName(QStringLiteral("아이템 찾기"));
    setFrameStyle(QFrame::Box | QFrame::Plain);

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("itemSearch"));
    m_search->setPlaceholderText(QStringLiteral("이름이나 번호로 찾기"));
    m_search->setAccessibleName(QStringLiteral("아이템 이름이나 번호로 찾기"));
    m_search->setClearButtonEnabled(true);
    m_search->setMaxLength(std::numeric_limits<int>::max());
    m_search->installEventFilter(this);

    m_entries = new QStringListModel(this);
    m_matches = new QSortFilterProxyModel(this);
    m_matches->setSourceModel(m_entries);
    m_matches->setFilterCaseSensitivity(Qt::CaseInsensitive);

    m_view = new QListView(this);
    m_view->setObjectName(QStringLiteral("itemEntries"));
    m_view->setAccessibleName(QStringLiteral("아이템 목록"));
    m_view->setModel(m_matches);
    m_delegate = new EntryDelegate(m_view);
    m_view->setItemDelegate(m_delegate);
    m_view->setUniformItemSizes(true);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The keys stay in the search box, which passes the arrows on.
    m_view->setFocusPolicy(Qt::NoFocus);
    m_view->setMouseTracking(true);
    connect(m_view, &QListView::entered, m_view, &QListView::setCurrentIndex);
    connect(m_view, &QListView::clicked, this, [this](const QModelIndex& entry) {
        m_view->setCurrentIndex(entry);
        pickChosen();
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->setSpacing(kMargin);
    layout->addWidget(m_search);
    layout->addWidget(m_view);

    connect(m_search, &QLineEdit::textChanged, this, &ItemFinder::search);
}

void ItemFinder::open(const QStringList& entries, int current, const QString& typed, QWidget* anchor)
{
    m_anchor = anchor;
    setFont(anchor->font());
    {
        const QSignalBlocker quiet(m_search);
        m_search->clear();
    }
    m_matches->setFilterFixedString(QString());
    m_entries->setStringList(entries);
    place(anchor);
    show();

    // Scrolled once the view has its size.
    m_view->setCurrentIndex(m_matches->index(std::max(current, 0), 0));
    m_view->scrollTo(m_view->currentIndex(), QAbstractItemView::PositionAtCenter);
    m_search->setText(typed);
    m_search->setFocus(Qt::PopupFocusReason);
}

void ItemFinder::place(QWidget* anchor)
{
    const QFontMetrics metrics = m_view->fontMetrics();
    const QStringList all = m_entries->stringList();
    const int rowHeight = std::max(m_view->sizeHintForRow(0), metrics.height());
    int idWidth = 0;
    int nameWidth = 0;
    for (const QString& entry : all) {
        const qsizetype gap = entry.indexOf(kGap);
        idWidth = std::max(idWidth, metrics.horizontalAdvance(entry.left(gap)));
        nameWidth = std::max(nameWidth, gap < 0 ? 0 : metrics.horizontalAdvance(entry.mid(gap)));
    }
    static_cast<EntryDelegate*>(m_delegate)->idWidth = idWidth;
    const int widest = idWidth + nameWidth;
    const int frame = 2 * m_view->frameWidth();
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_view);
    // Room around the text of an entry, as item views draw it.
    const int entryMargin = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_view) + 1) + 4;

    // Below the list, or above it where the screen has more room there.
    const QRect screen = anchor->screen()->availableGeometry();
    const QPoint below = anchor->mapToGlobal(QPoint(0, anchor->height()));
    const QPoint aboveTop = anchor->mapToGlobal(QPoint(0, 0));
    const int chrome = 2 * (frameWidth() + kMargin) + m_search->sizeHint().height() + kMargin + frame;
    const int roomBelow = screen.bottom() + 1 - below.y();
    const int roomAbove = aboveTop.y() - screen.top();
    const int fitting = (std::max(roomBelow, roomAbove) - chrome) / std::max(rowHeight, 1);
    const int rows = std::clamp<int>(std::min<qsizetype>(kVisibleEntries, all.size()), 1,
                                     std::max(kFewestEntries, std::min(kVisibleEntries, fitting)));

    // As wide as the widest entry, and as the search box with its hint and
    // its clear button (about as wide as the box is high).
    const QSize search = m_search->sizeHint();
    const int searchWidth =
        m_search->fontMetrics().horizontalAdvance(m_search->placeholderText()) + search.height() + 8;
    const int viewWidth = std::max({widest + entryMargin + scrollBar + frame, search.width(), searchWidth,
                                    anchor->width() - 2 * (frameWidth() + kMargin)});
    m_view->setFixedSize(viewWidth, rows * rowHeight + frame);
    // What the contents need (adjustSize would make a window at least 200
    // wide).
    resize(sizeHint());

    QPoint topLeft = below;
    if (below.y() + height() > screen.bottom() + 1 && roomAbove > roomBelow) {
        topLeft.setY(aboveTop.y() - height());
    }
    topLeft.setX(std::clamp(topLeft.x(), screen.left(), std::max(screen.left(), screen.right() + 1 - width())));
    // The drop-down itself there: a popup has no frame, but a platform may
    // add one around it.
    setGeometry(QRect(topLeft, size()));
}

void ItemFinder::search(const QString& text)
{
    m_matches->setFilterFixedString(text.trimmed());
    // The first match is the one Enter picks.
    m_view->setCurrentIndex(m_matches->index(0, 0));
    m_view->scrollTo(m_view->currentIndex());
}

void ItemFinder::pickChosen()
{
    const QModelIndex chosen = m_view->currentIndex();
    if (!chosen.isValid()) {
        return;
    }
    const int index = m_matches->mapToSource(chosen).row();
    hide();
    emit picked(index);
}

bool ItemFinder::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_search && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            QCoreApplication::sendEvent(m_view, event);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            pickChosen();
            return true;
        case Qt::Key_Escape:
            hide();
            return true;
        default:
            break;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void ItemFinder::mousePressEvent(QMouseEvent* event)
{
    // A click on the list that opened the drop-down closes it; it must not
    // reach the list and open it again.
    if (m_anchor != nullptr && !rect().contains(event->position().toPoint()) &&
        m_anchor->rect().contains(m_anchor->mapFromGlobal(event->globalPosition().toPoint()))) {
        setAttribute(Qt::WA_NoMouseReplay);
    }
    QFrame::mousePressEvent(event);
}

} // namespace karben
