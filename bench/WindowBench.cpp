// The window without a display: opening a slot into a freshly started
// window, beside the same window opening the one-item slot and beside
// creating and showing the same visible controls with no content; scrolling
// one page; every quantity at once; the slot menu's previews; saving, beside
// the core's write step; and closing.

#include "Measured.h"
#include "Registry.h"

#include "editor/KarbenEditor.h"
#include "editor/form/FormLayer.h"
#include "editor/items/ItemRowPool.h"
#include "editor/messages/Messages.h"
#include "savedata/SaveFile.h"
#include "savedata/SaveSlot.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

namespace karben::bench {

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Runs what the event loop would run next: posted layout requests, paints
// and the offscreen window's expose, until nothing is left.
void settle()
{
    for (int turn = 0; turn < 3; ++turn) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

// As the program starts it: construct, Load, show; then idle long enough
// for the timers that start-up leaves behind (a list's 20 ms size check, for
// one) to have fired, so that none of them falls into a measurement at random.
std::unique_ptr<KarbenEditor> startEditor()
{
    auto editor = std::make_unique<KarbenEditor>();
    if (!editor->runLoad()) {
        throw std::runtime_error("the editor did not start (item table?)");
    }
    editor->show();
    constexpr auto kIdle = std::chrono::milliseconds(30);
    const Clock::time_point shown = Clock::now();
    while (Clock::now() - shown < kIdle) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    settle();
    return editor;
}

template <class Control>
Control* control(const KarbenEditor& editor, const QString& name)
{
    auto* found = editor.findChild<Control*>(name);
    if (found == nullptr) {
        throw std::runtime_error("no control " + name.toStdString());
    }
    return found;
}

// Messages would open modal boxes; any message here is a failed measurement.
class MessageCatcher {
public:
    MessageCatcher()
        : m_previous(
              setMessageSink([this](QWidget*, const QString& text, const QString&) { m_text = text.toStdString(); }))
    {}
    ~MessageCatcher() { (void)setMessageSink(std::move(m_previous)); }
    MessageCatcher(const MessageCatcher&) = delete;
    MessageCatcher& operator=(const MessageCatcher&) = delete;

    [[nodiscard]] const std::string& text() const { return m_text; }

private:
    std::string m_text;
    MessageSink m_previous;
};

// The menu entry, as the user picks it (FileExists, then LoadSaveFile).
void openSlot(KarbenEditor& editor, std::size_t slotIndex)
{
    editor.findChild<QAction*>(QStringLiteral("mnuOpenFile(%1)").arg(slotIndex))->trigger();
}

// A started window with the slot opened and painted; null after a failure,
// which is reported on `state`.
std::unique_ptr<KarbenEditor> openedEditor(benchmark::State& state, std::size_t slotIndex,
                                           const MessageCatcher& messages)
{
    std::unique_ptr<KarbenEditor> editor = startEditor();
    openSlot(*editor, slotIndex);
    settle();
    if (!messages.text().empty() || editor->saveGame().ItemCount != kWindowRows.at(slotIndex)) {
        state.SkipWithError(("load failed: " + messages.text()).c_str());
        return nullptr;
    }
    return editor;
}

void loadSaveFile(benchmark::State& state, std::size_t slotIndex)
{
    MessageCatcher messages;
    const int rows = kWindowRows.at(slotIndex);
    for (auto _ : state) {
        std::unique_ptr<KarbenEditor> editor = startEditor();
        MeasuredPartBegins();
        const Clock::time_point start = Clock::now();
        openSlot(*editor, slotIndex);
        settle();
        state.SetIterationTime(secondsSince(start));
        MeasuredPartEnds();
        if (!messages.text().empty() || editor->saveGame().ItemCount != rows) {
            state.SkipWithError(("load failed: " + messages.text()).c_str());
            break;
        }
    }
}

// What a load of the slot shows in the item panel: how many rows have
// controls of their own, and where the row holder is then (as tall as the
// rows it holds, up to the viewport's height).
struct ShownRows {
    int rows = 0;
    QRect holder;
    // Every text the load leaves in a box, caption or list that is shown,
    // by control name (a list by its current entry).
    std::map<QString, QString> texts;
};

ShownRows shownRows(std::size_t slotIndex)
{
    static std::map<std::size_t, ShownRows> counted;
    if (const auto found = counted.find(slotIndex); found != counted.end()) {
        return found->second;
    }
    MessageCatcher messages;
    std::unique_ptr<KarbenEditor> editor = startEditor();
    openSlot(*editor, slotIndex);
    settle();
    ShownRows shown;
    QWidget* const holder = control<QWidget>(*editor, QStringLiteral("picItem"));
    for (const QComboBox* list : holder->findChildren<QComboBox*>()) {
        shown.rows += list->isVisibleTo(editor.get()) ? 1 : 0;
    }
    shown.holder = holder->geometry();
    for (const QLineEdit* box : editor->findChildren<QLineEdit*>()) {
        if (box->isVisibleTo(editor.get()) && !box->text().isEmpty() && !box->objectName().isEmpty()) {
            shown.texts[box->objectName()] = box->text();
        }
    }
    for (const QLabel* caption : editor->findChildren<QLabel*>()) {
        if (caption->isVisibleTo(editor.get()) && !caption->text().isEmpty() && !caption->objectName().isEmpty()) {
            shown.texts[caption->objectName()] = caption->text();
        }
    }
    for (const QComboBox* list : editor->findChildren<QComboBox*>()) {
        if (list->isVisibleTo(editor.get()) && !list->currentText().isEmpty() && !list->objectName().isEmpty()) {
            shown.texts[list->objectName()] = list->currentText();
        }
    }
    return counted[slotIndex] = shown;
}

// The controls a load shows, as Qt creates and shows them: the row holder
// made as tall as the load makes it, so that every row is painted; one name
// box, list, caption and quantity box for each visible row after the first,
// in that holder at the same places; then the panels, money and buttons. No
// text, no list entries, no selection, no tab order, no connections.
// With `texts`, every control then holds the text the load leaves in it
// (a list its current entry as its one entry), so that Qt lays out the same
// texts as after a load.
void createControlsAs(benchmark::State& state, std::size_t slotIndex, bool texts)
{
    const ShownRows loaded = shownRows(slotIndex);
    const auto textOf = [&](const QString& name) {
        const auto found = loaded.texts.find(name);
        return found == loaded.texts.end() ? QString() : found->second;
    };
    const auto give = [&](QWidget* widget, const QString& text) {
        if (!texts || text.isEmpty()) {
            return;
        }
        if (auto* box = qobject_cast<QLineEdit*>(widget)) {
            box->setText(text);
        } else if (auto* caption = qobject_cast<QLabel*>(widget)) {
            caption->setText(text);
        } else if (auto* list = qobject_cast<QComboBox*>(widget)) {
            list->addItem(text);
        }
    };
    for (auto _ : state) {
        std::unique_ptr<KarbenEditor> editor = startEditor();
        QWidget* const holder = control<QWidget>(*editor, QStringLiteral("picItem"));
        const QLineEdit* const name0Box = control<QLineEdit>(*editor, QStringLiteral("txtItemName(0)"));
        const QRect name0 = name0Box->geometry();
        const int pitch = itemRowPitch(form::twipsRect(name0Box).height);
        const QRect list0 = control<QComboBox>(*editor, QStringLiteral("cboItem(0)"))->geometry();
        const QRect caption0 = control<QLabel>(*editor, QStringLiteral("lblItem(0)"))->geometry();
        const QRect amount0 = control<QLineEdit>(*editor, QStringLiteral("txtItemAmount(0)"))->geometry();
        std::vector<QWidget*> shown;
        for (int panel = 0; panel < 5; ++panel) {
            shown.push_back(control<QGroupBox>(*editor, QStringLiteral("Frame1(%1)").arg(panel)));
        }
        for (const char* name : {"Label1(50)", "Text1", "Frame2", "Command1", "Command2"}) {
            shown.push_back(control<QWidget>(*editor, QString::fromLatin1(name)));
        }
        // Found before the clock starts: the rows the loop makes are not there yet.
        std::vector<std::pair<QWidget*, QString>> existing;
        for (const auto& [name, text] : loaded.texts) {
            if (auto* widget = editor->findChild<QWidget*>(name)) {
                existing.emplace_back(widget, text);
            }
        }

        MeasuredPartBegins();
        const Clock::time_point start = Clock::now();
        holder->setGeometry(loaded.holder);
        for (int index = 1; index < loaded.rows; ++index) {
            const auto dy = static_cast<int>(form::twipsToPixels(static_cast<long long>(index) * pitch));
            QWidget* const row[] = {new QLineEdit(holder), new QComboBox(holder), new QLabel(holder),
                                    new QLineEdit(holder)};
            const QRect places[] = {name0, list0, caption0, amount0};
            const QString names[] = {QStringLiteral("txtItemName(%1)"), QStringLiteral("cboItem(%1)"),
                                     QStringLiteral("lblItem(%1)"), QStringLiteral("txtItemAmount(%1)")};
            for (int k = 0; k < 4; ++k) {
                row[k]->setGeometry(places[k].translated(0, dy));
                give(row[k], textOf(names[k].arg(index)));
                row[k]->show();
            }
        }
        // The controls that exist from the start (row 0, the panels' boxes,
        // the money) get the load's texts too.
        for (const auto& [widget, text] : existing) {
            give(widget, text);
        }
        for (QWidget* widget : shown) {
            widget->show();
        }
        settle();
        state.SetIterationTime(secondsSince(start));
        MeasuredPartEnds();
    }
}

void createControls(benchmark::State& state, std::size_t slotIndex)
{
    createControlsAs(state, slotIndex, false);
}

void createControlsWithTexts(benchmark::State& state, std::size_t slotIndex)
{
    createControlsAs(state, slotIndex, true);
}

// A track click, as the user scrolls by a page, and the paint it brings:
// down, and up again from the end.
void scrollPage(benchmark::State& state, std::size_t slotIndex)
{
    MessageCatcher messages;
    std::unique_ptr<KarbenEditor> editor = openedEditor(state, slotIndex, messages);
    if (!editor) {
        return;
    }
    auto* scroll = control<QScrollBar>(*editor, QStringLiteral("VScroll1"));
    scroll->setValue(scroll->maximum() / 2);
    settle();
    bool down = true;
    for (auto _ : state) {
        if (scroll->value() >= scroll->maximum() - scroll->pageStep()) {
            down = false;
        } else if (scroll->value() <= scroll->pageStep()) {
            down = true;
        }
        scroll->triggerAction(down ? QAbstractSlider::SliderPageStepAdd : QAbstractSlider::SliderPageStepSub);
        settle();
    }
}

// "모든 수량 바꾸기…" from a row's context menu, answered with a text that
// differs from the last, and the paint it brings.
void allAmounts(benchmark::State& state, std::size_t slotIndex)
{
    MessageCatcher messages;
    std::unique_ptr<KarbenEditor> editor = openedEditor(state, slotIndex, messages);
    if (!editor) {
        return;
    }
    int answer = 0;
    const TextQuestionSink previous =
        setTextQuestionSink([&answer](QWidget*, const TextQuestion&) -> std::optional<QString> {
            return QString::number(++answer % 2 + 7);
        });
    auto* box = control<QLineEdit>(*editor, QStringLiteral("txtItemAmount(0)"));
    for (auto _ : state) {
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(2, 2), box->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(box, &click);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QAction* entry = menu == nullptr ? nullptr : menu->findChild<QAction*>(QStringLiteral("mnuAllAmounts"));
        if (entry == nullptr) {
            state.SkipWithError("no row menu");
            break;
        }
        entry->trigger();
        menu->hide();
        settle();
    }
    (void)setTextQuestionSink(previous);
    if (box->text() != QString::number(answer % 2 + 7)) {
        state.SkipWithError("the quantities did not change");
    }
}

// "파일 열기" opened with its six previews read, and closed again.
void slotPreviews(benchmark::State& state, std::size_t slotIndex)
{
    std::unique_ptr<KarbenEditor> editor = startEditor();
    auto* menu = control<QMenu>(*editor, QStringLiteral("mnuOpen"));
    for (auto _ : state) {
        editor->menuBar()->setActiveAction(menu->menuAction());
        if (!menu->isVisible()) {
            state.SkipWithError("the menu did not open");
            break;
        }
        menu->hide();
        settle();
    }
    const QString preview = control<QAction>(*editor, QStringLiteral("mnuOpenFile(%1)").arg(slotIndex))->toolTip();
    if (preview.isEmpty() || preview.startsWith(QStringLiteral("읽을 수 없음"))) {
        state.SkipWithError(("no preview: " + preview.toStdString()).c_str());
    }
}

void writeSaveFile(benchmark::State& state, std::size_t slotIndex)
{
    MessageCatcher messages;
    std::unique_ptr<KarbenEditor> editor = openedEditor(state, slotIndex, messages);
    if (!editor) {
        return;
    }
    auto* save = control<QPushButton>(*editor, QStringLiteral("Command2"));
    for (auto _ : state) {
        save->click(); // WriteSaveFile
        if (!messages.text().empty()) {
            state.SkipWithError(("save failed: " + messages.text()).c_str());
            break;
        }
    }
}

// The core's write step of the same model, as WriteSaveFile ends with it.
// The slot's save read by the core's read step; false (and the benchmark
// skipped) when it cannot be.
bool readSlot(benchmark::State& state, const std::string& file, SaveGame& game)
{
    std::int32_t previous = 0;
    if (const Status read = ReadSaveStep(file, game, previous).status; !read) {
        state.SkipWithError(read.message.c_str());
        return false;
    }
    return true;
}

void writeStepOf(benchmark::State& state, std::size_t slotIndex)
{
    const std::string file = SlotFileName(static_cast<int>(slotIndex) + 1);
    SaveGame game;
    if (!readSlot(state, file, game)) {
        return;
    }
    for (auto _ : state) {
        if (const Status written = WriteSaveStep(file, game).status; !written) {
            state.SkipWithError(written.message.c_str());
            break;
        }
    }
}

// The core's read step of the slot's file, as LoadSaveFile begins with it:
// into a new model, in a new window, after the last window and its model
// have gone.
void readStepOf(benchmark::State& state, std::size_t slotIndex)
{
    const std::string file = SlotFileName(static_cast<int>(slotIndex) + 1);
    for (auto _ : state) {
        std::unique_ptr<KarbenEditor> editor = startEditor();
        SaveGame game;
        std::int32_t previous = 0;
        MeasuredPartBegins();
        const Clock::time_point start = Clock::now();
        if (const Status read = ReadSaveStep(file, game, previous).status; !read) {
            state.SkipWithError(read.message.c_str());
            break;
        }
        state.SetIterationTime(secondsSince(start));
        MeasuredPartEnds();
    }
}

// What WriteSaveFile does with the model besides collecting the boxes: a
// copy that takes the edits, which then replaces the model.
void copyModel(benchmark::State& state, std::size_t slotIndex)
{
    const std::string file = SlotFileName(static_cast<int>(slotIndex) + 1);
    SaveGame game;
    if (!readSlot(state, file, game)) {
        return;
    }
    for (auto _ : state) {
        SaveGame collected = game;
        game = std::move(collected);
        benchmark::DoNotOptimize(game.Items.data());
    }
}

// Giving back the memory of the model the read step made, as closing the
// window does with it.
void freeModel(benchmark::State& state, std::size_t slotIndex)
{
    const std::string file = SlotFileName(static_cast<int>(slotIndex) + 1);
    for (auto _ : state) {
        auto game = std::make_unique<SaveGame>();
        std::int32_t previous = 0;
        if (const Status read = ReadSaveStep(file, *game, previous).status; !read) {
            state.SkipWithError(read.message.c_str());
            break;
        }
        const Clock::time_point start = Clock::now();
        game.reset();
        state.SetIterationTime(secondsSince(start));
    }
}

// The window's close button, then what the program does after: the window
// is destroyed with everything it holds.
void closeWindow(benchmark::State& state, std::size_t slotIndex)
{
    MessageCatcher messages;
    for (auto _ : state) {
        std::unique_ptr<KarbenEditor> editor = openedEditor(state, slotIndex, messages);
        if (!editor) {
            break;
        }
        const Clock::time_point start = Clock::now();
        if (!editor->close()) {
            state.SkipWithError("the window refused to close");
            break;
        }
        editor.reset();
        settle();
        state.SetIterationTime(secondsSince(start));
    }
}

// Each iteration starts afresh (a new window, a model read anew); only what
// follows is timed. Short repetitions, many of them, so that a slow spell of
// the machine cannot fall on one side only.
void registerStartingAfresh(const char* name, void (*fn)(benchmark::State&, std::size_t), std::size_t slotIndex)
{
    benchmark::RegisterBenchmark(WindowName(name, slotIndex).c_str(), fn, slotIndex)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3)
        ->Repetitions(Repetitions(2 * kLoadRepetitions + 1))
        ->ReportAggregatesOnly(true);
}

void registerInOneWindow(const char* name, void (*fn)(benchmark::State&, std::size_t), std::size_t slotIndex)
{
    benchmark::RegisterBenchmark(WindowName(name, slotIndex).c_str(), fn, slotIndex)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond)
        ->MinTime(0.2)
        ->Repetitions(kRepetitions)
        ->ReportAggregatesOnly(true);
}

} // namespace

