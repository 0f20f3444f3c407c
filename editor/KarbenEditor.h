#pragma once

#include "document/SaveDocument.h"
#include "editor/commands/WindowQuestions.h"
#include "editor/form/ControlIndex.h"

#include <QList>
#include <QMainWindow>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QUrl>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace karben {

class CharacterPanel;
struct CommandLine;
class ItemList;
class MoneyBox;
class SavePart;
class WindowCommands;

// The top-left corner of a window's frame that centres the window, frame
// included, on `available`; never above or left of it.
[[nodiscard]] QPoint CentredFrameTopLeft(const QRect& available, const QSize& client, const QMargins& frame);

// Before the first load nothing can be edited; after it, whether any part
// shows something else than at the load or the last save.
[[nodiscard]] bool hasUnsavedEdits(const SaveDocument& document, const std::vector<SavePart*>& parts);

// The program's only window. The open save, its file, the item tables and
// the load, re-read and save flows are the SaveDocument's
// (document/SaveDocument.h); the window asks the document's questions with
// its message boxes (WindowQuestions) and wires its parts, each of which owns
// its controls: a CharacterPanel per character and the MoneyBox
// (editor/characters/), the ItemList (editor/items/), all three behind the
// SavePart face, and the WindowCommands (editor/commands/). The window asks
// them through their own functions and never touches their controls. Its own
// files: WindowLayout.cpp (the parts put together, the fixed frame),
// SaveCommands.cpp (the commands on the open save, the parts shown after a
// load and read back for a save), UnsavedEdits.cpp, GameFolder.cpp (the
// start, the game folder, saves opened by path), RestoreVersion.cpp. Messages and questions go
// through editor/messages/Messages.h.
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

    [[nodiscard]] const SaveGame& saveGame() const { return m_document.game(); }
    [[nodiscard]] const std::string& currentFile() const { return m_document.file(); }
    [[nodiscard]] std::int32_t previousItemCount() const { return m_document.previousItemCount(); }

protected:
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    // Takes back a size given to the native window from outside.
    void resizeEvent(QResizeEvent* event) override;
    // Takes back a maximize or full-screen request.
    void changeEvent(QEvent* event) override;
    // Asks first when there are unsaved edits (UnsavedEdits.cpp).
    void closeEvent(QCloseEvent* event) override;
    // Tab and Shift+Tab through the item rows: the item list's.
    bool focusNextPrevChild(bool next) override;

private:
    // The command handlers; the parts' signals call them.
    void onOpenSlot(int index);
    void onOpenOther();
    void onChangeGameFolder();
    void onReread();
    void onSave();
    // RestoreVersion.cpp: "이전 버전으로 되돌리기…".
    void onRestoreVersion();

    // WindowLayout.cpp: the parts made and wired, the Tab order.
    void createLayout();

    // SaveCommands.cpp
    // A slot or any save: says so when it is missing, asks first when there
    // are unsaved edits, then loads it.
    void openFile(const std::string& file);
    // The parts show the save the document has just loaded.
    void showLoadedSave();
    // True when the file now holds the window's values; false when a value
    // was refused, the player said No to a question or the write failed.
    [[nodiscard]] bool WriteSaveFile();
    // The loaded file's title, with "*" while there are unsaved edits; the
    // design title until the first load.
    void showTitle();

    // UnsavedEdits.cpp: edits are what differs from the texts shown at the
    // load or the last save. Asks "저장" / "저장 안 함" / "취소" when there
    // are unsaved edits; true when the caller may go on and drop them.
    [[nodiscard]] bool mayDropEdits();

    // The open save, its file, the item tables and the load and save flows.
    SaveDocument m_document;
    bool m_gameFolderNamed = false; // given on the command line
    bool m_placed = false;
    // The frame the window was last centred with, and whether it has been
    // centred again since the window manager added its own.
    QMargins m_centredFrame;
    bool m_centredWithFrame = false;

    // The parts, owned by the window as Qt children.
    WindowCommands* m_commands = nullptr;
    std::array<CharacterPanel*, controls::kPanelCount> m_panels{};
    ItemList* m_items = nullptr;
    MoneyBox* m_money = nullptr;
    // Every part that shows the save, in the order its values are taken.
    std::vector<SavePart*> m_parts;
    // The document's questions, asked over this window.
    WindowQuestions m_questions{
        this, {[this] { return hasUnsavedEdits(m_document, m_parts); }, [this] { return mayDropEdits(); }}};
};

} // namespace karben
