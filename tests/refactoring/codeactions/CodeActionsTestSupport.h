// Snippets run through the code action registry: what is offered for a caret
// or a selection, and the text each action leaves when applied.
#pragma once

#include "project/container/ProjectContainer.h"
#include "refactoring/codeactions/ICodeAction.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quorvale::php::refactoring::codeactions::testing {

/// One mark is a caret, two marks bound a selection.
inline constexpr char16_t Mark = u'\u2038';

struct ActionRow {
    const char* Name;
    /// The code after "<?php\n", with the marks.
    const char16_t* Code;
    /// "title | Id | kind | applicable text => code after applying", one line
    /// per offered action; "" for none.
    const char* Expected;
    /// The project's PHP version ("7.4"); null for none.
    const char16_t* Version = nullptr;
};

/// The code with the marks removed, and the span they give.
struct MarkedCode {
    std::u16string Code;
    int32_t Start = 0;
    int32_t End = 0;
};
MarkedCode RemoveMarks(std::u16string_view code);

/// Gives the project PHP of `version` ("7.4"); null leaves it without one.
void SetPhpVersion(nodes::project::containers::ProjectContainer& project, const char16_t* version);

/// Applies one action to `code`: its replacement, or all of a compound one.
std::u16string ApplyAction(ICodeAction& action, std::u16string_view code);

/// Every action offered for the row, one line each, with the applied code
/// (without "<?php\n").
std::string DescribeActions(std::u16string_view code, const char16_t* version);
/// The same for a text that starts with `prefix` instead of "<?php\n" (a
/// whole file when it is empty).
std::string DescribeActions(std::u16string_view code, const char16_t* version, std::u16string_view prefix);

void RunActionTable(std::span<const ActionRow> rows);

} // namespace quorvale::php::refactoring::codeactions::testing
