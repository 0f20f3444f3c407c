// The window without a display: opening a slot into a freshly started
// window, beside creating and showing the same controls with no content in
// the same kind of window; and saving, beside the core's write step.

#include "Registry.h"

#include "editor/FormLayer.h"
#include "editor/KarbenEditor.h"
#include "editor/Messages.h"
#include "savedata/SaveFile.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <benchmark/benchmark.h>

#include <chrono>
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

// The menu entry, as the user picks it.
void openSlot(KarbenEditor& editor, std::size_t slotIndex)
{
    editor.findChild<QAction*>(QStringLiteral("mnuOpenFile(%1)").arg(slotIndex))->trigger();
}

void loadSaveFile(benchmark::State& state, std::size_t slotIndex)
{
    MessageCatcher messages;
    const int rows = kWindowRows.at(slotIndex);
    for (auto _ : state) {
        std::unique_ptr<KarbenEditor> editor = startEditor();
        const Clock::time_point start = Clock::now();
        openSlot(*editor, slotIndex); // FileExists, then LoadSaveFile
        settle();
        state.SetIterationTime(secondsSince(start));
        if (!messages.text().empty() || editor->saveGame().ItemCount != rows) {
            state.SkipWithError(("load failed: " + messages.text()).c_str());
            break;
        }
    }
}

// The controls a load creates and shows, as Qt creates and shows them: one
// name box, list, caption and quantity box per row after the first, in the
// same row holder at the same places, then the panels, money and buttons.
// No text, no list entries, no selection, no tab order, no connections.
void createControls(benchmark::State& state, std::size_t slotIndex)
{
    const int rows = kWindowRows.at(slotIndex);
    for (auto _ : state) {
        std::unique_ptr<KarbenEditor> editor = startEditor();
        QWidget* const holder = control<QWidget>(*editor, QStringLiteral("picItem"));
        const QRect name0 = control<QLineEdit>(*editor, QStringLiteral("txtItemName(0)"))->geometry();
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

        const Clock::time_point start = Clock::now();
        for (int index = 1; index < rows; ++index) {
            const int dy = form::twipsToPixels(index * (form::kTwipsPerPixel * name0.height() + 60));
            QWidget* const row[] = {new QLineEdit(holder), new QComboBox(holder), new QLabel(holder),
                                    new QLineEdit(holder)};
            const QRect places[] = {name0, list0, caption0, amount0};
            for (int k = 0; k < 4; ++k) {
                row[k]->setGeometry(places[k].translated(0, dy));
                row[k]->show();
            }
        }
        for (QWidget* widget : shown) {
            widget->show();
        }
        settle();
        state.SetIterationTime(secondsSince(start));
    }
}

// Saving never paints, so the window for it is loaded without being shown:
// 10,000 shown rows take many seconds to paint once (see the load).
std::unique_ptr<KarbenEditor> loadedEditor(benchmark::State& state, std::size_t slotIndex,
                                           const MessageCatcher& messages)
{
    auto editor = std::make_unique<KarbenEditor>();
    if (!editor->runLoad()) {
        state.SkipWithError("the editor did not start (item table?)");
        return nullptr;
    }
    openSlot(*editor, slotIndex);
    settle();
    if (!messages.text().empty() || editor->saveGame().ItemCount != kWindowRows.at(slotIndex)) {
        state.SkipWithError(("load failed: " + messages.text()).c_str());
        return nullptr;
    }
    return editor;
}

void writeSaveFile(benchmark::State& state, std::size_t slotIndex)
{
    MessageCatcher messages;
    std::unique_ptr<KarbenEditor> editor = loadedEditor(state, slotIndex, messages);
    if (!editor) {
        return;
    }
    for (auto _ : state) {
        editor->findChild<QPushButton*>(QStringLiteral("Command2"))->click(); // WriteSaveFile
        if (!messages.text().empty()) {
            state.SkipWithError(("save failed: " + messages.text()).c_str());
            break;
        }
    }
}

// The core's write step of the same model, as WriteSaveFile ends with it.
void writeStepOf(benchmark::State& state, std::size_t slotIndex)
{
    const std::string file = KarbenEditor::SlotFileName(static_cast<int>(slotIndex) + 1);
    SaveGame game;
    std::int32_t previous = 0;
    if (const Status read = ReadSaveStep(file, game, previous); !read) {
        state.SkipWithError(read.message.c_str());
        return;
    }
    for (auto _ : state) {
        if (const Status written = WriteSaveStep(file, game); !written) {
            state.SkipWithError(written.message.c_str());
            break;
        }
    }
}

struct SlotBench {
    const char* name;
    void (*run)(benchmark::State&, std::size_t);
};

} // namespace

void RegisterWindowBenchmarks()
{
    for (std::size_t k = 0; k < kWindowRows.size(); ++k) {
        // Each iteration starts a new window; only the load is timed.
        for (const SlotBench& bench :
             {SlotBench{"LoadSaveFile", loadSaveFile}, SlotBench{"create_controls", createControls}}) {
            const auto [name, fn] = bench;
            auto* registered = benchmark::RegisterBenchmark(WindowName(name, k).c_str(), fn, k)
                                   ->UseManualTime()
                                   ->Unit(benchmark::kMillisecond)
                                   ->ReportAggregatesOnly(true);
            // Short repetitions, many of them, so that a slow spell of the
            // machine cannot fall on one side only. 10,000 rows take tens of
            // seconds a load (most of it Qt's first paint): three loads.
            if (kWindowRows[k] >= 10000) {
                registered->Iterations(1)->Repetitions(kSlowRepetitions);
            } else if (kWindowRows[k] >= 1000) {
                registered->Iterations(1)->Repetitions(kLoadRepetitions);
            } else {
                registered->Iterations(3)->Repetitions(2 * kLoadRepetitions + 1);
            }
        }
        for (const SlotBench& bench :
             {SlotBench{"WriteSaveFile", writeSaveFile}, SlotBench{"write_step", writeStepOf}}) {
            const auto [name, fn] = bench;
            benchmark::RegisterBenchmark(WindowName(name, k).c_str(), fn, k)
                ->UseRealTime()
                ->Unit(benchmark::kMillisecond)
                ->MinTime(0.2)
                ->Repetitions(kRepetitions)
                ->ReportAggregatesOnly(true);
        }
    }
}

} // namespace karben::bench
