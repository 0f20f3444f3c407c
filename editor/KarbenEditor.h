#pragma once

#include "catalogue/ItemCatalogue.h"
#include "editor/FormLayer.h"
#include "editor/ItemRowPool.h"
#include "savedata/SaveGame.h"

#include <QMainWindow>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringList>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollBar;
class QStringListModel;

namespace karben {

class BoxReading;

// The top-left corner of a window's frame that centres the window, frame
// included, on `available`; never above or left of it.
[[nodiscard]] QPoint CentredFrameTopLeft(const QRect& available, const QSize& client, const QMargins& frame);

// The program's only window. Layout in WindowLayout.cpp, start-up and
// commands in StartupCommands.cpp, panels and money in CharacterPanels.cpp,
// item rows in ItemRows.cpp and their focus in ItemRowFocus.cpp, unsaved
// edits in UnsavedEdits.cpp; messages and questions go through Messages.h.
class KarbenEditor : public QMainWindow {
    Q_OBJECT

public:
    explicit KarbenEditor(QWidget* parent = nullptr);
    ~KarbenEditor() override;

    // The Load event; runs before the window is first shown. False when the
    // item table is missing or unreadable: the message has been shown and the
    // window must not be shown (the program ends).
    [[nodiscard]] bool runLoad();

    // "Save.001" for slot 1.
    [[nodiscard]] static std::string SlotFileName(int slot);

    [[nodiscard]] const SaveGame& saveGame() const { return m_saveGame; }
    [[nodiscard]] const std::string& currentFile() const { return m_currentFile; }
    [[nodiscard]] std::int32_t previousItemCount() const { return m_previousItemCount; }

protected:
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    // Takes back a size given to the native window from outside.
    void resizeEvent(QResizeEvent* event) override;
    // Takes back a maximize or full-screen request.
    void changeEvent(QEvent* event) override;
    // Asks first when there are unsaved edits (UnsavedEdits.cpp).
    void closeEvent(QCloseEvent* event) override;
    // Tab and Shift+Tab through the item rows (ItemRowFocus.cpp).
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The event handlers; the controls' signals call them.
    void onMnuOpenFileClick(int index);
    void onCommand1Click();
    void onCommand2Click();
    void onCboItemClick(int row);
    void onItemAmountEdit(int row, const QString& text);
    void onVScroll1Change();

    // WindowLayout.cpp
    void createLayout();
    void createMenu();
    void createCharacterPanels(QWidget* client);
    void createItemPanel(QWidget* client);
    void createMoneyAndButtons(QWidget* client);
    void setDesignTabOrder();
    void centreOnScreen();
    // The four controls of one pool row, at the places of item row 0.
    [[nodiscard]] ItemRowControls createItemRowControls();

    // StartupCommands.cpp
    void warnIfNoHangulFont();
    void LoadSaveFile(const std::string& file);
    // True when the file now holds the window's values; false when a value
    // was refused, the player said No to a question or the write failed.
    [[nodiscard]] bool WriteSaveFile();
    void showMissingSaveFile(const std::string& file);
    // The loaded file's title, with "*" while there are unsaved edits; the
    // design title until the first load.
    void showTitle();

    // CharacterPanels.cpp: the show step and the collect step. The collect
    // steps take every box through `reading` and return false at the first
    // refused one.
    void showCharacterPanels();
    // Accessible names of panel i's ten boxes: the character, the caption and,
    // where a caption appears twice, its place.
    void nameValueBoxes(int panel, const QString& characterName);
    [[nodiscard]] bool collectCharacterPanels(SaveGame& game, BoxReading& reading) const;

