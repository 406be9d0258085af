// Fixtures for the suppression comments: small files with directive comments
// and suppress tags, and the lines of code whose diagnostics they switch off.
// The unit tests check the lines; the code-sniffer oracle runs the fixtures
// marked for it through phpcs and compares its lines with ours.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvale::php::controlflow::analysis::testing {

struct SuppressionCase {
    /// Also the fixture's file name (without ".php") in the oracle.
    std::string Name;
    std::u16string Text;
    /// For each code, the 1-based lines of code its diagnostics are off on.
    std::vector<std::pair<int32_t, std::vector<int32_t>>> Expected;
    /// Only "phpcs:" directives: the code sniffer reads the same text.
    bool CodeSniffer = false;
};

const std::vector<SuppressionCase>& SuppressionCases();

/// The 1-based lines holding code: neither blank, the open tag nor only a comment. The
/// analysis reports nothing inside comments, so only these lines are judged.
std::vector<int32_t> CodeLines(std::u16string_view text);

/// Parses `text`, gives each line of code one diagnostic of `code` from its
/// first non-blank character to its end, applies the file's suppressions and
/// answers the lines whose diagnostic came out with severity 4. Every
/// diagnostic must still be in the list afterwards.
std::vector<int32_t> SuppressedLines(std::u16string_view text, int32_t code);

} // namespace quorvale::php::controlflow::analysis::testing
