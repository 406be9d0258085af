// Extractions from one routine applied on eight threads at once give the
// texts of the one-thread run: the analyses share the tree, not their graphs,
// marks or pooled sets.
#include "../RefactoringTestSupport.h"
#include "CodeActionsTestSupport.h"

#include "refactoring/codeactions/extract/ExtractResolver.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/ast/Statements.h"
#include "syntax/lexer/TokensBuffer.h"
#include "text/TextSnap.h"

#include <gtest/gtest.h>

#include <latch>
#include <thread>
#include <vector>

namespace quorvale::php::refactoring::codeactions::testing {
namespace {

// Applies a fixed set of extractions to one parsed method, first on one thread and then on eight
// at once, and expects equal texts. Selections picks the spans from the tree, and ApplyAll turns
// each into a string that describes the resulting edits. The tree and the list of spans are shared
// and only read, while each call to ApplyAll makes its own token buffer and action lists. The
// one-thread run must come first, as its result is what the workers are measured against.
constexpr std::u16string_view Code = u"<?php\n"
                                     u"class Worker {\n"
                                     u"    public function run(array $items, $limit) {\n"
                                     u"        $total = 0;\n"
                                     u"        $seen = [];\n"
                                     u"        foreach ($items as $key => $item) {\n"
                                     u"            $total += $item;\n"
                                     u"            $seen[] = $key;\n"
                                     u"            if ($total > $limit) {\n"
                                     u"                break;\n"
                                     u"            }\n"
                                     u"        }\n"
                                     u"        $f = fn($x) => $x * $total;\n"
                                     u"        sort($seen);\n"
                                     u"        $result = array_map($f, $seen);\n"
                                     u"        return [$result, $key, $item, 'done'];\n"
                                     u"    }\n"
                                     u"}\n";

/// Every run of one to three statements of the method's body, and the literal.
std::vector<syntax::Span> Selections(syntax::ast::GlobalCode* root) {
    // Relies on the shape of the sample: the class is the first statement and `run` its first
    // member.
    auto* type = syntax::ast::NodeCast<syntax::ast::NamedTypeDecl>(root->Statements()[0]);
    auto* method = syntax::ast::NodeCast<syntax::ast::MethodDecl>(type->Members()[0]);
    auto statements = method->Body()->Statements();
    std::vector<syntax::Span> selections;
    // The body has seven statements, which gives 7 runs of one, 6 of two and 5 of three, 18 in
    // all. The bound on i + n stops the longer runs at the end of the list.
    for (std::size_t i = 0; i < statements.size(); ++i)
        for (std::size_t n = 1; n <= 3 && i + n <= statements.size(); ++n)
            selections.push_back(
                syntax::Span::FromBounds(statements[i]->Span().Start(), statements[i + n - 1]->Span().End()));
    // Six is the length of 'done' with its quotes. The offset found in Code is valid in the tree
    // because the file was parsed from the same text.
    selections.push_back(syntax::Span(static_cast<int32_t>(Code.find(u"'done'")), 6));
    return selections;
}

// Gives one string per selection, in order. A selection without offers gives an empty string, so
// the indexes still match between runs.
std::vector<std::u16string> ApplyAll(syntax::ast::GlobalCode* root, const std::vector<syntax::Span>& selections) {
    // Built anew in every call, so no two threads work on the same buffer.
    auto tokens = std::make_unique<codesense::parser::TokensBuffer>(
        std::make_shared<text::snapshot::TextSnap>(nullptr, std::u16string(Code), 0),
        syntax::LanguageFeatures::PhpLevel85);
    std::vector<std::u16string> texts;
    for (syntax::Span selection : selections) {
        CodeActionList actions;
        extract::ExtractResolver::AddCodeActions(actions, nullptr, root, selection);
        std::u16string text;
        // Each edit adds its new text, an @ and the last digit of its start: an insertion at 137
        // ends in "@7". An edit that moves thus mostly shows even when its text is the same. An
        // action that is not a compound one makes the cast throw.
        for (const auto& action : actions)
            for (const TextReplacement& replacement :
                 dynamic_cast<ICompoundCodeAction&>(*action).ApplyAll(tokens.get()))
                text += replacement.Text.value_or(u"") + u"@" +
                        std::u16string(1, static_cast<char16_t>(u'0' + replacement.Span.Start() % 10)) + u"\n";
        texts.push_back(std::move(text));
    }
    return texts;
}

TEST(ExtractConcurrencyTest, EightThreadsGetTheOneThreadTexts) {
    auto project = refactoring::testing::TestProject::Create();
    auto file = project->Add(u"/test/worker.php", std::u16string(Code));
    auto* root = const_cast<syntax::ast::GlobalCode*>(&file->Root());
    const std::vector<syntax::Span> selections = Selections(root);
    const std::vector<std::u16string> expected = ApplyAll(root, selections);
    std::size_t offered = 0;
    for (const auto& text : expected)
        offered += text.empty() ? 0 : 1;
    // Equal but empty results would prove nothing, so at least ten of the 19 selections have to
    // lead to an extraction.
    ASSERT_GE(offered, 10u);

    constexpr int Threads = 8;
    // Holds the workers until all eight have arrived, so that their first analyses overlap instead
    // of following the start of each thread.
    std::latch start(Threads);
    // Sized before the threads start and not resized after. Each worker appends only to its own
    // element, so no lock is needed.
    std::vector<std::vector<std::vector<std::u16string>>> got(Threads);
    {
        // The inner block ends the lifetime of the jthreads, which joins them, so the results are
        // complete before they are read.
        std::vector<std::jthread> workers;
        for (int t = 0; t < Threads; ++t)
            workers.emplace_back([&, t] {
                start.arrive_and_wait();
                // Ten passes over the whole list give the threads more chances to meet in the same
                // code.
                for (int round = 0; round < 10; ++round)
                    got[t].push_back(ApplyAll(root, selections));
            });
    }
    for (int t = 0; t < Threads; ++t)
        for (const auto& texts : got[t])
            EXPECT_EQ(texts, expected) << "thread " << t;
}

} // namespace
} // namespace quorvale::php::refactoring::codeactions::testing
