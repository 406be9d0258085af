// Override and implement stubs: which methods a class is offered, the header
// and body each stub writes, and where it goes.
#include "refactoring/codeactions/ImplementMethodOverride.h"

#include "../RefactoringTestSupport.h"
#include "BreakNeutral.h"

#include "text/Utf.h"
#include "types/nodes/NodeInterfaces.h"
#include "types/nodes/TableInterfaces.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace quorvale::php::refactoring::codeactions {
namespace {

std::string Utf8(std::u16string_view text) { return text::Utf16ToUtf8(text); }

using testing::BreakNeutral;

constexpr std::u16string_view Library = u"<?php\n"
                                        u"namespace Lib;\n"
                                        u"class Thing {}\n"
                                        u"interface I { function run(Thing $t, int ...$rest): void; }\n"
                                        u"trait T { public function fromTrait($a) { return $a; } }\n"
                                        u"abstract class Base implements I {\n"
                                        u"    public function plain($x, $y = 1) { return $x; }\n"
                                        u"    protected function typed(self $a): ?Thing { return null; }\n"
                                        u"    public static function make(): static { return new static(1); }\n"
                                        u"    public function nothing(): void {}\n"
                                        u"    final public function locked() {}\n"
                                        u"    private function hidden() {}\n"
                                        u"    abstract protected function todo(array &$a): int;\n"
                                        u"    public function __construct(int $a) {}\n"
                                        u"    public function __destruct() {}\n"
                                        u"    public function mine() {}\n"
                                        u"}\n";

// Node is a plain pointer obtained from Type, so Type and Project are kept beside it for as long
// as a test uses it. Code is the exact text of the class's file, against which spans are measured.
struct Fixture {
    std::shared_ptr<testing::TestProject> Project;
    std::u16string Code;
    std::shared_ptr<const nodes::tables::ITableType> Type;
    const nodes::ITypeNode* Node = nullptr;
};

// Loads the library and the given code as two files of one project and looks the class up by its
// full name, such as App\Child.
Fixture Load(std::u16string code, std::u16string_view className) {
    Fixture fixture;
    fixture.Project = testing::TestProject::Create();
    fixture.Project->Add(u"/t/lib.php", std::u16string(Library));
    fixture.Code = std::move(code);
    fixture.Project->Add(u"/t/app.php", fixture.Code);
    fixture.Type = fixture.Project->Tables()->GetClass(syntax::QualifiedName::Parse(className, true));
    fixture.Node = fixture.Type ? fixture.Type->AsTypeNode() : nullptr;
    // ASSERT cannot be used in a function that returns a value, so a missing class is only
    // recorded here, and each test asserts on Node before dereferencing it.
    EXPECT_NE(fixture.Node, nullptr) << Utf8(className);
    return fixture;
}

/// The stub as applied to the code, from the class's opening line on.
std::string Applied(const Fixture& fixture, ImplementMethodOverrideAction& action) {
    const TextReplacement replacement = action.Apply(nullptr, 0);
    std::u16string result = fixture.Code;
    // Replacing by start and length covers a pure insertion as well, where the length is 0 and
    // nothing is removed.
    result.replace(static_cast<std::size_t>(replacement.Span.Start()),
                   static_cast<std::size_t>(replacement.Span.Length()), replacement.Text.value_or(u""));
    return BreakNeutral(result);
}

TEST(OverrideStubsTest, EveryOverridableMethodOfTheBasesOnceWithItsBody) {
    // Child declares MINE while Base has mine. PHP method names ignore case, so the method counts
    // as already overridden and must not appear in the list.
    const Fixture fixture = Load(u"<?php\nnamespace App;\nuse Lib\\Base;\nuse Lib\\T;\n"
                                 u"class Child extends Base {\n    use T;\n    public function MINE() {}\n}",
                                 u"App\\Child");
    ASSERT_NE(fixture.Node, nullptr);
    // Collecting all titles and stubs into two strings checks content, order and number at once:
    // an extra offer, such as the final locked, would add a line and fail the comparison.
    std::string titles;
    std::string stubs;
    for (const auto& action : ImplementMethodOverrideAction::ResolveMethodOverrideActions(fixture.Project->Tables(),
                                                                                          *fixture.Node, false, u"    ")) {
        titles += Utf8(action->Title()) + "\n";
        const TextReplacement replacement = action->Apply(nullptr, 0);
        stubs += BreakNeutral(replacement.Text.value_or(u""));
        // The code ends with the class's closing brace, so its last character is where the stub
        // must go, after the existing members.
        EXPECT_EQ(replacement.Span.Start(), static_cast<int32_t>(fixture.Code.size()) - 1);
        EXPECT_EQ(Utf8(action->Info().Id.value_or(u"")), "ImplementMethodOverride");
        // The span on which the action is offered must begin at the class keyword, not at the
        // "<?php" or the use lines before it. The 11 characters compared are the length of "class
        // Child".
        const syntax::Span heading = action->AppliableSpan();
        EXPECT_EQ(Utf8(std::u16string_view(fixture.Code).substr(static_cast<std::size_t>(heading.Start()), 11)),
                  "class Child");
    }
    // The class's own methods (its trait's) first, then each base's in the
    // order its node lists them.
    EXPECT_EQ(titles, "Implement App\\Child::fromTrait\n"
                      "Implement Lib\\Base::make\n"
                      "Implement Lib\\Base::nothing\n"
                      "Implement Lib\\Base::plain\n"
                      "Implement Lib\\Base::todo\n"
                      "Implement Lib\\Base::typed\n"
                      "Implement Lib\\Base::__construct\n"
                      "Implement Lib\\I::run\n");
    // The body depends on where the method comes from and what it returns. Trait, interface and
    // abstract methods get an empty body, as no parent body can be called; void methods and the
    // constructor call the parent without return; the others return its result. Types are
    // rewritten for the new place: self in Base would mean Child here, so it becomes Base, short
    // because of the use line, while Thing has no import and becomes \Lib\Thing. Default values
    // stay in the header, and the parent call passes just $x and $y.
    EXPECT_EQ(stubs, "\n    public function fromTrait($a) {\n    }\n"
                     "\n    public static function make(): static {\n        return parent::make();\n    }\n"
                     "\n    public function nothing(): void {\n        parent::nothing();\n    }\n"
                     "\n    public function plain($x, $y = 1) {\n        return parent::plain($x, $y);\n    }\n"
                     "\n    protected function todo(array &$a): int {\n    }\n"
                     "\n    protected function typed(Base $a): ?\\Lib\\Thing {\n        return parent::typed($a);\n    }\n"
                     "\n    public function __construct(int $a) {\n        parent::__construct($a);\n    }\n"
                     "\n    public function run(\\Lib\\Thing $t, int ...$rest): void {\n    }\n");
}

TEST(OverrideStubsTest, ParentIsCalledOnlyWhereABaseClassHasTheBody) {
    // No base class at all: a trait's method gets an empty body, since
    // "parent" has no meaning in the class.
    const Fixture solo = Load(u"<?php\nclass Solo {\n    use \\Lib\\T;\n}", u"Solo");
    ASSERT_NE(solo.Node, nullptr);
    // This form looks up one method by name instead of listing them all. The true asks for the
    // @inheritDoc block, and the two-blank indent shows that the stub follows the argument and not
    // the four blanks used in the class.
    auto stub = ImplementMethodOverrideAction::ResolveMethodOverrideAction(solo.Project->Tables(), *solo.Node,
                                                                           syntax::Name(u"fromTrait"), true, u"  ");
    ASSERT_NE(stub, nullptr);
    // The stub text starts with a line break of its own. After "use \Lib\T;" and its line break
    // this leaves an empty line between the member and the stub.
    EXPECT_EQ(Applied(solo, *stub), "<?php\nclass Solo {\n    use \\Lib\\T;\n\n  /**\n   * @inheritDoc\n   */\n"
                                    "  public function fromTrait($a) {\n  }\n}");
    // An interface's method through the class: empty, as abstract ones are.
    const Fixture direct = Load(u"<?php\nclass Runner implements \\Lib\\I {}", u"Runner");
    ASSERT_NE(direct.Node, nullptr);
    auto run = ImplementMethodOverrideAction::ResolveMethodOverrideAction(direct.Project->Tables(), *direct.Node,
                                                                          syntax::Name(u"run"), false, u"    ");
    ASSERT_NE(run, nullptr);
    // With "{}" on one line the same leading break merely ends the line of the opening brace, so
    // no empty line appears, and the break after the stub puts the closing brace on its own line.
    EXPECT_EQ(Applied(direct, *run), "<?php\nclass Runner implements \\Lib\\I {\n"
                                     "    public function run(\\Lib\\Thing $t, int ...$rest): void {\n    }\n}");
}

// A null result is the answer for a method that gets no stub, whatever the reason.
TEST(OverrideStubsTest, MethodsThatCannotBeOverriddenGetNoStub) {
    const Fixture fixture = Load(u"<?php\nclass Leaf extends \\Lib\\Base {\n    public function mine() {}\n}", u"Leaf");
    ASSERT_NE(fixture.Node, nullptr);
    // The names fail for different reasons: locked is final, hidden is private, __destruct is a
    // destructor, mine is already declared in Leaf, and absent exists nowhere. MINE is mine again
    // in another case.
    for (const char16_t* name : {u"locked", u"hidden", u"__destruct", u"mine", u"MINE", u"absent"})
        EXPECT_EQ(ImplementMethodOverrideAction::ResolveMethodOverrideAction(fixture.Project->Tables(), *fixture.Node,
                                                                             syntax::Name(name), false, u""),
                  nullptr)
            << Utf8(name);
    // PLAIN finds plain, so the lookup itself ignores case. That gives the null for MINE above its
    // meaning: the method was recognised as Leaf's own, not missed because of its spelling.
    EXPECT_NE(ImplementMethodOverrideAction::ResolveMethodOverrideAction(fixture.Project->Tables(), *fixture.Node,
                                                                         syntax::Name(u"PLAIN"), false, u""),
              nullptr);
}

} // namespace
} // namespace quorvale::php::refactoring::codeactions
