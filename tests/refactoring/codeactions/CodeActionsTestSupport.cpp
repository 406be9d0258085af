/*
 * Turns a marked PHP snippet into one string that lists the code actions offered for it, so that
 * tables can compare plain text. DescribeActions strips the marks, puts the prefix in front, adds
 * the result to a fresh project and asks the resolver for actions on the shifted span. ApplyAction
 * then runs each action against its own copy of that same code, so one action's edits do not show
 * in the next one's line. Offsets are UTF-16 units into prefix plus snippet, and UTF-8 appears
 * only in the report.
 */
#include "refactoring/codeactions/CodeActionsTestSupport.h"

#include "../RefactoringTestSupport.h"

#include "parser/CodeSourceUnit.h"
#include "protocol/CodeActionKind.h"
#include "refactoring/codeactions/CodeActionsResolver.h"
#include "syntax/ast/Statements.h"
#include "syntax/lexer/TokensBuffer.h"
#include "text/TextSnap.h"
#include "text/Utf.h"
#include "types/nodes/EnvironmentInterfaces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace quorvale::php::refactoring::codeactions::testing {

namespace {

// The id is built once and returned by reference, so that reference is good only while the
// environment lives.
class VersionEnvironment final : public nodes::environments::IPhpEnvironment {
public:
    explicit VersionEnvironment(std::optional<text::Version> version) : id_{u"PHP", {}, version} {}
    const nodes::environments::PhpEnvironmentId& EnvironmentId() const override { return id_; }

private:
    nodes::environments::PhpEnvironmentId id_;
};

std::string Utf8(std::u16string_view text) { return text::Utf16ToUtf8(text); }

constexpr std::u16string_view Prefix = u"<?php\n";

} // namespace

void SetPhpVersion(nodes::project::containers::ProjectContainer& project, const char16_t* version) {
    if (version)
        project.SetEnvironment(std::make_shared<VersionEnvironment>(text::Version::TryParse(version)));
}

MarkedCode RemoveMarks(std::u16string_view code) {
    MarkedCode marked;
    marked.Code = std::u16string(code);
    const std::size_t first = marked.Code.find(Mark);
    if (first == std::u16string::npos)
        throw std::invalid_argument("the snippet has no mark");
    // The first mark has to go before the second is looked for, so that the second index already
    // fits the cleaned code. With marks around "bc" in "abcd", the first is found at 1 and the
    // second then at 3, giving the span 1 to 3. A third mark would stay in the code.
    marked.Code.erase(first, 1);
    const std::size_t second = marked.Code.find(Mark);
    marked.Start = static_cast<int32_t>(first);
    marked.End = marked.Start;
    if (second != std::u16string::npos) {
        marked.Code.erase(second, 1);
        marked.End = static_cast<int32_t>(second);
    }
    return marked;
}

std::u16string ApplyAction(ICodeAction& action, std::u16string_view code) {
    auto tokens = std::make_unique<codesense::parser::TokensBuffer>(
        std::make_shared<text::snapshot::TextSnap>(nullptr, std::u16string(code), 0),
        syntax::LanguageFeatures::PhpLevel85);
    std::vector<TextReplacement> replacements;
    if (auto* compound = dynamic_cast<ICompoundCodeAction*>(&action))
        replacements = compound->ApplyAll(tokens.get());
    else
        replacements.push_back(action.Apply(tokens.get(), 0));
    // From the end of the text back, as an editor applies a list of edits:
    // of two at one position the earlier one ends up first.
    std::reverse(replacements.begin(), replacements.end());
    // Going from the highest start down keeps the offsets of pending edits valid, since a
    // replacement moves only the text behind it. For inserts A then B at 5, the reversal and the
    // stable order run B first, then A in front of it, leaving "AB".
    std::stable_sort(replacements.begin(), replacements.end(),
                     [](const TextReplacement& a, const TextReplacement& b) { return a.Span.Start() > b.Span.Start(); });
    std::u16string result(code);
    for (const TextReplacement& replacement : replacements) {
        if (replacement.IsInvalid())
            continue;
        // A replacement without text counts as an empty one, so it deletes its span.
        result.replace(static_cast<std::size_t>(replacement.Span.Start()),
                       static_cast<std::size_t>(replacement.Span.Length()), replacement.Text.value_or(u""));
    }
    return result;
}

std::string DescribeActions(std::u16string_view snippet, const char16_t* version) {
    return DescribeActions(snippet, version, Prefix);
}

std::string DescribeActions(std::u16string_view snippet, const char16_t* version, std::u16string_view prefix) {
    MarkedCode marked = RemoveMarks(snippet);
    const std::u16string code = std::u16string(prefix) + marked.Code;
    auto project = refactoring::testing::TestProject::Create();
    SetPhpVersion(*project, version);
    auto file = project->Add(u"/test/actions.php", code);
    auto* root = const_cast<syntax::ast::GlobalCode*>(&file->Root());
    // Marks are counted in the bare snippet, spans in the prefixed code: a caret at 0 becomes 6
    // behind "<?php\n".
    const int32_t shift = static_cast<int32_t>(prefix.size());
    const syntax::Span span = syntax::Span::FromBounds(marked.Start + shift, marked.End + shift);
    CodeActionList actions;
    CodeActionsResolver::GetCodeActions(&actions, project.get(), root, span);
    std::string text;
    for (const auto& action : actions) {
        if (!text.empty())
            text += "\n";
        const syntax::Span at = action->AppliableSpan();
        const std::u16string after = ApplyAction(*action, code);
        // The applicable text is cut from the code before the edit, the result from the code after
        // it. The second cut assumes the action left the prefix at its old length.
        text += Utf8(action->Title()) + " | " + Utf8(action->Info().Id.value_or(u"")) + " | " +
                Utf8(::quorvale::languageserver::protocol::CodeActionKind::From(action->Info().Type)) + " | " +
                Utf8(std::u16string_view(code).substr(static_cast<std::size_t>(at.Start()),
                                                      static_cast<std::size_t>(at.Length()))) +
                " => " + Utf8(std::u16string_view(after).substr(prefix.size()));
    }
    return text;
}

void RunActionTable(std::span<const ActionRow> rows) {
    for (const ActionRow& row : rows)
        EXPECT_EQ(DescribeActions(row.Code, row.Version), row.Expected) << row.Name;
}

} // namespace quorvale::php::refactoring::codeactions::testing
