/*
 * Holds the command line's help as fixed bilingual text and picks the text for a command name.
 * HelpText looks the name up in a map that commandHelp builds on its first call, and falls back to
 * the program's own text when the name has no entry. Nothing here prints, parses a flag or reports
 * an error: the caller gets a string and decides where it goes. The commands, flags and exit codes
 * are described in prose only, so a change in a command's behaviour has to be carried into these
 * texts by hand, in Korean and in English.
 */
#include "cli/Help.h"

#include <map>

namespace karben::cli {

namespace {

// A raw literal: quotes, backslashes, line breaks and column spaces reach the reader exactly as
// typed, so re-indenting the text changes the output. The text starts right after the opening
// parenthesis, which avoids a blank first line, and ends with its own line break. The first
// closing parenthesis directly followed by a double quote ends the literal, so that pair cannot
// appear in the text. Usage lines here are repeated in the commandHelp entries, and so are some
// exit codes (3 under restore, 0 and 1 under diff): edit both places together.
constexpr char kProgramHelp[] = R"(사용법: karben_save COMMAND ...
카르벤 세이브 파일을 스크립트에서 읽고 바꿉니다. 보이는 값의 바이트만 바뀌고,
파일의 모양(아이템과 캐릭터의 수)은 바뀌지 않습니다.

Usage: karben_save COMMAND ...
Reads and edits Karben save files from scripts. Only the bytes of the named
values change; the shape of a file (its item and character counts) never does.

  dump SAVE [--game DIR] [--raw] [--compact]       JSON으로 / the save as JSON
  get SAVE POINTER... [--raw-output]               값 읽기 / read values
  set SAVE POINTER=VALUE... (--dry-run | --in-place | -o NEW)
                                                   값 바꾸기 / set values
  patch SAVE... --patch FILE (--dry-run | --in-place) [--all-or-nothing] [--raw]
                                                   JSON Patch (test, replace)
  apply EDITED.json --to SAVE (--dry-run | --in-place)
                                                   고친 dump 되돌리기 / write back an edited dump
  diff A B [--raw] [--compact]                     차이 / differences (JSON Patch)
  check SAVE...                                    읽기와 되쓰기 검사 / reads and writes back the same
  schema [SAVE]                                    dump의 JSON Schema / JSON Schema of the dump
  versions SAVE [--json | --show N]                이전 버전 / the versions kept of a save
  restore SAVE N (--dry-run | --in-place)          이전 버전 되돌리기 / put version N back

