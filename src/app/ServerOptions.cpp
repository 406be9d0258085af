/*
 * Turns the command-line words into ServerOptions in one pass from left to right, where a later
 * editor choice replaces an earlier one.
 */
#include "app/ServerOptions.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace quorvale::php::languageserver {
namespace {

constexpr const char* kProductName = "quorvale-php";
constexpr const char* kProductVersion = "0.1.0";

// An unrecognised value gives Unknown rather than an error, so it also undoes an earlier valid
// choice.
ClientIDE ParseIde(std::string_view value) {
    if (value == "VSCode" || value == "vscode" || value == "1")
        return ClientIDE::VSCode;
    if (value == "Zed" || value == "2")
        return ClientIDE::Zed;
    return ClientIDE::Unknown;
}

} // namespace

ServerOptions ServerOptions::ParseFromArguments(std::span<const char* const> arguments) {
    ServerOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string_view word = arguments[i] ? arguments[i] : "";
        if (word == "--version") {
            std::printf("%s %s\n", kProductName, kProductVersion);
            std::fflush(stdout);
            std::exit(0);
        }
        // The increment consumes the value so that it is not read as an option. A final "--ide"
        // without a value matches neither branch and is ignored.
        if (word == "--ide" && i + 1 < arguments.size() && arguments[i + 1])
            options.Ide = ParseIde(arguments[++i]);
        else if (word.starts_with("--ide="))
            options.Ide = ParseIde(word.substr(6));
    }
    return options;
}

} // namespace quorvale::php::languageserver
