#pragma once

// Qt's menu entries tell a screen reader their caption and shortcut but not
// their tool tip. An entry marked here is described by its tool tip.

class QAction;

namespace karben {

// From now on the accessible description of `entry` is its tool tip.
void describeByToolTip(QAction* entry);

} // namespace karben
