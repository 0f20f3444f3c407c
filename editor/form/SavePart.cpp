/*
 * Runs edit tracking over a list of parts, none null.
 */
#include "editor/form/SavePart.h"

#include <algorithm>

namespace karben {

void rememberShown(const std::vector<SavePart*>& parts)
{
    for (SavePart* part : parts) {
        part->rememberShown();
    }
}

bool anyEdited(const std::vector<SavePart*>& parts)
{
    // Stops at the first part with edits; an empty list gives false.
    return std::any_of(parts.begin(), parts.end(), [](const SavePart* part) { return part->hasEdits(); });
}

} // namespace karben
