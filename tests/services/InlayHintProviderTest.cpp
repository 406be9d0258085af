// The editor's inlay hints: protocol kinds, positions in the source text,
// the requested range (start included, end not) and the member-less kind.
#include "services/InlayHintProviderImpl.h"

#include "PlainTextSupport.h"

#include "../flow/FlowTestSupport.h"
#include "flow/FlowAnalysis.h"
#include "flow/LambdaHelper.h"
#include "flow/RoutineAnalysis.h"
#include "nodes/AstHelpers.h"
#include "nodes/GlobalCodeNode.h"
#include "nodes/projection/ITextProjection.h"
#include "protocol/RpcContext.h"
#include "syntax/ast/Declarations.h"
#include "text/LineBreaks.h"
#include "text/Utf.h"
#include "types/TypeRefContext.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace quorvale::languageserver::services {
namespace {

using protocol::InlayHint;
using protocol::InlayHintKind;
using protocol::Position;
using protocol::Range;
using Writing = jsonrpc::JsonSerializer<php::languageserver::protocol::RpcContext::WriteInstance>;

using testing::PlainText;

// Each call of Hints builds a project of its own, so a test can ask for hints several times, with
// other paths or levels, without one call's file being visible to the next.
class InlayHintProviderTest : public ::testing::Test {
protected:
    // Both calls are static and belong to no fixture object, so they are repeated before each
    // test. No test then depends on which one ran before it.
    void SetUp() override {
        php::controlflow::analysis::FlowAnalysis::Install();
        php::controlflow::analysis::State::SetVisitorFactory(nullptr);
    }

    /// The hints of `code` (the file `path`) over the whole text, kept in `range`.
    /// `prepare` may publish what an analysis of the callers would.
    std::vector<InlayHint> Hints(const std::u16string& code, Range range, int32_t flags,
                                 std::u16string path = u"/w/a.php", bool insert = false,
                                 const std::function<void(const php::nodes::GlobalCodeNode&)>& prepare = {},
                                 php::syntax::LanguageFeatures level = php::syntax::LanguageFeatures::PhpLevel84) {
        auto project = php::controlflow::analysis::testing::FlowProject::CreateWithLibrary();
        auto file = project->Add(std::move(path), code, level);
        // Taken from the file and not from `path`, which has been moved from by now.
        lastPath_ = quorvale::text::Utf16ToUtf8(file->FilePath().View());
        // Has to run after the file is added and before the hints are computed, so that types it
        // stores on the nodes are there to be found. An empty std::function tests false here;
        // calling it would throw.
        if (prepare)
            prepare(*file);
        // The line breaks are made from the same text that was added to the project, so the
        // offsets of its nodes turn into the right lines and columns.
        std::shared_ptr<const php::syntax::ILineBreaks> lines(php::syntax::LineBreaks::Create(code));
        const PlainText identity(lines);
        return InlayHintProviderImpl().GetInlayHints(*file, php::syntax::Span(0, static_cast<int32_t>(code.size())),
                                                     identity, range, flags, {}, insert);
    }

