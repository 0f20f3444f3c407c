// The slot entries' previews: read each time the menu opens, shown as the
// entry's tool tip (for the mouse and the keyboard) and accessible
// description; the captions stay.

#include "editor/commands/WindowCommands.h"
#include "editor/form/ControlIndex.h"
#include "fileio/VirtualStore.h"
#include "savedata/SavePreview.h"
#include "savedata/SaveSlot.h"
#include "textconv/AnsiText.h"

#include <QAction>
#include <QCursor>
#include <QDateTime>
#include <QLocale>
#include <QMenu>
#include <QToolTip>

#include <algorithm>

namespace karben {

namespace {

// Six of these are read each time the menu opens, before it shows; a save
// of a few thousand items takes a few kilobytes, a million items 8 MB.
constexpr std::uint64_t kPreviewSizeLimit = std::uint64_t{4} << 20;
// As many names as the window has panels.
constexpr qsizetype kNamesShown = controls::kPanelCount;

QString grouped(qint64 number)
{
    return QLocale(QLocale::Korean, QLocale::SouthKorea).toString(number);
}

QString writtenText(const SavePreview& preview)
{
    if (!preview.written) {
        return {};
    }
    return QDateTime::fromSecsSinceEpoch(*preview.written).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

QString namesText(const SavePreview& preview)
{
    if (preview.names.empty()) {
        return QStringLiteral("캐릭터 없음");
    }
    QStringList names;
    for (const auto& field : preview.names) {
        if (names.size() == kNamesShown) {
            break;
        }
        const QString name = QString::fromStdString(AnsiFieldToText(field));
        names << (name.isEmpty() ? QStringLiteral("(이름 없음)") : name);
    }
    QString text = names.join(QStringLiteral(", "));
    const auto more = static_cast<qint64>(preview.names.size()) - names.size();
    if (more > 0) {
        text += QStringLiteral(" 외 %1명").arg(grouped(more));
    }
    return text;
}

// "가람, 누리, 다온 · 소지금 1,500 · 아이템 24개 · 2026-12-20 14:03"
QString previewText(const SavePreview& preview)
{
    QStringList parts;
    switch (preview.kind) {
    case PreviewKind::Missing:
        return QStringLiteral("파일 없음");
    case PreviewKind::Unreadable:
        return QStringLiteral("읽을 수 없음: ") + QString::fromStdString(preview.reason);
    case PreviewKind::TooLarge:
        parts << QStringLiteral("큰 파일 %1바이트").arg(grouped(static_cast<qint64>(preview.size)));
        break;
    case PreviewKind::Contents:
        parts << namesText(preview) << QStringLiteral("소지금 %1").arg(grouped(preview.money))
              << QStringLiteral("아이템 %1개").arg(grouped(std::max(preview.itemCount, 0)));
        break;
    }
    if (const QString written = writtenText(preview); !written.isEmpty()) {
        parts << written;
    }
    return parts.join(QStringLiteral(" · "));
}

} // namespace

void WindowCommands::showSlotPreviews()
{
    // A model of their own: the loaded one, the title and the files stay.
    for (int index = 0; index < controls::kSlotCount; ++index) {
        QAction* entry = m_mnuOpenFile[static_cast<std::size_t>(index)];
        // The copy the game reads, as the load would take it.
        entry->setToolTip(previewText(ReadSavePreview(GameFileInUse(SlotFileName(index + 1)), kPreviewSizeLimit)));
    }
}

void WindowCommands::showPreviewBeside(QAction* entry)
{
    const bool slotEntry = std::find(m_mnuOpenFile.begin(), m_mnuOpenFile.end(), entry) != m_mnuOpenFile.end();
    if (!slotEntry) {
        QToolTip::hideText();
        return;
    }
    const QRect place = m_mnuOpen->actionGeometry(entry);
    // Under the mouse, Qt's own tip comes after its usual pause.
    if (place.contains(m_mnuOpen->mapFromGlobal(QCursor::pos()))) {
        return;
    }
    // At the entry's right end, where the mouse's would be at that end.
    QToolTip::showText(m_mnuOpen->mapToGlobal(place.topRight()), entry->toolTip(), m_mnuOpen, place);
}

} // namespace karben
