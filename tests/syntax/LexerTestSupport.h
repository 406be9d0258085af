// Helpers shared by the lexer's tests: the corpus, PHP runs, token listings.
#pragma once

#include "syntax/LanguageFeatures.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvale::php::syntax::testing {

/// Every .php file of the installed corpora, sorted.
std::vector<std::string> CorpusFiles();
std::string ReadFile(const std::string& path);
/// The standard output of a shell command.
std::string RunCommand(const std::string& command);
uint64_t Fnv1a64(std::string_view bytes);
std::vector<std::string> SplitLines(const std::string& text);

/// One "NAME LENGTH" line per token (the form of tools/lexer/token_dump.php).
/// When `coverage` is given it receives a message if the token spans do not
/// tile the text exactly.
std::string TokenLines(std::u16string_view text, LanguageFeatures features, std::string* coverage);

/// One line per literal in the form of token_dump.php's values mode.
std::vector<std::string> LiteralValueLines(std::u16string_view text, LanguageFeatures features);

} // namespace quorvale::php::syntax::testing