    // The path of the file in the latest Hints call, kept only for failure messages.
    std::string lastPath_;
};

// Hint kinds are single bits, so that they can be combined as flags, while the protocol knows just
// types and parameters. A kind that is neither gives nullopt, and so does 0, which has no bit set.
TEST_F(InlayHintProviderTest, KindsOfEachHintKind) {
    const std::pair<int32_t, std::optional<InlayHintKind>> kinds[] = {
        {1, InlayHintKind::Type},
        {64, InlayHintKind::Type},
        {4, InlayHintKind::Parameter},
        {8, InlayHintKind::Parameter},
        {16, InlayHintKind::Parameter},
        {2, std::nullopt},
        {32, std::nullopt},
        {128, std::nullopt},
        {256, std::nullopt},
        {0, std::nullopt},
    };
    for (const auto& [hintKind, kind] : kinds)
        EXPECT_EQ(InlayHintProviderImpl::GetKind(hintKind), kind) << hintKind;
}

TEST_F(InlayHintProviderTest, PositionsLabelsAndTheRange) {
    const std::u16string code = u"<?php\nfunction f() { return 1; }\n$x = 5;\nfoo(1);\nfunction foo($a) {}\n";
    const Range whole(Position(0, 0), Position(5, 0));
    std::vector<std::string> written;
    for (const InlayHint& hint : Hints(code, whole, 0x25))
        written.push_back(Writing::Serialize(hint));
    EXPECT_EQ(written, (std::vector<std::string>{
                           R"({"position":{"line":1,"character":12},"label":": int","kind":1,"tooltip":"","data":0})",
                           R"({"position":{"line":4,"character":16},"label":": void","kind":1,"tooltip":"","data":0})",
                           // An assigned value's type has no protocol kind: the member is left out.
                           R"({"position":{"line":2,"character":2},"label":": int","tooltip":"","data":0})",
                           R"({"position":{"line":3,"character":4},"label":"a: ","kind":2,"tooltip":"","data":0})",
                       }));
    // The range's end is not in it, its start is.
    EXPECT_TRUE(Hints(code, Range(Position(0, 0), Position(1, 12)), 0x1).empty());
    // The hint is at character 12 exactly. A range that ends there missed it above; one that
    // starts there and reaches 13 has it.
    EXPECT_EQ(Hints(code, Range(Position(1, 12), Position(1, 13)), 0x1).size(), 1u);
    EXPECT_TRUE(Hints(code, Range(Position(1, 12), Position(1, 12)), 0x1).empty()) << "an empty range";
    // A manual page shows no function return types.
    EXPECT_TRUE(Hints(code, whole, 0x1, u"phpmanual://f.php").empty()) << lastPath_;
    // The scheme is recognised in upper case as well. Flags 0x5 ask for return types and parameter
    // names; the two return types fall away and only the "a: " of `foo(1)` is left.
    EXPECT_EQ(Hints(code, whole, 0x5, u"PHPMANUAL://f.php").size(), 1u);
}

// Uses the code and flags of the test before, now with edits asked for. Each edit is an insertion:
// its range starts and ends at the hint's position, and its new text equals the label.
TEST_F(InlayHintProviderTest, InsertEditsFollowTheOptionAndTheKind) {
    const std::u16string code = u"<?php\nfunction f() { return 1; }\n$x = 5;\nfoo(1);\nfunction foo($a) {}\n";
    const Range whole(Position(0, 0), Position(5, 0));
    std::vector<std::string> written;
    for (const InlayHint& hint : Hints(code, whole, 0x25, u"/w/a.php", true))
        written.push_back(Writing::Serialize(hint));
    // The hints are compared as JSON text, so the order of the members matters too: "textEdits" is
    // written between the label or kind and the tooltip.
    EXPECT_EQ(written,
              (std::vector<std::string>{
                  R"({"position":{"line":1,"character":12},"label":": int","kind":1,)"
                  R"("textEdits":[{"range":{"start":{"line":1,"character":12},"end":{"line":1,"character":12}},)"
                  R"("newText":": int"}],"tooltip":"","data":0})",
                  R"({"position":{"line":4,"character":16},"label":": void","kind":1,)"
                  R"("textEdits":[{"range":{"start":{"line":4,"character":16},"end":{"line":4,"character":16}},)"
                  R"("newText":": void"}],"tooltip":"","data":0})",
                  // An assigned value is never inserted.
                  R"({"position":{"line":2,"character":2},"label":": int","tooltip":"","data":0})",
                  R"({"position":{"line":3,"character":4},"label":"a: ","kind":2,)"
                  R"("textEdits":[{"range":{"start":{"line":3,"character":4},"end":{"line":3,"character":4}},)"
                  R"("newText":"a: "}],"tooltip":"","data":0})",
              }));
    // The same request with the option off must carry no edits at all, not even for the kinds that
    // had one above.
    for (const InlayHint& hint : Hints(code, whole, 0x25, u"/w/a.php", false))
        EXPECT_FALSE(hint.textEdits) << Writing::Serialize(hint);
}

// The callback stores an inferred type on the closure's parameter, in place of an analysis of its
// callers. `int[]` exists only in doc comments, so its hint is shown without an edit, while `int`
// can be written into the code.
TEST_F(InlayHintProviderTest, AClosureParameterOfADocTypeKeepsItsHintWithoutAnEdit) {
    const std::u16string code = u"<?php $f = fn($x) => $x;";
    for (const bool array : {true, false}) {
        const auto hints =
            Hints(code, Range(Position(0, 0), Position(1, 0)), 0x80, u"/w/a.php", true,
                  [array](const php::nodes::GlobalCodeNode& file) {
                      // The code has a single closure with a single parameter, so front() and
                      // index 0 are enough to reach it.
                      auto* lambda = php::nodes::AstHelpers::GetLambdaExpressions(&file.Root()).front();
                      php::controlflow::typeref::TypeRefContext context;
                      // The masks are made by the same context that is handed over with them,
                      // since a type mask has its meaning only within its context.
                      php::controlflow::analysis::SetInferredType(
                          *lambda->Signature().Parameters[0], context,
                          array ? context.GetArrayTypeMask(context.GetIntTypeMask()) : context.GetIntTypeMask());
                  });
        // An assertion and not an expectation, because the lines below read hints[0].
        ASSERT_EQ(hints.size(), 1u) << array;
        // The labels end in a space because they go directly before `$x`.
        EXPECT_EQ(hints[0].label, array ? u"int[] " : u"int ");
        EXPECT_EQ(hints[0].textEdits.has_value(), !array);
    }
}

// A hint may be shown and still carry no edit, when inserting its label would give code PHP
// refuses. Each case therefore lists the labels together with whether an edit comes with them.
TEST_F(InlayHintProviderTest, InsertedHintsMustAgreeWithTheCode) {
    struct Case {
        const char16_t* code;
        int32_t flags;
        std::vector<std::pair<std::u16string, bool>> expected; // label, carries an edit
        // Defaults to the newest level used here, so only a case about an older version has to
        // name one.
        php::syntax::LanguageFeatures level = php::syntax::LanguageFeatures::PhpLevel84;
    };
    // Each edit is judged as if it were applied alone. In `foo(1, 2)` inserting "a: " gives
    // `foo(a: 1, 2)`, which PHP refuses, while "b: " gives `foo(1, b: 2)`, which it accepts. A
    // bare `return;` likewise rules out a declared `int|null`, but one inside the nested closure
    // says nothing about the type of `f`.
    const Case cases[] = {
        // A named argument may not be followed by a positional one.
        {u"<?php function foo($a, $b) {} foo(1, 2);", 0x4, {{u"a: ", false}, {u"b: ", true}}},
        {u"<?php function foo($a, $b) {} foo(1, b: 2);", 0x4, {{u"a: ", true}}},
        {u"<?php function foo($a, ...$b) {} foo(1, ...[2]);", 0x4, {{u"a: ", false}}},
        // A declared type must fit the routine's returns.
        {u"<?php function f($x) { if ($x) { return; } return 1; }", 0x1, {{u": int|null", false}}},
        {u"<?php function f() { $g = function () { return; }; return 1; }", 0x1, {{u": int", true}}},
        {u"<?php function f() { yield 1; }", 0x1, {{u": Generator", false}}},
        // PHP 7 refuses a return type on `__clone`; no version on a constructor.
        {u"<?php class C { function __clone() {} }", 0x1, {{u": void", true}}},
        {u"<?php class C { function __clone() {} }",
         0x1,
         {{u": void", false}},
         php::syntax::LanguageFeatures::PhpLevel74},
        {u"<?php class C { function __destruct() {} }", 0x1, {}},
    };
    for (const Case& c : cases) {
        // Label and edit are collected as pairs, so a hint that is absent and a hint without an
        // edit are told apart; `__destruct` expects no hint at all.
        std::vector<std::pair<std::u16string, bool>> shown;
        for (const InlayHint& hint :
             Hints(c.code, Range(Position(0, 0), Position(1, 0)), c.flags, u"/w/a.php", true, {}, c.level))
            shown.emplace_back(hint.label.value_or(u""), hint.textEdits.has_value());
        EXPECT_EQ(shown, c.expected) << quorvale::text::Utf16ToUtf8(c.code);
    }
}

// The answer depends on kind, label and level together. The same union is refused at PhpLevel74
// and accepted at PhpLevel80, and the intersection `A&B` passes only from PhpLevel81, as in PHP
// itself.
TEST_F(InlayHintProviderTest, InsertableLabelsAreNativeTypesAtTheLevel) {
    using php::syntax::LanguageFeatures;
    struct Case {
        int32_t kind;
        std::u16string_view label;
        LanguageFeatures level;
        bool insertable;
    };
    // The form of the label is checked as well: kind 1 needs the leading ": ", so a bare "int" is
    // refused. Kinds 128 and 256 write the type first with a space behind it, and 256 refuses
    // `callable` and `void`. For the parameter name in the last row the low level is no obstacle.
    const Case cases[] = {
        {1, u": int", LanguageFeatures::PhpLevel74, true},
        {2, u": ?\\Foo\\Bar", LanguageFeatures::PhpLevel74, true},
        {1, u": int[]", LanguageFeatures::PhpLevel84, false},
        {1, u": list<int>", LanguageFeatures::PhpLevel84, false},
        {1, u": array{a: int}", LanguageFeatures::PhpLevel84, false},
        {1, u": Foo|null", LanguageFeatures::PhpLevel74, false},
        {1, u": Foo|null", LanguageFeatures::PhpLevel80, true},
        {1, u"int", LanguageFeatures::PhpLevel84, false},
        {128, u"int[] ", LanguageFeatures::PhpLevel84, false},
        {128, u"string ", LanguageFeatures::PhpLevel74, true},
        {128, u"A&B ", LanguageFeatures::PhpLevel80, false},
        {128, u"A&B ", LanguageFeatures::PhpLevel81, true},
        {1, u": static", LanguageFeatures::PhpLevel74, false},
        {1, u": static", LanguageFeatures::PhpLevel80, true},
        {256, u"int ", LanguageFeatures::PhpLevel84, true},
        {256, u"callable ", LanguageFeatures::PhpLevel84, false},
        {256, u"void ", LanguageFeatures::PhpLevel84, false},
        {4, u"a: ", LanguageFeatures::PhpLevel74, true},
    };
    // The level is printed as a number, so that a failure tells apart rows that differ in nothing
    // else.
    for (const Case& c : cases)
        EXPECT_EQ(InlayHintProviderImpl::IsInsertableLabel(c.kind, c.label, c.level), c.insertable)
            << c.kind << " " << quorvale::text::Utf16ToUtf8(c.label) << " " << static_cast<int>(c.level);
}

// Only the kind decides here, as the file holds nothing but the opening tag.
TEST_F(InlayHintProviderTest, KindsThatAreNeverInserted) {
    auto project = php::controlflow::analysis::testing::FlowProject::CreateWithLibrary();
    auto file = project->Add(u"/w/a.php", u"<?php");
    // The last two values are combinations: 8 | 4 and 32 | 1 are refused although 4 and 1 alone
    // are allowed, so one refused bit is enough.
    for (const int32_t kind : {8, 32, 64, 8 | 4, 32 | 1})
        EXPECT_FALSE(InlayHintProviderImpl::AllowInsert(kind, *file)) << kind;
    for (const int32_t kind : {1, 2, 4, 128, 256})
        EXPECT_TRUE(InlayHintProviderImpl::AllowInsert(kind, *file)) << kind;
}

} // namespace
} // namespace quorvale::languageserver::services
