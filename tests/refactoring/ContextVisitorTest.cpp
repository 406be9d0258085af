// The refactoring context: global variables, names resolved against the
// current type, string matches, name ranges, member matches across
// candidate classes and base-most declarations.
#include "RefactoringTestSupport.h"

#include "refactoring/RefactoringTypeProvider.h"
#include "refactoring/helpers/AstUtils.h"
#include "refactoring/helpers/NameUtils.h"
#include "refactoring/visitors/ContextVisitor.h"
#include "syntax/ast/Expressions.h"
#include "text/Exceptions.h"
#include "text/Utf.h"

#include <functional>
#include <gtest/gtest.h>

namespace quorvale::php::refactoring {
namespace {

using syntax::QualifiedName;

/// Calls `probe` with itself at each use of `$probe`.
class ProbeVisitor final : public visitors::ContextVisitor {
public:
    using Probe = std::function<void(ProbeVisitor&)>;
    ProbeVisitor(const ITypeProvider* provider, Probe probe) : ContextVisitor(provider), probe_(std::move(probe)) {}
    // The probe runs in the middle of the traversal, so it sees the visitor's state for the
    // function and class around the $probe. Uses of that name as a member of something else are
    // passed over.
    void VisitDirectVarUse(syntax::ast::DirectVarUse& x) override {
        if (!x.IsMemberOf() && x.Variable().View() == u"probe")
            probe_(*this);
        // Hands the node on to the base visitor, so that probing does not cut its normal visit
        // short.
        ContextVisitor::VisitDirectVarUse(x);
    }

private:
    Probe probe_;
};

// Parses the code as a single-file project and visits it with the probe. The visitor gets the
// provider as a raw pointer; project, file and provider are locals here, so whatever a probe keeps
// from them must not be used after this returns.
void Walk(std::u16string code, const ProbeVisitor::Probe& probe, bool withProvider = true) {
    auto project = testing::TestProject::Create();
    auto file = project->Add(u"/test/context.php", std::move(code));
    auto provider = RefactoringTypeProvider::Create(project->Tables());
    // A null provider stands for having no type information;
    // MemberMatchTriesEveryCandidateAgainstEveryDeclaringClass uses it.
    ProbeVisitor visitor(withProvider ? provider.get() : nullptr, probe);
    // The root is exposed as const while the visitor interface takes a mutable reference, hence
    // the cast.
    visitor.VisitGlobalCode(const_cast<syntax::ast::GlobalCode&>(file->Root()), file.get());
}

QualifiedName Name(std::u16string_view text) {
    return QualifiedName::Parse(text, false);
}

TEST(ContextVisitorTest, GlobalVariables) {
    struct Row {
        const char16_t* Code;
        const char16_t* Variable;
        bool Global;
    };
    // A closure's variable is global only if it is captured by use and also global in the
    // enclosing scope: with "global $a" in f the captured $a counts, without it the same closure
    // gives false. At top level other names count but $this does not, _GET counts inside a
    // function too, and an empty name never does.
    static const Row rows[] = {
        {u"<?php function f() { global $a; $probe; }", u"a", true},
        {u"<?php function f() { $probe; }", u"a", false},
        {u"<?php function f() { global $a; $c = function () use ($a) { $probe; }; }", u"a", true},
        {u"<?php function f() { $c = function () use ($a) { $probe; }; }", u"a", false},
        {u"<?php $c = function () use ($b) { $probe; };", u"b", true},
        {u"<?php $c = function () { $probe; };", u"b", false},
        {u"<?php $probe;", u"anything", true},
        {u"<?php $probe;", u"this", false},
        {u"<?php function f() { $probe; }", u"_GET", true},
        {u"<?php function f() { $probe; }", u"", false},
    };
    for (const Row& row : rows) {
        int probes = 0;
        Walk(row.Code, [&](ProbeVisitor& visitor) {
            ++probes;
            EXPECT_EQ(visitor.IsGlobalVariable(syntax::VariableName(row.Variable)), row.Global)
                << text::Utf16ToUtf8(row.Code) << " $" << text::Utf16ToUtf8(row.Variable);
        });
        // The check on the variable sits inside the callback, so without this count a probe that
        // was never reached would let the row pass unnoticed.
        EXPECT_EQ(probes, 1) << text::Utf16ToUtf8(row.Code);
    }
}

TEST(ContextVisitorTest, ReservedNamesResolveOnlyInTheirHomes) {
    struct Row {
        const char16_t* Code;
        const char16_t* Name;
        const char* Expected;
    };
    // parent becomes the base class's full name, N\B, even though B is not declared in the code.
    // With no base class, or outside a class for self, the word comes back unchanged. static gives
    // the enclosing class, the same as self, and an ordinary name is left alone.
    static const Row rows[] = {
        {u"<?php namespace N; class C extends B { function f() { $probe; } }", u"parent", "N\\B"},
        {u"<?php namespace N; class C { function f() { $probe; } }", u"parent", "parent"},
        {u"<?php namespace N; class C { function f() { $probe; } }", u"self", "N\\C"},
        {u"<?php namespace N; class C { function f() { $probe; } }", u"static", "N\\C"},
        {u"<?php function f() { $probe; }", u"self", "self"},
        {u"<?php class C { function f() { $probe; } }", u"Other", "Other"},
    };
    for (const Row& row : rows)
        Walk(row.Code, [&](ProbeVisitor& visitor) {
            EXPECT_EQ(text::Utf16ToUtf8(visitor.ToFullName(Name(row.Name)).ToString()), row.Expected)
                << text::Utf16ToUtf8(row.Code);
        });
}

TEST(ContextVisitorTest, StringMatches) {
    struct Row {
        const char16_t* Text;
        const char16_t* Name;
        MatchKind Expected;
    };
    // One leading backslash is ignored and so is case, but the rest must equal the full name: b
    // does not match A\B, and XB does not match B. A leading space also prevents a match. Even an
    // exact text is only Possible, since a string need not refer to the class.
    static const Row rows[] = {
        {u"\\A\\B", u"A\\B", MatchKind::Possible},
        {u"A\\b", u"A\\B", MatchKind::Possible},
        {u"b", u"A\\B", MatchKind::None},
        {u"B", u"B", MatchKind::Possible},
        {u"b", u"B", MatchKind::Possible},
        {u" \\A\\B", u"A\\B", MatchKind::None},
        {u"", u"B", MatchKind::None},
        {u"C\\B", u"A\\B", MatchKind::None},
        {u"XB", u"B", MatchKind::None},
    };
    for (const Row& row : rows)
        EXPECT_EQ(visitors::ContextVisitor::StringMatches(row.Text, Name(row.Name)), row.Expected)
            << text::Utf16ToUtf8(row.Text) << " ~ " << text::Utf16ToUtf8(row.Name);
}

TEST(ContextVisitorTest, NameRange) {
    struct Row {
        int32_t From, Count;
        const char* Expected;
    };
    // From counts name parts from zero, and a negative Count means up to the end. A Count that is
    // too large is cut back, so {2, 5} gives just C, and a From past the last part gives an empty
    // name instead of an error.
    static const Row rows[] = {
        {1, 2, "B\\C"}, {2, 5, "C"}, {0, -1, "A\\B\\C"}, {0, 2, "A\\B"}, {1, -1, "B\\C"}, {0, 0, ""}, {5, 1, ""},
    };
    const QualifiedName name = QualifiedName::Parse(u"\\A\\B\\C", true);
    for (const Row& row : rows) {
        const QualifiedName part = helpers::NameUtils::Range(name, row.From, row.Count);
        EXPECT_EQ(text::Utf16ToUtf8(part.ToString()), row.Expected) << row.From << "," << row.Count;
        // Only the row that takes the whole name, from 0 with a negative count, stays fully
        // qualified. {0, 2} gives A\B without that mark although it begins at the first part.
        EXPECT_EQ(part.IsFullyQualifiedName(), row.From == 0 && row.Count < 0) << row.From << "," << row.Count;
    }
    try {
        // A start past the end is tolerated, but one below zero throws and names the parameter.
        helpers::NameUtils::Range(name, -1, 1);
        FAIL() << "a negative start is an error";
    } catch (const ArgumentOutOfRangeException& error) {
        EXPECT_EQ(error.ParamName(), "from");
    }
    try {
        helpers::AstUtils::GetConstInfo(nullptr);
        FAIL() << "a missing call is an error";
    } catch (const ArgumentNullException& error) {
        // The reported parameter name is compared exactly, capital letter included.
        EXPECT_EQ(error.ParamName(), "DirectFcnCall");
    }
}

TEST(ContextVisitorTest, MemberMatchTriesEveryCandidateAgainstEveryDeclaringClass) {
    // m is declared in C; only B extends C. A is examined first and fails:
    // B must still be examined against C.
    const std::u16string code = u"<?php class C { function m() {} } class A {} class B extends C {}\n"
                                u"function f(A|B $o) { $probe; }";
    struct Row {
        std::vector<const char16_t*> Candidates;
        bool Exact;
        MatchKind Expected;
    };
    // Both orders of A and B must give Definite, so the answer may not depend on which candidate
    // comes first. With Exact set, inheritance no longer counts and only C itself matches. An
    // empty candidate list means the type is unknown, which gives Possible and not None.
    static const Row rows[] = {
        {{u"A", u"B"}, false, MatchKind::Definite}, {{u"B", u"A"}, false, MatchKind::Definite},
        {{u"A"}, false, MatchKind::None},           {{u"A", u"B"}, true, MatchKind::None},
        {{u"C"}, true, MatchKind::Definite},        {{}, false, MatchKind::Possible},
    };
    for (const Row& row : rows)
        Walk(code, [&](ProbeVisitor& visitor) {
            std::vector<QualifiedName> candidates;
            for (const char16_t* candidate : row.Candidates)
                candidates.push_back(Name(candidate));
            const visitors::ContextVisitor::NameSet declaring{Name(u"C")};
            EXPECT_EQ(
                visitor.TypeNameMatches(declaring, candidates, row.Exact, MemberDescriptor{true, syntax::Name(u"m")}),
                row.Expected)
                << row.Candidates.size() << " candidates, exact " << row.Exact;
        });
    // Without a type provider nothing beyond the names themselves is known.
    Walk(
        code,
        [&](ProbeVisitor& visitor) {
            // B extends C in the code, but without a provider that link cannot be found and
            // neither name equals C, so the result is None for the member overload and for the
            // plain one.
            const std::vector<QualifiedName> candidates{Name(u"A"), Name(u"B")};
            EXPECT_EQ(visitor.TypeNameMatches(visitors::ContextVisitor::NameSet{Name(u"C")}, candidates, false,
                                              MemberDescriptor{true, syntax::Name(u"m")}),
                      MatchKind::None);
            EXPECT_EQ(visitor.TypeNameMatches(Name(u"C"), candidates, false), MatchKind::None);
        },
        false);
}

// The target matches when a candidate is that type or derives from it, and a class also matches a
// trait it uses.
TEST(ContextVisitorTest, ClassMatchFollowsAssignability) {
    const std::u16string code =
        u"<?php class C {} class B extends C {} class A {} trait T {} class U { use T; }\n$probe;";
    struct Row {
        const char16_t* Target;
        std::vector<const char16_t*> Candidates;
        bool Exact;
        MatchKind Expected;
    };
    // Direction matters: candidate B satisfies target C, but candidate C does not satisfy target
    // B. Exact still ignores case, so c matches C. An empty target and an empty candidate list
    // both leave the question open, giving Possible.
    static const Row rows[] = {
        {u"C", {u"A", u"B"}, false, MatchKind::Definite}, {u"C", {u"A", u"B"}, true, MatchKind::None},
        {u"C", {u"c"}, true, MatchKind::Definite},        {u"B", {u"C"}, false, MatchKind::None},
        {u"T", {u"U"}, false, MatchKind::Definite},       {u"", {u"A"}, false, MatchKind::Possible},
        {u"C", {}, false, MatchKind::Possible},
    };
    for (const Row& row : rows)
        Walk(code, [&](ProbeVisitor& visitor) {
            std::vector<QualifiedName> candidates;
            for (const char16_t* candidate : row.Candidates)
                candidates.push_back(Name(candidate));
            EXPECT_EQ(visitor.TypeNameMatches(Name(row.Target), candidates, row.Exact), row.Expected)
                << text::Utf16ToUtf8(row.Target);
        });
}

TEST(ContextVisitorTest, FindBaseWithFieldStopsAtAPrivateDeclaration) {
    struct Row {
        const char16_t* Code;
        const char* Expected;
    };
    // The search starts at C and climbs. The private $f in B hides the one in A, so it stops at B;
    // with a public $f in both, the base-most class A wins. If no class declares the field, the
    // starting class C itself comes back, and an interface above A does not change the result.
    static const Row rows[] = {
        {u"<?php class A { public $f; } class B extends A { private $f; } class C extends B {}", "B"},
        {u"<?php class A { public $f; } class B extends A { public $f; } class C extends B {}", "A"},
        {u"<?php class A {} class B extends A {} class C extends B {}", "C"},
        {u"<?php interface I {} class A implements I { public $f; } class C extends A {}", "A"},
    };
    for (const Row& row : rows) {
        auto project = testing::TestProject::Create();
        project->Add(u"/test/base.php", row.Code);
        // The provider is asked directly, without a visitor, because this lookup needs only the
        // project's tables and no position in the code.
        auto provider = RefactoringTypeProvider::Create(project->Tables());
        EXPECT_EQ(text::Utf16ToUtf8(provider->FindBaseWithField(Name(u"C"), syntax::VariableName(u"f")).ToString()),
                  row.Expected)
            << text::Utf16ToUtf8(row.Code);
    }
}

} // namespace
} // namespace quorvale::php::refactoring
