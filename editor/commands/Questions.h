#pragma once

// The questions the window's commands ask before they go on.

#include "editor/messages/Messages.h"

#include <string>

class QWidget;

namespace karben {

class BoxReading;

// "저장" / "저장 안 함" / "취소" before the unsaved edits of `file` go.
[[nodiscard]] Answer askSaveUnsavedEdits(QWidget* parent, const std::string& file);
// "다시 읽기" / "취소": true when the file may be read again over the edits.
[[nodiscard]] bool askRereadOverEdits(QWidget* parent);
// True when the texts that store another number are meant.
[[nodiscard]] bool askMisreadNumbers(QWidget* parent, const BoxReading& reading);
// True when `file`, changed by another program since the load, may be
// written over.
[[nodiscard]] bool askOverwriteChanged(QWidget* parent, const std::string& file);

} // namespace karben