    // ItemRows.cpp
    void ClearItemRows();
    void BuildItemRows();
    [[nodiscard]] bool CollectItemRows(SaveGame& game, BoxReading& reading) const;
    // The pool: which rows are in view, which pool row shows each, and the
    // one place where a pool row is filled for an item row (fillItemRow:
    // object and accessible names, selection, name and quantity).
    void createItemPool();
    void addPoolRow();
    void placeItemRows();
    void fillItemRow(ItemRowControls& controls, int row);
    void nameItemRow(ItemRowControls& controls, int row);
    void releaseItemRow(ItemRowControls& controls);
    [[nodiscard]] QString itemNameText(const ItemRowControls& controls) const;
    [[nodiscard]] ItemRowControls* itemRowShowing(int row);
    [[nodiscard]] form::TwipsRect itemRowPlace(int row, ItemRowPart part) const;

    // UnsavedEdits.cpp: edits are what differs from the texts shown at the
    // load or the last save.
    void watchForEdits();
    [[nodiscard]] QStringList boxTexts() const; // money, then every txtVal1
    void rememberShownTexts();
    [[nodiscard]] bool itemRowsEdited() const;
    [[nodiscard]] bool hasUnsavedEdits() const;
    // Asks "저장" / "저장 안 함" / "취소" when there are unsaved edits; true when
    // the caller may go on and drop them.
    [[nodiscard]] bool mayDropEdits();
    // Asks "다시 읽기" / "취소" when there are unsaved edits; true when the
    // file may be read again over them.
    [[nodiscard]] bool mayRereadOverEdits();

    // ItemRowFocus.cpp
    [[nodiscard]] std::optional<ItemRowFocus> itemRowFocusOf(const QWidget* widget) const;
    [[nodiscard]] QWidget* tabStopFrom(QWidget* start, bool next) const;
    bool focusItemRow(const ItemRowFocus& target, Qt::FocusReason reason);
    void scrollIntoView(const ItemRowFocus& target);
    void moveFocusOutOfItemRow(const ItemRowControls& controls);
    // Gives the focus back to the control of a row that scrolled out with it.
    void restoreHeldFocus(const ItemRowControls& controls);

    SaveGame m_saveGame;
    ItemCatalogue m_itemCatalogue;
    std::string m_currentFile;
    std::int32_t m_previousItemCount = 0;
    bool m_placed = false;
    // The frame the window was last centred with, and whether it has been
    // centred again since the window manager added its own.
    QMargins m_centredFrame;
    bool m_centredWithFrame = false;

    QMenu* m_mnuOpen = nullptr;
    form::ControlArray<QAction> m_mnuOpenFile{QStringLiteral("mnuOpenFile")};

    form::ControlArray<QGroupBox> m_frame1{QStringLiteral("Frame1")};
    form::ControlArray<QLineEdit> m_txtVal1{QStringLiteral("txtVal1")};
    form::ControlArray<QLabel> m_label1{QStringLiteral("Label1")};
    QLineEdit* m_text1 = nullptr;
    QPushButton* m_command1 = nullptr;
    QPushButton* m_command2 = nullptr;

    QGroupBox* m_frame2 = nullptr;
    QWidget* m_picItemframe = nullptr;
    QWidget* m_picItem = nullptr;
    QScrollBar* m_vScroll1 = nullptr;
    // Pool row k % size shows item row k while it is in view.
    std::vector<ItemRowControls> m_itemPool;
    // Where each control of item row 0 stands; row k is k pitches lower.
    std::array<form::TwipsRect, kItemRowParts> m_itemRowPlaces{};
    int m_itemRows = 0; // rows the model has entries for
    // Only the rows the user changed, until the next load.
    std::map<int, ItemRowEdit> m_itemEdits;
    // The control that had the focus when its row scrolled out of view,
    // while the viewport holds the focus for it.
    std::optional<ItemRowFocus> m_heldFocus;
    bool m_restoringFocus = false;
    // What was shown at the load or the last save: the box texts as
    // boxTexts() lists them, and the item rows' edits.
    QStringList m_savedBoxTexts;
    std::map<int, ItemRowEdit> m_savedItemEdits;
    // "0" to "135", filled once at start and shared by every row's list.
    QStringListModel* m_itemIdModel = nullptr;
};

} // namespace karben
