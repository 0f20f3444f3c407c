#pragma once

// The id list of an item row: choice from the list only, no typing; the
// closed list shows the id alone and the selected index is the id. Its
// drop-down (ItemFinder) shows each id with its item's name and finds items
// by part of their name or number. The wheel changes the pick only while the
// list has the keyboard focus; over any other list it goes on to what holds
// the list, so the item panel scrolls and no value changes by accident.

#include <QComboBox>

#include <functional>

namespace karben {

class ItemFinder;

class ItemIdList : public QComboBox {
    Q_OBJECT

public:
    using NameLookup = std::function<QString(int id)>;

    explicit ItemIdList(QWidget* parent = nullptr);

    // The item name of an id, for the drop-down and the accessible name.
    void setNameLookup(NameLookup lookup);
    // What a screen reader calls the list ("아이템 3번째 줄 번호"; the id
    // and its name follow), and what it says with no selection (an id
    // outside the list).
    void setPlace(const QString& place, const QString& unselected);

    // "17  철 검": the entry as the drop-down shows it.
    [[nodiscard]] QString entryText(int index) const;

    // The option the list is painted with, as the style sees it.
    using QComboBox::initStyleOption;

    // The drop-down, once it has been opened.
    [[nodiscard]] ItemFinder* finder() const { return m_finder; }

    void showPopup() override;
    void hidePopup() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void openFinder(const QString& typed);
    void pick(int index);
    void updateAccessibleName();

    NameLookup m_nameLookup;
    QString m_place;
    QString m_unselected;
    ItemFinder* m_finder = nullptr;
};

} // namespace karben
