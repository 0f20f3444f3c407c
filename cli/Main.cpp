// karben_save: the command line on the core alone.

#include "cli/Commands.h"
#include "console/Console.h"

#include <iostream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>
#endif

namespace {

#ifdef _WIN32
// The wide command line as UTF-8: a Korean file name survives whatever the
// ANSI code page is.
std::vector<std::string> commandLineArguments()
{
    std::vector<std::string> arguments;
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    for (int i = 1; wide != nullptr && i < count; ++i) {
        const int size = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
        std::string text(size > 0 ? static_cast<std::size_t>(size - 1) : 0, '\0');
        if (size > 1) {
            WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, text.data(), size, nullptr, nullptr);
        }
        arguments.push_back(std::move(text));
    }
    LocalFree(wide);
    return arguments;
}
#endif

} // namespace

int main(int argc, char** argv)
{
#ifdef _WIN32
    (void)argc;
    (void)argv;
    // A save or a patch on standard input is bytes, not text.
    _setmode(_fileno(stdin), _O_BINARY);
    const std::vector<std::string> arguments = commandLineArguments();
    // "-o -" writes a save to standard output: no CR may be added before its LF bytes.
    for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == "-o" && arguments[i + 1] == "-") {
            _setmode(_fileno(stdout), _O_BINARY);
        }
    }
#else
    const std::vector<std::string> arguments(argv + 1, argv + argc);
#endif
    // Every text is UTF-8: to a console it goes out whole, whatever the
    // console's code page, which is left as it is.
    using karben::console::ConsoleStream;
    using karben::console::Stream;
    ConsoleStream out(Stream::Output, std::cout);
    ConsoleStream err(Stream::Error, std::cerr);
    // An error shows after what was printed before it.
    err.stream().tie(&out.stream());
    const int code =
        karben::cli::RunCommandLine(arguments, {out.stream(), err.stream(), {}, &std::cin}, KARBEN_VERSION);
    out.stream().flush();
    return code;
}
