#pragma once

// "이전 버전으로 되돌리기…": the open save's versions, newest first (when, what
// the slot menu would say, how large), to pick the one to put back. Like the
// other dialogs it goes through a hook, so that tests never block on it.

#include "fileio/Versions.h"

#include <QDialog>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QPushButton;
class QTreeWidget;

namespace karben {

// "2027-01-04 12:59", the local time a version was kept.
[[nodiscard]] QString versionTime(const VersionRecord& version);

class VersionDialog : public QDialog {
    Q_OBJECT

public:
    VersionDialog(QWidget* parent, const std::string& file, const std::vector<VersionRecord>& versions);

    // The number of the version picked, while one is selected.
    [[nodiscard]] std::optional<std::uint64_t> picked() const;

private:
    QTreeWidget* m_list = nullptr;
    QPushButton* m_restore = nullptr;
};

// The number of the version to put back, or nothing for "취소".
[[nodiscard]] std::optional<std::uint64_t> pickVersion(QWidget* parent, const std::string& file,
                                                       const std::vector<VersionRecord>& versions);

using VersionPickSink = std::function<std::optional<std::uint64_t>(QWidget* parent, const std::string& file,
                                                                   const std::vector<VersionRecord>& versions)>;
// Replaces the modal dialog (tests); an empty sink restores it. Returns the old one.
VersionPickSink setVersionPickSink(VersionPickSink sink);

} // namespace karben
