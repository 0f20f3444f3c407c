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
// "버전 없이 저장" / "취소" after `failure`, why the file's content could not be
// kept as a version: true when it may be written over without one.
[[nodiscard]] bool askWriteWithoutVersion(QWidget* parent, const QString& failure);
// "되돌리기" / "취소": true when `file` may be given the content it had at
// `when` ("2027-01-04 12:59").
[[nodiscard]] bool askRestoreVersion(QWidget* parent, const std::string& file, const QString& when);

} // namespace karben
