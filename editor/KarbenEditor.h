#pragma once

#include "catalogue/ItemCatalogue.h"
#include "editor/FormLayer.h"
#include "savedata/SaveGame.h"

#include <QMainWindow>

#include <cstdint>
#include <string>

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

// The program's only window. Layout in WindowLayout.cpp, start-up and
// commands in StartupCommands.cpp, panels and money in CharacterPanels.cpp,
// item rows in ItemRows.cpp; messages and questions go through Messages.h.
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

private:
    // The event handlers; the controls' signals call them.
    void onMnuOpenFileClick(int index);
    void onCommand1Click();
    void onCommand2Click();
    void onCboItemClick(int index);
    void onVScroll1Change();

    // WindowLayout.cpp
    void createLayout();
    void createMenu();
    void createCharacterPanels(QWidget* client);
    void createItemPanel(QWidget* client);
    void createMoneyAndButtons(QWidget* client);
    void setDesignTabOrder();

    // StartupCommands.cpp
    void warnIfNoHangulFont();
    void LoadSaveFile(const std::string& file);
    void WriteSaveFile();
    void showMissingSaveFile(const std::string& file);

    // CharacterPanels.cpp: the show step and the collect step. The collect
    // steps return the message for a refused box, or an empty text.
    void showCharacterPanels();
    // Accessible names of panel i's ten boxes: the character, the caption and,
    // where a caption appears twice, its place.
    void nameValueBoxes(int panel, const QString& characterName);
    [[nodiscard]] QString collectCharacterPanels(SaveGame& game) const;

    // ItemRows.cpp
    void ClearItemRows();
    void BuildItemRows();
    [[nodiscard]] QString CollectItemRows(SaveGame& game) const;
    [[nodiscard]] bool createItemRow(int index);
    void setRowSelection(int index, std::int32_t itemId);

    SaveGame m_saveGame;
    ItemCatalogue m_itemCatalogue;
    std::string m_currentFile;
    std::int32_t m_previousItemCount = 0;
    bool m_placed = false;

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
    form::ControlArray<QComboBox> m_cboItem{QStringLiteral("cboItem")};
    form::ControlArray<QLineEdit> m_txtItemName{QStringLiteral("txtItemName")};
    form::ControlArray<QLabel> m_lblItem{QStringLiteral("lblItem")};
    form::ControlArray<QLineEdit> m_txtItemAmount{QStringLiteral("txtItemAmount")};
    // "0" to "135", filled once at start and shared by every row's list.
    QStringListModel* m_itemIdModel = nullptr;
};

} // namespace karben
