/*
 * Splits a command line into a command, operands and options, then checks the result against what
 * one command takes. SplitArguments accepts an option from its tables whatever the command is, so
 * its errors cover unknown spellings, missing values and repeats. CheckArguments and CheckOneMode
 * run on its result afterwards. All three report by text, and an empty text means accepted.
 */
#include "cli/Arguments.h"

namespace karben::cli {

namespace {

// SplitArguments looks here before kFlags, so a name in both sets would take a value. "-r", "-v"
// and "--version" are in neither and have branches of their own.
const std::set<std::string> kWithValue = {"--game", "--patch", "--to", "-o", "--show"};
const std::set<std::string> kFlags = {"--raw",         "--dry-run",    "--in-place", "--all-or-nothing",
                                      "--json-report", "--help",       "-h",         "--compact",
                                      "--raw-output",  "--no-version", "--json"};

std::string join(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names) {
        text += (text.empty() ? "" : ", ") + name;
    }
    return text;
}

} // namespace

std::optional<std::string> Arguments::value(const std::string& option) const
{
    const auto found = values.find(option);
    if (found == values.end()) {
        return std::nullopt;
    }
    return found->second;
}

// Stops at the first error and leaves what was gathered until then in `arguments`, so `error` has
// to be read first. The command may be empty without an error, as with "--help" alone.
ParsedArguments SplitArguments(const std::vector<std::string>& arguments)
{
    ParsedArguments parsed;
    Arguments& result = parsed.arguments;
    bool operandsOnly = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // A lone "-" is too short to be an option and passes as an operand.
        const bool option = !operandsOnly && argument.size() > 1 && argument[0] == '-';
        if (!option) {
            // Options may come before the command: "--raw dump a" gives the command "dump" and the
            // operand "a". After "--" a word can only be an operand.
            if (result.command.empty() && !operandsOnly) {
                result.command = argument;
            } else {
                result.operands.push_back(argument);
            }
            continue;
        }
        if (argument == "--") {
            operandsOnly = true;
            continue;
        }
        std::string name = argument;
        std::optional<std::string> value;
        // Only names with two dashes are split, at the first '=': "--to=a=b" has the value "a=b",
        // while "-o=x" stays whole and is refused as unknown.
        if (const std::size_t equals = argument.find('=');
            argument.rfind("--", 0) == 0 && equals != std::string::npos) {
            name = argument.substr(0, equals);
            value = argument.substr(equals + 1);
        }
        if (kWithValue.count(name) != 0) {
            if (!value) {
                if (i + 1 == arguments.size()) {
                    parsed.error = name + " 다음에 값이 없습니다 / " + name + " needs a value";
                    return parsed;
                }
                // Taken as it stands, even with a leading dash: "--to --raw" sets --to to "--raw".
                value = arguments[++i];
            }
            if (result.values.count(name) != 0) {
                parsed.error = name + "이(가) 두 번 있습니다 / " + name + " is given twice";
                return parsed;
            }
            result.values[name] = *value;
        } else if (kFlags.count(name) != 0 && !value) {
            result.flags.insert(name);
        } else if (name == "-r" && !value) {
            result.flags.insert("--raw-output"); // as jq spells it
        } else if (name == "--version" || name == "-v") {
            result.flags.insert("--version");
        } else {
            parsed.error = "알 수 없는 옵션입니다 / unknown option: " + argument;
            return parsed;
        }
    }
    return parsed;
}

// Options are checked before operands, and both bounds are inclusive. "--json-report" passes for
// any command without being in `allowed`.
std::string CheckArguments(const Arguments& arguments, const std::set<std::string>& allowed, std::size_t least,
                           std::size_t most)
{
    std::vector<std::string> refused;
    for (const std::string& flag : arguments.flags) {
        if (allowed.count(flag) == 0 && flag != "--json-report") {
            refused.push_back(flag);
        }
    }
    for (const auto& [name, value] : arguments.values) {
        if (allowed.count(name) == 0) {
            refused.push_back(name);
        }
    }
    if (!refused.empty()) {
        return arguments.command + "에는 쓸 수 없는 옵션입니다 / not an option of " + arguments.command + ": " +
            join(refused);
    }
    const std::size_t count = arguments.operands.size();
    if (count < least) {
        return arguments.command + ": 파일이나 값이 모자랍니다 / too few operands";
    }
    if (count > most) {
        // With `most` 1 and the operands "a" and "b", this names "b", the first one too many.
        return arguments.command + ": 남는 인자가 있습니다 / too many operands: " + arguments.operands[most];
    }
    return {};
}

std::string CheckOneMode(const Arguments& arguments, const std::vector<std::string>& modes)
{
    std::vector<std::string> given;
    for (const std::string& mode : modes) {
        // A mode may be a flag or an option with a value, which are stored apart.
        if (arguments.has(mode) || arguments.value(mode)) {
            given.push_back(mode);
        }
    }
    if (given.size() == 1) {
        return {};
    }
    return arguments.command + ": " + join(modes) + " 중 하나만 주세요 / give exactly one of " + join(modes);
}

} // namespace karben::cli
