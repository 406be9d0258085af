/*
 * Turns a marked PHP snippet into a one-file test project, asks the extract resolver about the
 * marked selection, and writes the answer as plain text that tests can compare. The three Describe
 * functions all start from Resolve, which hands back the project, the syntax root, the shifted
 * selection and either an action or the reason for refusing. They then differ in what they print:
 * the data-flow sets, the code after applying each action, or the raw replacements. Offsets inside
 * are those of the full code with its opening tag, and the tag is taken off again before code or
 * positions are printed.
 */
#include "ExtractTestSupport.h"

#include "../RefactoringTestSupport.h"
#include "CodeActionsTestSupport.h"

#include "refactoring/codeactions/extract/ExtractCodeAction.h"
#include "refactoring/codeactions/extract/ExtractResolver.h"
#include "syntax/ast/Statements.h"
#include "syntax/lexer/TokensBuffer.h"
#include "text/TextSnap.h"
#include "text/Utf.h"

namespace quorvale::php::refactoring::codeactions::testing {

using namespace extract;

namespace {

// Snippets are written without an opening tag, so this one goes in front. Its 6 characters are the
// shift between snippet offsets and file offsets.
constexpr std::u16string_view Prefix = u"<?php\n";

std::string Utf8(std::u16string_view text) {
    return text::Utf16ToUtf8(text);
}

// Names come out in the set's own order, unsorted, so expected strings also pin the order of
// parameters and outputs. An empty set gives an empty string.
std::string Join(const OrderedNameSet& set) {
    std::string text;
    for (const auto& name : set.Names())
        text += (text.empty() ? "" : ", ") + Utf8(name);
    return text;
}

// Root points into the file added to Project and owns nothing, so the project travels with it. A
// null Action means that nothing was offered, and Why then holds the reason.
struct Resolved {
    std::u16string Code;
    std::shared_ptr<refactoring::testing::TestProject> Project;
    std::shared_ptr<IExtractCodeAction> Action;
    ExtractRefusal Why = ExtractRefusal::None;
    syntax::ast::GlobalCode* Root = nullptr;
    syntax::Span Selection = syntax::Span::Invalid();
};

Resolved Resolve(std::u16string_view snippet, const char16_t* version) {
    Resolved resolved;
    MarkedCode marked = RemoveMarks(snippet);
    resolved.Code = std::u16string(Prefix) + marked.Code;
    resolved.Project = refactoring::testing::TestProject::Create();
    // The version is set before the file is added, so the project already has it when the code
    // arrives.
    SetPhpVersion(*resolved.Project, version);
    auto file = resolved.Project->Add(u"/test/extract.php", resolved.Code);
    resolved.Root = const_cast<syntax::ast::GlobalCode*>(&file->Root());
    const auto shift = static_cast<int32_t>(Prefix.size());
    // Marks count from the start of the snippet: in "$a = 1; ‸$b" the selection starts at 8, which
    // is 14 in the file.
    resolved.Selection = syntax::Span::FromBounds(marked.Start + shift, marked.End + shift);
    ExtractResolver::IsExtractAvailable(resolved.Root, resolved.Selection, resolved.Action, resolved.Project.get(),
                                        &resolved.Why);
    return resolved;
}

} // namespace

std::string RefusalName(ExtractRefusal why) {
    // Without a default label, compilers can warn when a new reason has no case here. The "?"
    // below is left for values outside the enumeration.
    switch (why) {
    case ExtractRefusal::None:
        return "none";
    case ExtractRefusal::NotExtractable:
        return "not extractable";
    case ExtractRefusal::Jump:
        return "jump";
    case ExtractRefusal::PartialReturn:
        return "partial return";
    case ExtractRefusal::RoutineScope:
        return "routine scope";
    case ExtractRefusal::ThisOutsideMethod:
        return "this outside method";
    case ExtractRefusal::Context:
        return "context";
    }
    return "?";
}

std::string DescribeFlow(std::u16string_view snippet, const char16_t* version) {
    Resolved resolved = Resolve(snippet, version);
    if (!resolved.Action)
        return "refused: " + RefusalName(resolved.Why);
    // An action of any other type than the function one is reported as "constant".
    auto* function = dynamic_cast<ExtractFunctionCodeAction*>(resolved.Action.get());
    if (!function)
        return "constant";
    // The analysis is built from the action's own elements, container and by-reference
    // information, so the sets describe the function that was offered and not a second reading of
    // the selection.
    auto analysis = ExtractFlowAnalysis::Build(
        function->Elements(), ExtractFunctionCodeAction::BodyOwner(function->Container()), function->ByRef());
    std::string text = "in: " + Join(analysis->Inputs()) + " | out: " + Join(analysis->Outputs());
    if (analysis->HasReturn())
        text += " | return";
    if (analysis->HasYield())
        text += " | yield";
    return text;
}

std::string DescribeExtract(std::u16string_view snippet, const char16_t* version) {
    Resolved resolved = Resolve(snippet, version);
    CodeActionList actions;
    // The printed actions come from this list. The action found by Resolve is not used here, only
    // its reason when the list is empty.
    ExtractResolver::AddCodeActions(actions, resolved.Project.get(), resolved.Root, resolved.Selection);
    if (actions.empty())
        return "refused: " + RefusalName(resolved.Why);
    std::string text;
    for (const auto& action : actions) {
        if (!text.empty())
            text += "\n";
        // Each action is applied to the same untouched code, so the results are alternatives and
        // do not build on one another.
        const std::u16string after = ApplyAction(*action, resolved.Code);
        text += Utf8(action->Title()) + " => " + Utf8(std::u16string_view(after).substr(Prefix.size()));
    }
    return text;
}

std::string DescribeReplacements(std::u16string_view snippet, bool replaceAll) {
    Resolved resolved = Resolve(snippet, nullptr);
    if (!resolved.Action)
        return "refused: " + RefusalName(resolved.Why);
    std::shared_ptr<IExtractCodeAction> action = resolved.Action;
    // Replacing all occurrences exists for constants only. For a function action the cast gives
    // null and replaceAll has no effect.
    if (auto* constant = dynamic_cast<IExtractConstantCodeAction*>(action.get()); constant && replaceAll)
        action = constant->WithReplaceAllInScope();
    // The tokens are made from the same text the selection was resolved in, so their positions and
    // the action's spans agree.
    auto tokens = std::make_unique<codesense::parser::TokensBuffer>(
        std::make_shared<text::snapshot::TextSnap>(nullptr, resolved.Code, 0), syntax::LanguageFeatures::PhpLevel85);
    std::string text;
    for (const TextReplacement& replacement : action->ApplyAll(tokens.get())) {
        // Only the start is moved back by the prefix, since a length does not depend on where the
        // span lies. A replacement without text prints as '', just like one with empty text.
        text += "[" + std::to_string(replacement.Span.Start() - static_cast<int32_t>(Prefix.size())) + "," +
                std::to_string(replacement.Span.Length()) + ") '" + Utf8(replacement.Text.value_or(u"")) + "'\n";
    }
    return text;
}

} // namespace quorvale::php::refactoring::codeactions::testing
