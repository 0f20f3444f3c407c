#pragma once

// The window's commands: the "파일 열기" menu (the six slots with what each
// holds, another save, another game folder, F10) and the two buttons,
// "다시 읽기" and "저장". Each reports its choice; the window runs it.

#include "editor/form/ControlIndex.h"

#include <QObject>

#include <array>
#include <functional>
#include <vector>

class QAction;
class QEvent;
class QMainWindow;
class QMenu;
class QPushButton;
class QWidget;

namespace karben {

class WindowCommands : public QObject {
    Q_OBJECT

public:
    // The menu, in `window`'s menu bar; the buttons come with addButtons.
    explicit WindowCommands(QMainWindow* window);

    // "다시 읽기" and "저장", hidden, in `client`.
    void addButtons(QWidget* client);
    // Both buttons shown, as after the first load.
    void showButtons();

    // The two buttons, for the window's Tab order.
    [[nodiscard]] std::vector<QWidget*> tabStops() const;

    // "이전 버전으로 되돌리기…" is enabled while `restorable` says so: asked
    // each time the menu opens and whenever refreshRestoreEntry() runs.
    void setRestorable(std::function<bool()> restorable);
    void refreshRestoreEntry();

signals:
    void slotChosen(int index); // mnuOpenFile(index): Save.00(index + 1)
    void openOtherChosen();
    void gameFolderChosen();
    void rereadClicked();
    void saveClicked();
    void restoreVersionChosen();

protected:
    // The buttons' tool tips, shown without being their accessible
    // descriptions; while the menu is open, the moves of the focus.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // SlotPreviews.cpp: each slot entry's tool tip and accessible
    // description, read each time the menu opens.
    void showSlotPreviews();
    // The tool tip of a slot entry the keyboard highlights, beside it.
    void showPreviewBeside(QAction* entry);
    void keepPreviewShown();

    QMenu* m_mnuOpen = nullptr;
    std::array<QAction*, controls::kSlotCount> m_mnuOpenFile{};
    QPushButton* m_command1 = nullptr;
    QPushButton* m_command2 = nullptr;
    bool m_previewPending = false;
    QAction* m_mnuRestoreVersion = nullptr;
    std::function<bool()> m_restorable;
};

} // namespace karben
