#pragma once

// The document's questions answered by the command line's flags: never a
// question to a person. A file changed on disk is never written over; a
// save whose version cannot be kept is not written (--no-version writes
// without one, and tries none).

#include "document/SaveDocument.h"

#include <ostream>

namespace karben::cli {

class FlagQuestions : public DocumentQuestions {
public:
    // Notices go to `notices`, nowhere when it is null.
    FlagQuestions(std::ostream* notices, VersionPolicy versions) : m_notices(notices), m_versions(versions) {}

    void tell(const std::string& message) override;
    void tellMissing(const std::string& file) override;
    // A command holds no edits between runs: there is nothing to drop.
    [[nodiscard]] bool mayDropEdits() override { return true; }
    [[nodiscard]] bool mayRereadOverEdits() override { return true; }
    // Values come as plain decimals; a text read by the game's old rule is
    // never taken without being asked.
    [[nodiscard]] bool mayTakeMisreadValues() override { return false; }
    [[nodiscard]] bool mayOverwriteChanged(const std::string&) override { return false; }
    [[nodiscard]] bool mayWriteWithoutVersion(const std::string&) override { return false; }
    void tellOvertaken(const std::string& file) override;
    [[nodiscard]] VersionPolicy versionPolicy() const override { return m_versions; }

private:
    std::ostream* m_notices;
    VersionPolicy m_versions;
};

} // namespace karben::cli