  --json-report   파일마다 결과 하나를 JSON으로 / one JSON result per file
  --no-version    덮어쓰기 전의 내용을 이전 버전으로 남기지 않음 / keep no version (set, patch, apply, restore)
  -h, --help      도움말 / help (karben_save COMMAND --help)
  -v, --version   버전 / the version

POINTER: /money, /items/I/id, /items/I/amount, /characters/C/values/0 ... /9
"-"는 표준 입력입니다(세이브, --patch, apply), -o -는 표준 출력 / "-" is standard input (a save,
--patch, apply); -o - writes the edited save to standard output.
종료 코드 / exit codes: 0 완료 done, 1 차이 있음 differences, 2 사용법 usage,
3 입력 거부 refused input, 4 세이브가 아니거나 읽을 수 없음 not a save or cannot read,
5 쓰기 실패나 이전 버전을 남기지 못함 write failed or no version kept, 6 읽은 뒤 바뀐 파일 changed on disk (3, 4, 6: 아무것도 쓰지 않음 nothing written)
)";

// Keyed by the command's exact name, case included: "set" is found, "Set" and "--help" are not. A
// new command needs an entry here as well as its line in kProgramHelp; without the entry, asking
// for its help gives the program's text. The function returns a reference to one shared map, so
// iterators from separate calls belong to the same container and can be compared, as HelpText
// does.
const std::map<std::string, std::string>& commandHelp()
{
    // Built once, when help is first asked for, and kept until the program ends, so a run that
    // shows no help never copies these texts. If two entries had the same key, the map would keep
    // the first and drop the second without a word. The Windows paths rely on the raw literals: in
    // an ordinary one, the "\v" of "\versions" would become a vertical tab.
    static const std::map<std::string, std::string> help = {
        {"dump", R"(사용법 / usage: karben_save dump SAVE [--game DIR] [--raw] [--compact]
세이브를 JSON으로 표준 출력에 씁니다. 아이템 이름은 DIR(기본값: 세이브가 있는 폴더)의
data\item.itm에서 찾습니다. --raw는 해석하지 않는 바이트를 16진수로 더하고, --compact는
공백 없이 한 줄로 씁니다. SAVE가 -이면 표준 입력에서 읽습니다.
Prints the save as JSON. Item names come from data\item.itm in DIR (default: the
save's folder). --raw adds the uninterpreted bytes as hex; --compact prints one
line without spaces. SAVE - reads standard input.
)"},
        {"get", R"(사용법 / usage: karben_save get SAVE POINTER... [--raw-output]
dump(--raw 포함) 안의 값을 한 줄에 하나씩 JSON으로 씁니다. 텍스트는 JSON 문자열이며,
-r, --raw-output이면 텍스트를 그대로 씁니다.
Prints values of the (--raw) dump as JSON, one a line: texts as JSON strings, or
as they are with -r, --raw-output.
예 / example: karben_save get Save.001 /money /characters/0/name
)"},
        {"set", R"(사용법 / usage: karben_save set SAVE POINTER=VALUE... (--dry-run | --in-place | -o NEW)
값은 10진 정수만 받습니다(1,000이나 1e3은 거부) / values are plain decimal integers.
--dry-run   바뀔 값만 보여 줍니다 / shows what would change, writes nothing
--in-place  그 파일에 씁니다. 쓰기 전의 내용은 이전 버전으로 남습니다(--no-version: 남기지 않음) /
            writes the file itself, keeping its content as a version first (--no-version: not)
-o NEW      새 파일에 씁니다. 있는 파일은 덮어쓰지 않습니다 / writes a new file, never over an existing one
-o -        바꾼 세이브를 표준 출력에 씁니다 / writes the edited save to standard output
같은 값을 두 번 주면 거부합니다 / a field given twice is refused.
)"},
        {"patch",
         R"(사용법 / usage: karben_save patch SAVE... --patch FILE (--dry-run | --in-place) [--all-or-nothing] [--raw]
FILE은 RFC 6902 JSON Patch이며 test와 replace만 받습니다(add, remove, move, copy는 거부).
연산은 차례로 적용되고, test는 그때까지 고친 문서와 비교합니다(멤버 순서는 따지지 않음).
패치가 보는 문서는 dump이며, --raw이면 dump --raw입니다. FILE이 -이면 표준 입력입니다.
--all-or-nothing은 모든 파일을 먼저 검사하고, 하나라도 거부되면 아무것도 쓰지 않습니다.
FILE is an RFC 6902 JSON Patch of test and replace operations only. They apply in
order, and each test compares with the document as patched so far (member order
never counts). The document is the plain dump, or with --raw the raw one. With
--all-or-nothing every file is checked first, and none is written if one is refused.
)"},
        {"apply", R"(사용법 / usage: karben_save apply EDITED.json --to SAVE (--dry-run | --in-place)
손으로 고친 dump를 세이브에 씁니다. 읽기 전용 값(이름, 수, 크기)은 그대로여야 하고,
sha256이 파일과 맞아야 합니다(다르면 그 뒤에 파일이 바뀐 것: 쓰지 않음).
Writes a hand-edited dump back. Read-only members must be unchanged, and sha256
must match the file (else it changed since the dump, and nothing is written).
)"},
        {"diff", R"(사용법 / usage: karben_save diff A B [--raw] [--compact]
A를 B로 바꾸는 JSON Patch를 씁니다: 먼저 A의 sha256을 test하므로 다른 파일에는 거부됩니다.
같으면 0, 다르면 1로 끝납니다. 모양이 다른 두 세이브는 그렇다고 말합니다(1).
Prints the JSON Patch that turns A into B: it tests A's sha256 first, so any other
file refuses it. Exits 0 when equal, 1 when not; saves of other shapes are said so (1).
)"},
        {"check", R"(사용법 / usage: karben_save check SAVE...
파일마다 읽히는지, 바꾸지 않고 되쓰면 같은 바이트인지 봅니다(아무것도 쓰지 않음).
Per file: whether it reads, and whether writing it back unchanged gives the same
bytes (nothing is written).
)"},
        {"versions", R"(사용법 / usage: karben_save versions SAVE [--json | --show N [--game DIR] [--raw]]
세이브를 덮어쓰기 전마다 그 내용이 이전 버전으로 남습니다(세이브마다 최근 30개, 모두 합해 256MB).
번호, 남긴 시각, 크기, SHA-256, 미리 보기를 새것부터 씁니다. --show N은 버전 N을 dump로 씁니다.
Before a save is written over, its content is kept as a version (the newest 30
per save, 256 MB in all). Lists number, time, size, SHA-256 and preview, newest
first; --show N prints version N as a dump.
리눅스 / Linux: $XDG_DATA_HOME/karben/versions (~/.local/share/karben/versions)
윈도우 / Windows: %LOCALAPPDATA%\karben\versions
)"},
        {"restore", R"(사용법 / usage: karben_save restore SAVE N (--dry-run | --in-place) [--no-version]
버전 N을 파일 전체로 되돌립니다. 지금 내용은 먼저 이전 버전으로 남습니다. 없는 N은 거부(3).
Puts version N back as the whole file; the content it replaces is kept as a
version first. An unknown N is refused (exit 3).
)"},
        {"schema", R"(사용법 / usage: karben_save schema [SAVE]
dump의 JSON Schema. SAVE를 주면 배열의 길이가 그 파일의 수로 정해집니다.
The JSON Schema of the dump; with SAVE, the array lengths are fixed to its counts.
)"},
    };
    return help;
}

} // namespace

// Returns a copy, so the caller may add to the text without changing the shared map. An unknown
// name is not told apart from an empty one: "", "Set" and "sett" all give kProgramHelp, and a
// caller that wants to refuse a wrong command has to check the name itself.
std::string HelpText(const std::string& command)
{
    const auto found = commandHelp().find(command);
    // The end check must come before found->second is read, since the end iterator refers to no
    // entry.
    return found == commandHelp().end() ? std::string(kProgramHelp) : found->second;
}

} // namespace karben::cli
