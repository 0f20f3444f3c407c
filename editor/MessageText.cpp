/*
 * Bridges QString and the std::string quoting functions, so names and box texts reach messages
 * already quoted.
 */
#include "editor/MessageText.h"

#include "textconv/QuotedText.h"

namespace karben {

QString shownText(const QString& text)
{
    return QString::fromStdString(QuotedText(text.toStdString()));
}

QString shownFileName(const std::string& name)
{
    return QString::fromStdString(QuotedFileName(name));
}

} // namespace karben
