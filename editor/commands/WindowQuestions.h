#pragma once

// The document's questions as the window asks them: message boxes over the
// window, each as the window has always asked it.

#include "document/SaveDocument.h"

#include <functional>

class QWidget;

namespace karben {

class BoxReading;

class WindowQuestions : public DocumentQuestions {
public:
    // The window's own answers about its edits: whether there are any, and
    // whether they may go (asking, and saving first when told to).
    struct Edits {
        std::function<bool()> unsaved;
        std::function<bool()> mayDrop;
    };
    // `reading`, during a save: the boxes as they were taken.
    WindowQuestions(QWidget* window, Edits edits, const BoxReading* reading = nullptr);

    // The same questions while a save asks about the boxes as `reading` took them.
    [[nodiscard]] WindowQuestions during(const BoxReading& reading) const;

    void tell(const std::string& message) override;
    void tellMissing(const std::string& file) override;
    [[nodiscard]] bool mayDropEdits() override;
    [[nodiscard]] bool mayRereadOverEdits() override;
    [[nodiscard]] bool mayTakeMisreadValues() override;
    [[nodiscard]] bool mayOverwriteChanged(const std::string& file) override;
    [[nodiscard]] bool mayWriteWithoutVersion(const std::string& why) override;
    void tellOvertaken(const std::string& file) override;

private:
    QWidget* m_window;
    Edits m_edits;
    const BoxReading* m_reading;
};

} // namespace karben
