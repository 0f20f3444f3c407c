/*
 * Lists a save's kept versions in a modal dialog and returns the number of the row chosen.
 * pickVersion is the way in: it asks the installed sink if there is one, and otherwise builds a
 * VersionDialog, runs it and reads picked after it was accepted. Each row carries its version's
 * number as hidden data, so the choice never depends on the texts or the row's position.
 */
#include "editor/commands/VersionDialog.h"

#include "editor/messages/MessageText.h"
#include "editor/messages/Messages.h"
#include "editor/messages/Particles.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <utility>

namespace karben {

namespace {

// Returned by reference so that setVersionPickSink can exchange it in place; it starts empty,
// which means the real dialog.
VersionPickSink& currentSink()
{
    static VersionPickSink sink;
    return sink;
}

// Grouped the Korean way whatever the system locale: 1500 becomes "1,500바이트".
QString sizeText(std::uint64_t size)
{
    return QStringLiteral("%1바이트").arg(QLocale(QLocale::Korean, QLocale::SouthKorea).toString(qulonglong(size)));
}

} // namespace

QString versionTime(const VersionRecord& version)
{
    // keptAt counts milliseconds. Seconds are left out of the text, so two versions kept within
    // one minute read the same here.
    return QDateTime::fromMSecsSinceEpoch(version.keptAt).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

VersionDialog::VersionDialog(QWidget* parent, const std::string& file, const std::vector<VersionRecord>& versions)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("versionDialog"));
    setWindowTitle(QStringLiteral("이전 버전으로 되돌리기"));
    const QString name = shownFileName(file);

    auto* caption = new QLabel(
        QStringLiteral("%1 되돌릴 버전(&V), 새것부터:").arg(withParticle(name, Particle::ObjectEulReul)), this);
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("versionList"));
    m_list->setAccessibleName(QStringLiteral("%1의 이전 버전").arg(name));
    m_list->setAccessibleDescription(
        QStringLiteral("새것부터 %1개. 고른 버전의 내용으로 파일 전체를 되돌립니다.").arg(versions.size()));
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setAllColumnsShowFocus(true);
    m_list->setHeaderLabels({QStringLiteral("남긴 시각"), QStringLiteral("내용"), QStringLiteral("크기")});
    // Makes the caption's Alt+V move the focus to the list.
    caption->setBuddy(m_list);
    // Rows keep the order of `versions`; nothing is sorted here, so the caller must pass the
    // newest first, as the caption promises.
    for (const VersionRecord& version : versions) {
        auto* row = new QTreeWidgetItem(
            m_list, {versionTime(version), QString::fromStdString(version.preview), sizeText(version.size)});
        // picked reads the number back from this column and role; the two have to change together.
        row->setData(0, Qt::UserRole, QVariant::fromValue<qulonglong>(version.number));
        row->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        // A screen reader reads the row as one.
        const QString whole = QStringLiteral("%1, %2, %3").arg(row->text(0), row->text(1), row->text(2));
        // Set on all three columns, so the whole row is read whichever cell the reader asks about.
        for (int column = 0; column < 3; ++column) {
            row->setData(column, Qt::AccessibleTextRole, whole);
        }
    }
    m_list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_list->setMinimumWidth(560);

    auto* buttons = new QDialogButtonBox(this);
    m_restore = buttons->addButton(answerText(Answer::Restore), QDialogButtonBox::AcceptRole);
    m_restore->setObjectName(QStringLiteral("versionRestore"));
    QPushButton* cancel = buttons->addButton(answerText(Answer::Cancel), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("versionCancel"));
    // Enter restores from wherever the focus is, unless the focused widget takes the key itself.
    m_restore->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Enter or a double click on a row picks it, as the button does.
    connect(m_list, &QTreeWidget::itemActivated, this, &QDialog::accept);
    connect(m_list, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { m_restore->setEnabled(current != nullptr); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(caption);
    layout->addWidget(m_list);
    layout->addWidget(buttons);

    // Preselects the newest version, so accepting at once picks that one.
    if (m_list->topLevelItemCount() > 0) {
        m_list->setCurrentItem(m_list->topLevelItem(0));
    }
    // Needed for an empty list: no current item is ever set then, so the currentItemChanged
    // handler would not run and the button would stay enabled.
    m_restore->setEnabled(m_list->currentItem() != nullptr);
    m_list->setFocus();
}

std::optional<std::uint64_t> VersionDialog::picked() const
{
    const QTreeWidgetItem* current = m_list->currentItem();
    if (current == nullptr) {
        return std::nullopt;
    }
    return current->data(0, Qt::UserRole).toULongLong();
}

std::optional<std::uint64_t> pickVersion(QWidget* parent, const std::string& file,
                                         const std::vector<VersionRecord>& versions)
{
    // Made before the sink is looked up, so it lives through the sink's call as well as the
    // dialog's.
    const OpenBox open;
    if (const VersionPickSink& sink = currentSink()) {
        return sink(parent, file, versions);
    }
    VersionDialog dialog(parent, file, versions);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    // Still empty if the dialog was accepted with no current row.
    return dialog.picked();
}

VersionPickSink setVersionPickSink(VersionPickSink sink)
{
    // Handing back the previous sink lets a test put it back when it is done.
    return std::exchange(currentSink(), std::move(sink));
}

} // namespace karben
