#pragma once

// The command line split into the command, its operands and its options;
// each command then says which it takes.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace karben::cli {

struct Arguments {
    std::string command;
    std::vector<std::string> operands;
    std::map<std::string, std::string> values; // --game, --patch, --to, -o
    std::set<std::string> flags;               // --raw, --dry-run, ...

    [[nodiscard]] bool has(const std::string& flag) const { return flags.count(flag) != 0; }
    [[nodiscard]] std::optional<std::string> value(const std::string& option) const;
};

struct ParsedArguments {
    std::string error; // empty when the line could be split
    Arguments arguments;
};

[[nodiscard]] ParsedArguments SplitArguments(const std::vector<std::string>& arguments);

// Empty when `arguments` has only options from `allowed` (flags and options
// with a value alike) and a count of operands from `least` to `most`.
[[nodiscard]] std::string CheckArguments(const Arguments& arguments, const std::set<std::string>& allowed,
                                         std::size_t least, std::size_t most);

// Empty when exactly one of `modes` is given.
[[nodiscard]] std::string CheckOneMode(const Arguments& arguments, const std::vector<std::string>& modes);

} // namespace karben::cli