void RegisterWindowBenchmarks()
{
    for (std::size_t k = 0; k < kWindowRows.size(); ++k) {
        registerStartingAfresh("LoadSaveFile", loadSaveFile, k);
        registerInOneWindow("WriteSaveFile", writeSaveFile, k);
        registerInOneWindow("write_step", writeStepOf, k);
    }
    // Beyond a hundred rows a window with one control per row measured Qt's
    // first paint of thousands of siblings, which grows with their square.
    for (const std::size_t k : {kOneRow, kHundredRows}) {
        registerStartingAfresh("create_controls", createControls, k);
        registerStartingAfresh("create_controls_texts", createControlsWithTexts, k);
    }
    for (const std::size_t k : {kHundredRows, kMillionRows}) {
        // Many short repetitions: a few milliseconds each, on a busy machine.
        benchmark::RegisterBenchmark(WindowName("scroll_page", k).c_str(), scrollPage, k)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.05)
            ->Repetitions(2 * kLoadRepetitions + 1)
            ->ReportAggregatesOnly(true);
    }
    for (const std::size_t k : {kOneRow, kHundredThousandRows, kMillionRows}) {
        registerStartingAfresh("close", closeWindow, k);
    }
    for (const std::size_t k : {kOneRow, kMillionRows}) {
        registerStartingAfresh("read_step", readStepOf, k);
        registerStartingAfresh("free_model", freeModel, k);
    }
    registerInOneWindow("copy_model", copyModel, kMillionRows);
    for (const std::size_t k : {kHundredRows, kMillionRows}) {
        benchmark::RegisterBenchmark(WindowName("all_amounts", k).c_str(), allAmounts, k)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.05)
            ->Repetitions(2 * kLoadRepetitions + 1)
            ->ReportAggregatesOnly(true);
    }
    // The menu reads every slot: 1 to 100,000 rows, and only the size of the
    // million-row slot's 8 MB.
    registerInOneWindow("slot_previews", slotPreviews, kHundredThousandRows);
}

} // namespace karben::bench
