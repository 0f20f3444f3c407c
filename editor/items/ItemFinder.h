#pragma once

// The drop-down of an id list: a search box above the entries ("17  철 검"),
// about twenty of them in view with a scroll bar. Typing part of a name or a
// number keeps only the entries that contain it; Enter or a click picks the
// chosen entry, Escape or a click elsewhere closes it and changes nothing.

#include <QFrame>
#include <QPointer>
#include <QStringList>

class QLineEdit;
class QListView;
class QSortFilterProxyModel;
class QStyledItemDelegate;
class QStringListModel;

namespace karben {

class ItemFinder : public QFrame {
    Q_OBJECT

public:
    // Entries in view at once; the rest are a scroll away.
    static constexpr int kVisibleEntries = 20;

    explicit ItemFinder(QWidget* parent);

    // Shows entry e for index e below `anchor` (above it where the screen
    // has no room below), `current` chosen and `typed` in the search box.
    void open(const QStringList& entries, int current, const QString& typed, QWidget* anchor);

    [[nodiscard]] QLineEdit* searchBox() const { return m_search; }
    [[nodiscard]] QListView* entryView() const { return m_view; }

signals:
    void picked(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void search(const QString& text);
    void pickChosen();
    void place(QWidget* anchor);

    QLineEdit* m_search = nullptr;
    QListView* m_view = nullptr;
    QStringListModel* m_entries = nullptr;
    QSortFilterProxyModel* m_matches = nullptr;
    QStyledItemDelegate* m_delegate = nullptr;
    QPointer<QWidget> m_anchor;
};

} // namespace karben
