#pragma once

#include "catalogue/ItemCatalogue.h"
#include "editor/FormLayer.h"
#include "editor/ItemRowPool.h"
#include "savedata/SaveEdit.h"
#include "savedata/SaveGame.h"

#include <QList>
#include <QMainWindow>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <QUrl>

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
class QPoint;
class QPushButton;
class QScrollBar;
class QStringListModel;

namespace karben {

class BoxReading;
struct CommandLine;

// The top-left corner of a window's frame that centres the window, frame
// included, on `available`; never above or left of it.
[[nodiscard]] QPoint CentredFrameTopLeft(const QRect& available, const QSize& client, const QMargins& frame);

// The program's only window. Layout in WindowLayout.cpp, start-up and
// commands in StartupCommands.cpp, panels and money in CharacterPanels.cpp,
// item rows in ItemRows.cpp and their focus in ItemRowFocus.cpp, unsaved
// edits in UnsavedEdits.cpp, the game folder, saves opened by path and
// dropped files in GameFolder.cpp; messages and questions go through
// Messages.h, the file and folder dialogs through PathDialogs.h.
class KarbenEditor : public QMainWindow {
    Q_OBJECT

public:
    explicit KarbenEditor(QWidget* parent = nullptr);
    ~KarbenEditor() override;

    // The Load event; runs before the window is first shown. False when the
    // item table is missing or unreadable: the message has been shown and the
    // window must not be shown (the program ends).
    [[nodiscard]] bool runLoad();

    // The start the command line asks for: the Load event (the current
    // folder is the game folder), the window, and the save it names. False
    // when the program must end; the message has been shown.
    [[nodiscard]] bool start(const CommandLine& commandLine);

    // A save by its path, from any folder (the command line, the menu, a
    // drop): as a slot is opened, asking first when there are unsaved edits.
    void openSaveFile(const QString& path);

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
    void onMnuOpenOtherClick();
    void onMnuGameFolderClick();
    void onSaveDropped(const QList<QUrl>& urls);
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

    // GameFolder.cpp
    // Started where there is no item table: the remembered game folder, or
    // the one the player picks. False when the player cancels.
    [[nodiscard]] bool enterGameFolder();
    void showNotAGameFolder(const QString& folder);
    // The table that names the items of `file`: its own folder's when that
    // holds one, else the game folder's; nothing when that table is
    // unreadable (the message has been shown).
    [[nodiscard]] std::optional<ItemCatalogue> itemTableFor(const std::string& file);
    void watchForDrops();

    // StartupCommands.cpp
    void warnIfNoHangulFont();
    // A slot or any save: says so when it is missing, asks first when there
    // are unsaved edits, then loads it.
    void openFile(const std::string& file);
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
    [[nodiscard]] bool collectCharacterPanels(const SaveGame& game, BoxReading& reading,
                                              std::vector<FieldEdit>& edits) const;

    // ItemRows.cpp
    void ClearItemRows();
    void BuildItemRows();
    [[nodiscard]] bool CollectItemRows(const SaveGame& game, BoxReading& reading, std::vector<FieldEdit>& edits) const;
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

    // AllAmounts.cpp: the item rows' context menu and "모든 수량 바꾸기…",
    // which gives every row's quantity one text, as if typed in each.
    void watchItemRowMenu(const ItemRowControls& controls);
    void showItemRowMenu(QWidget* row, const QPoint& globalPos);
    void onAllAmountsClick();
    void applyAllAmounts(const QString& text);
    // The quantity text of the rows in view, after a change to all of them.
    void showItemAmounts();

    // SlotPreviews.cpp: each slot entry's tool tip and accessible description.
    void showSlotPreviews();

    // UnsavedEdits.cpp: edits are what differs from the texts shown at the
    // load or the last save.
    void watchForEdits();
    [[nodiscard]] QStringList boxTexts() const; // money, then every txtVal1
    void rememberShownTexts();
    [[nodiscard]] bool itemRowsEdited() const;
    // What a row showed at the load or the last save, `saved` its edit then.
    [[nodiscard]] QString savedAmountText(int row, const ItemRowEdit& saved) const;
    // The rows whose saved quantity text is not `text`: one walk over the
    // rows, no text made for a row.
    [[nodiscard]] std::int64_t rowsSavedOtherThan(const QString& text) const;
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
    ItemCatalogue m_itemCatalogue;  // the table of the loaded save's names
    ItemCatalogue m_gameCatalogue;  // the game folder's
    bool m_gameFolderNamed = false; // given on the command line
    std::string m_currentFile;
    std::int32_t m_previousItemCount = 0;
    // Counts every replacement of m_saveGame (loads and saves), so a save can
    // tell that its model is still the one it started from.
    std::uint64_t m_modelChanges = 0;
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
    // "모든 수량 바꾸기…": every quantity shows this text unless the row has a
    // typed quantity of its own; held once, not per row, for a million rows.
    std::optional<QString> m_allAmounts;
    std::optional<QString> m_savedAllAmounts;
    // Rows whose saved quantity text differs from m_allAmounts, typed rows
    // included; set when either changes.
    std::int64_t m_allAmountsDiffering = 0;

    // "0" to "135", filled once at start and shared by every row's list.
    QStringListModel* m_itemIdModel = nullptr;
};

} // namespace karben
