/*
 * Writes non-empty notices to a borrowed stream, one per line; tellMissing and tellOvertaken go
 * through tell, so a null stream silences them too.
 */
#include "cli/FlagQuestions.h"

namespace karben::cli {

void FlagQuestions::tell(const std::string& message)
{
    if (!message.empty() && m_notices != nullptr) {
        *m_notices << message << '\n';
    }
}

void FlagQuestions::tellMissing(const std::string& file)
{
    tell(file + ": 파일이 없습니다 / no such file");
}

void FlagQuestions::tellOvertaken(const std::string& file)
{
    tell(file + ": 저장하지 않았습니다 / nothing written");
}

} // namespace karben::cli
