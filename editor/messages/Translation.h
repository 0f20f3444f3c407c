#pragma once

class QCoreApplication;
class QTranslator;

namespace karben {

// Qt's own texts (the boxes' context menu, "OK") in Korean, so the whole
// window speaks one language. Where no translation can be found, Qt keeps
// its English texts. Returns the installed translator, or null.
QTranslator* installQtTranslation(QCoreApplication& app);

} // namespace karben
