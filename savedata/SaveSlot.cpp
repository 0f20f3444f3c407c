/*
 * Joins a fixed prefix and the text that SlotNumberText gives.
 */
#include "savedata/SaveSlot.h"

#include "textconv/NumberText.h"

namespace karben {

std::string SlotFileName(int slot)
{
    return "Save." + SlotNumberText(slot);
}

} // namespace karben
