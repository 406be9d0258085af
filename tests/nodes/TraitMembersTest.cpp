// Members types take from the traits they use: walks over traits that use
// each other or resolve to several declarations, `insteadof` and `as`
// adaptations, trait properties and constants, and the trait uses a library
// type keeps as text.
#include "DeclNodesSupport.h"
#include "FakeProjects.h"
#include "MemberNodesSupport.h"

#include "library/SemanticModelHooks.h"
#include "nodes/MethodNode.h"
#include "nodes/TraitHelpers.h"
#include "nodes/TypeNode.h"
#include "text/Exceptions.h"
#include "text/Utf.h"
#include "types/MergedClass.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace quorvale::php;
using namespace quorvale::php::nodes;
using namespace quorvale::php::nodes::testing;
using syntax::PhpMemberAttributes;

namespace {

// Names are given without a leading backslash and compare equal to resolved names: Qn(u"Lib\\T1")
// matches the T1 written inside namespace Lib.
syntax::QualifiedName Qn(std::u16string_view text) {
    return syntax::QualifiedName::Parse(text, true);
}

// Each name with its visibility ("+" public, "#" protected, "-" private) and
// "s" for static, sorted, joined by ",".
std::string Signature(const NodeList<IMethodNode>& methods) {
    // The mark goes before the name and the "s" after it, so a private static foo gives "-foos"
    // and a public static sfoo "+sfoos". An empty list gives an empty string.
    std::vector<std::string> items;
    for (const auto& method : methods) {
        const PhpMemberAttributes flags = method->MemberAttributes();
        std::string item = quorvale::text::HasFlag(flags, PhpMemberAttributes::Private)     ? "-"
                           : quorvale::text::HasFlag(flags, PhpMemberAttributes::Protected) ? "#"
                                                                                            : "+";
        item += Utf8(method->MemberName().View());
        if (quorvale::text::HasFlag(flags, PhpMemberAttributes::Static))
            item += "s";
        items.push_back(item);
    }
    // By name, the marks after it.
    std::sort(items.begin(), items.end(), [](const std::string& a, const std::string& b) {
        // Compares from the second character on, so the visibility mark does not decide the order.
        // The whole item breaks ties: "#foo" comes before "+foo", since '#' sorts before '+'. That
        // keeps the expected strings stable when two methods share a name.
        return std::make_pair(a.substr(1), a) < std::make_pair(b.substr(1), b);
    });
    std::string text;
    for (const std::string& item : items)
        text += (text.empty() ? "" : ",") + item;
    return text;
}

class TraitMembersTest : public ::testing::Test {
protected:
    // The hooks are installed before each test, so no test depends on another having run first.
    void SetUp() override { library::InstallSemanticModelHooks(); }

    // The files parsed with a project whose tables are those files.
    std::shared_ptr<ParsedFiles> Files(std::initializer_list<std::u16string> codes) {
        // Each string becomes a file of its own, and a class in one can use a trait from another
        // because both are answered by the same tables.
        auto files = std::make_shared<ParsedFiles>();
        files->AttachProject();
        for (const std::u16string& code : codes)
            files->Add(code);
        return files;
    }

    // Returns a plain reference while the local shared pointer ends with the call, so the caller
    // must keep `files` alive for as long as it uses the type.
    static const TypeNode& Type(const ParsedFiles& files, std::u16string_view name) {
        auto found = files.GetClass(Qn(name));
        const auto* type = dynamic_cast<const TypeNode*>(found.get());
        // Stops the test with the name when the lookup gives null or something that is not a
        // TypeNode, where a dereference would crash.
        if (!type)
            throw std::runtime_error("missing type " + Utf8(name));
        return *type;
    }

    // Asks for trait members alone, so a method the type declares itself is not what these strings
    // show.
    static std::string TraitMethods(const ParsedFiles& files, std::u16string_view name) {
        return Signature(Type(files, name).GetMethods(MemberQueryFlags::Traits));
    }
};

TEST_F(TraitMembersTest, TraitsThatUseEachOtherAreWalkedOnce) {
    auto files = Files({u"<?php trait A { use B; function a() {} }\n"
                        u"trait B { use A; function b() {} }\n"
                        u"class C { use A; }\n"
                        u"trait D { use D; function d() {} } class E { use D; }"});
    // The walk goes from C to A, then to B, which uses A again. A is already visited, so the walk
    // ends and each method is listed once.
    EXPECT_EQ(TraitMethods(*files, u"C"), "+a,+b");
    // The shortest cycle: D uses itself.
    EXPECT_EQ(TraitMethods(*files, u"E"), "+d");
    // A name no trait declares stops the search too.
    EXPECT_EQ(Type(*files, u"C").GetMethod(syntax::Name(u"missing")), nullptr);
    // The method is declared as `b` in trait B, reached through A. Asking for "B" also shows that
    // method lookup ignores case.
    EXPECT_NE(Type(*files, u"C").GetMethod(syntax::Name(u"B")), nullptr);
    // The trait's own walk sees the other trait's members once as well.
    EXPECT_EQ(Signature(Type(*files, u"A").GetMethods(MemberQueryFlags::All)), "+a,+b");
}

TEST_F(TraitMembersTest, AdaptationsDecideNamesAndVisibility) {
    // `code` declares class C and is put behind the fixed traits A and B. `methods` is the
    // expected Signature of what C takes from them.
    struct Case {
        const char* name;
        std::u16string code;
        std::string methods;
    };
    // A has foo, a private hidden and a static sfoo; B has foo and fromB. A visibility alone
    // changes the entry (`foo as protected` gives "#foo"), while a new name adds one and leaves
    // the old (`foo as bar` gives "+bar,+foo"). In "two statements" the adaptation belongs to the
    // use of B, so A's foo stays public and both are listed as "#foo,+foo".
    const Case cases[] = {
        {"plain", u"class C { use A; }", "+foo,-hidden,+sfoos"},
        {"visibility only", u"class C { use A { foo as protected; } }", "#foo,-hidden,+sfoos"},
        {"new name keeps the own one", u"class C { use A { foo as bar; } }", "+bar,+foo,-hidden,+sfoos"},
        {"new name with visibility", u"class C { use A { hidden as public shown; } }", "+foo,-hidden,+sfoos,+shown"},
        {"trait-qualified alias", u"class C { use A { A::foo as private qux; } }", "+foo,-hidden,-qux,+sfoos"},
        {"alias of another trait does not apply", u"class C { use A { B::foo as qux; } }", "+foo,-hidden,+sfoos"},
        {"insteadof", u"class C { use A, B { B::foo insteadof A; } }", "+foo,+fromB,-hidden,+sfoos"},
        {"insteadof with alias", u"class C { use A, B { B::foo insteadof A; A::foo as fooA; } }",
         "+foo,+fooA,+fromB,-hidden,+sfoos"},
        // As PHP's Reflection lists them.
        {"each alias adds a name", u"class C { use A { foo as one; foo as two; } }", "+foo,-hidden,+one,+sfoos,+two"},
        {"visibility alias beside a renaming one", u"class C { use A { foo as protected; foo as hi; } }",
         "#foo,+hi,-hidden,+sfoos"},
        {"aliases of both traits", u"class C { use A, B { A::foo insteadof B; B::foo as whisper; A::foo as yell; } }",
         "+foo,+fromB,-hidden,+sfoos,+whisper,+yell"},
        {"two statements", u"class C { use A; use B { foo as protected; } }", "#foo,+foo,+fromB,-hidden,+sfoos"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Both traits are declared in each case, even where C uses only A. An alias naming B then
        // refers to a trait that exists but is not used in that statement.
        auto files = Files({u"<?php trait A { function foo() {} private function hidden() {}"
                            u" static function sfoo() {} }\n"
                            u"trait B { function foo() {} function fromB() {} }\n" +
                            test.code});
        EXPECT_EQ(TraitMethods(*files, u"C"), test.methods);
    }
}

TEST_F(TraitMembersTest, FindTraitMethodByOwnNameAndByAlias) {
    // Both traits declare foo, so the doc comments serve as marks: the summary tells which trait a
    // found method came from.
    auto files = Files({u"<?php trait A { /** A's */ function foo() {} }\n"
                        u"trait B { /** B's */ function foo() {} }\n"
                        u"class C { use A, B { B::foo insteadof A; A::foo as protected fooA; } }\n"
                        u"class D { use A { foo as private; } }\n"
                        u"class E { use A { foo as renamed; } }"});
    const TypeNode& c = Type(*files, u"C");
    auto foo = c.GetMethod(syntax::Name(u"foo"));
    ASSERT_NE(foo, nullptr);
    const auto* fooNode = dynamic_cast<const IMethodNode*>(foo->AsFunctionNode());
    ASSERT_NE(fooNode, nullptr);
    EXPECT_EQ(fooNode->MemberName().View(), u"foo");
    // "B's" proves that `insteadof` was followed; taking the first trait in the list would give
    // "A's".
    EXPECT_EQ(Utf8(fooNode->Summary().View()), "B's");
    EXPECT_EQ(fooNode->MemberAttributes(), PhpMemberAttributes::Public);

    // The lookup ignores case, but the result carries the alias as written, "fooA". A's foo is
    // excluded under its own name and still reachable through the alias.
    auto fooA = TraitHelpers::FindTraitMethod(c, nullptr, syntax::Name(u"FOOA"));
    ASSERT_NE(fooA, nullptr);
    EXPECT_EQ(fooA->MemberName().View(), u"fooA");
    EXPECT_EQ(Utf8(fooA->Summary().View()), "A's");
    EXPECT_EQ(fooA->MemberAttributes(), PhpMemberAttributes::Protected);
    // The using class is the declaring type seen through the alias.
    EXPECT_EQ(fooA->MemberOf(), static_cast<const tables::ITableType*>(&c));

    // A visibility-only alias applies under the own name.
    auto hidden = TraitHelpers::FindTraitMethod(Type(*files, u"D"), nullptr, syntax::Name(u"foo"));
    // Trait A declares foo public, so Private here can only come from the adaptation in D.
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(hidden->MemberAttributes(), PhpMemberAttributes::Private);
    // A renaming alias does not change the member under its own name.
    const TypeNode& e = Type(*files, u"E");
    // Under `foo as renamed` the method answers to both names, and the name it reports is the one
    // it was asked for.
    auto own = TraitHelpers::FindTraitMethod(e, nullptr, syntax::Name(u"foo"));
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->MemberName().View(), u"foo");
    auto renamed = TraitHelpers::FindTraitMethod(e, nullptr, syntax::Name(u"renamed"));
    ASSERT_NE(renamed, nullptr);
    EXPECT_EQ(renamed->MemberName().View(), u"renamed");

    syntax::Name visible;
    // True only when the alias changes the name. The last argument receives the name under which
    // the method is seen in the class.
    EXPECT_TRUE(TraitHelpers::IsMethodAliased(e, Qn(u"A"), syntax::Name(u"foo"), visible));
    EXPECT_EQ(visible.View(), u"renamed");
    // D's alias changes visibility alone, so the answer is false. The output is still written: it
    // held "renamed" from the call before and is "foo" now.
    EXPECT_FALSE(TraitHelpers::IsMethodAliased(Type(*files, u"D"), Qn(u"A"), syntax::Name(u"foo"), visible));
    EXPECT_EQ(visible.View(), u"foo");
}

TEST_F(TraitMembersTest, OwnMembersComeFirstAndTraitPropertiesAndConstantsJoin) {
    auto files = Files({u"<?php trait T { public $p = 1; protected static $s; const K = 2;"
                        u" function m() { return 't'; } }\n"
                        u"trait U { use T; public $q; }\n"
                        u"class C { use U; function m() { return 'c'; } }"});
    const TypeNode& c = Type(*files, u"C");
    auto m = c.GetMethod(syntax::Name(u"m"));
    ASSERT_NE(m, nullptr);
    // T's m reaches C through U, but the class's own m is found first.
    EXPECT_EQ(m->AsTypeMember()->MemberOf(), static_cast<const tables::ITableType*>(&c));
    // Compares addresses: the lookup must return the declared node itself and not a wrapper around
    // it.
    EXPECT_EQ(dynamic_cast<const IMethodNode*>(m->AsFunctionNode()),
              static_cast<const IMethodNode*>(c.MethodsFromDecls()[0].get()));

    // p and s come from T through U, and q from U itself, so the walk has to follow traits used by
    // traits. The list is sorted because the order is not under test.
    std::vector<std::u16string> fields;
    for (const auto& field : c.GetFields(MemberQueryFlags::Traits))
        fields.emplace_back(field->MemberName().View());
    std::sort(fields.begin(), fields.end());
    EXPECT_EQ(fields, (std::vector<std::u16string>{u"p", u"q", u"s"}));
    EXPECT_NE(c.GetField(syntax::VariableName(u"s")), nullptr);
    // Property names are case-sensitive in PHP, unlike method names, so $P is not found where $p
    // exists. The same holds for constants: k does not find K.
    EXPECT_EQ(c.GetField(syntax::VariableName(u"P")), nullptr);
    EXPECT_NE(c.GetConstant(u"K"), nullptr);
    EXPECT_EQ(c.GetConstant(u"k"), nullptr);
    ASSERT_EQ(c.GetConstants(MemberQueryFlags::Traits).size(), 1u);
    // K is declared in T alone, so a query for the class's own constants must come back empty.
    EXPECT_TRUE(c.GetConstants(MemberQueryFlags::Declared).empty());
}

// Tables that answer a class name with every declaration of it, merged.
class MergingTables final : public tables::EmptyTables {
public:
    explicit MergingTables(std::shared_ptr<ParsedFiles> files) : files_(std::move(files)) {}
    int32_t Version() const override { return files_->Version(); }
    // Goes through the files in the order they were added and collects each type of that name.
    // That order decides which declarations survive the cut tested below.
    std::shared_ptr<const tables::ITableType> GetClass(const syntax::QualifiedName& name) const override {
        std::vector<std::shared_ptr<const tables::ITableType>> parts;
        for (std::size_t i = 0; i < files_->Count(); ++i) {
            auto root = files_->Node(i);
            // Share makes a pointer that also keeps the root alive, which is needed because `root`
            // is local to the loop.
            for (const auto& type : root->Types())
                if (type->QualifiedName() == name)
                    parts.push_back(root->Share<tables::ITableType>(type.get()));
        }
        return controlflow::analysis::tables::MergedClass::Merge(
            std::span<const std::shared_ptr<const tables::ITableType>>(parts));
    }

private:
    std::shared_ptr<ParsedFiles> files_;
};

TEST_F(TraitMembersTest, ATraitNameOfSeveralDeclarationsIsCutAfterSixEntries) {
    struct Case {
        int declarations;
        std::string methods;
    };
    // The merged container counts as one of the six entries.
    const Case cases[] = {{1, "+m1"}, {2, "+m1,+m2"}, {5, "+m1,+m2,+m3,+m4,+m5"}, {7, "+m1,+m2,+m3,+m4,+m5"}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.declarations);
        auto files = std::make_shared<ParsedFiles>();
        // The class goes in first, so that it can be taken as the first type of file 0 further
        // down, whatever the number of traits.
        files->Add(u"<?php class C { use T; }");
        for (int i = 1; i <= test.declarations; ++i) {
            const std::string number = std::to_string(i);
            // The digits are ASCII, so copying them char by char into a UTF-16 string is enough.
            files->Add(u"<?php trait T { function m" + std::u16string(number.begin(), number.end()) + u"() {} }");
        }
        auto tables = std::make_shared<const MergingTables>(files);
        auto project = std::make_shared<FakeProject>(std::nullopt, tables);
        // Runs after the last file is added, so that each unit, the trait parts included, resolves
        // names through the merging tables.
        for (std::size_t i = 0; i < files->Count(); ++i)
            files->Unit(i)->SetProject(project);
        const TypeNode& c = *files->Node(0)->Types()[0];
        EXPECT_EQ(Signature(c.GetMethods(MemberQueryFlags::Traits)), test.methods);
    }
}

TEST_F(TraitMembersTest, WithoutTablesOrTheLibraryHookNothingIsTaken) {
    // No project: no tables to resolve the trait.
    ParsedFiles alone;
    // AttachProject is not called here, unlike in Files().
    alone.Add(u"<?php trait T { function m() {} public $p; } class C { use T; }");
    // T is the first type of the file, so index 1 is C.
    const TypeNode& c = *alone.Node(0)->Types()[1];
    // T stands in the same file, yet nothing is taken: traits are resolved through the tables and
    // not by looking at neighbouring types.
    EXPECT_TRUE(c.GetMethods(MemberQueryFlags::All).empty());
    EXPECT_EQ(c.GetMethod(syntax::Name(u"m")), nullptr);
    EXPECT_TRUE(c.GetFields(MemberQueryFlags::All).empty());
}

TEST_F(TraitMembersTest, AdaptationTables) {
    auto unit = ParseUnit(u"<?php class C { use A, B { B::foo insteadof A, X; A::foo as fooA; bar as protected; } "
                          u"use A; }",
                          u"/t.php");
    auto root = GlobalCodeNode::GetNode(std::shared_ptr<const syntax::CodeSourceUnit>(unit));
    const TypeNode& c = *root->Types()[0];
    // The two `use` statements stay separate, each with its own adaptations. The index below would
    // be out of range if they were joined, hence the ASSERT.
    ASSERT_EQ(c.TraitUses().size(), 2u);
    auto adaptation = TraitAdaptation::Create(*c.TraitUses()[0]);
    // `B::foo insteadof A, X` excludes foo from each trait after the keyword, here A and X, and
    // not from B. The method name is matched without case.
    EXPECT_TRUE(adaptation->IsExcluded(Qn(u"A"), syntax::Name(u"FOO")));
    EXPECT_TRUE(adaptation->IsExcluded(Qn(u"X"), syntax::Name(u"foo")));
    EXPECT_FALSE(adaptation->IsExcluded(Qn(u"B"), syntax::Name(u"foo")));
    ASSERT_NE(adaptation->FindByNewName(syntax::Name(u"fooa")), nullptr);
    // `A::foo as fooA` is tied to A, so the foo of B does not count as aliased.
    EXPECT_EQ(adaptation->IsAliased(Qn(u"B"), syntax::Name(u"foo")), nullptr);
    EXPECT_NE(adaptation->IsAliased(Qn(u"A"), syntax::Name(u"foo")), nullptr);
    // An alias without a trait applies to every trait.
    EXPECT_NE(adaptation->IsAliased(Qn(u"Any"), syntax::Name(u"bar")), nullptr);
    // Compares pointers: a use without adaptations gets the one shared empty table and not a new
    // object.
    EXPECT_EQ(TraitAdaptation::Create(*c.TraitUses()[1]), TraitAdaptation::Empty());
}

TEST_F(TraitMembersTest, LibraryTraitUseTexts) {
    auto files = Files({u"<?php namespace Lib; class Base {} class K extends Base {}"});
    const TypeNode& k = Type(*files, u"Lib\\K");
    // Empty text is accepted and means that the type uses no traits.
    EXPECT_TRUE(TraitHelpers::ParseTraitsUse(k, u"").Uses.empty());
    auto parsed = TraitHelpers::ParseTraitsUse(k, u"use T1, \\Other\\T2 { T1::a insteadof T2; b as c; } use T3;");
    ASSERT_EQ(parsed.Uses.size(), 2u);
    // The result carries the parsed unit together with the uses, so a caller should keep the whole
    // result and not single uses.
    ASSERT_NE(parsed.Unit, nullptr);
    // The parsed uses stand alone; they are not hooked into the tree of K.
    EXPECT_EQ(parsed.Uses[0]->ContainingElement(), nullptr);
    ASSERT_EQ(parsed.Uses[0]->TraitsList().size(), 2u);
    // Names resolve in the type's namespace.
    EXPECT_EQ(parsed.Uses[0]->TraitsList()[0]->QualifiedName(), Qn(u"Lib\\T1"));
    // A leading backslash makes the name absolute, so \Other\T2 does not get the Lib prefix that
    // T1 does.
    EXPECT_EQ(parsed.Uses[0]->TraitsList()[1]->QualifiedName(), Qn(u"Other\\T2"));
    EXPECT_FALSE(TraitAdaptation::Create(*parsed.Uses[0])->IsEmpty());
    // A broken text gives what parses and reports nothing anywhere.
    EXPECT_TRUE(TraitHelpers::ParseTraitsUse(k, u"use ;;").Uses.empty());
}

TEST_F(TraitMembersTest, HeadersAndNameSpecs) {
    auto files = Files({u"<?php namespace N; interface I {} interface J extends I, \\Countable {}\n"
                        u"/** @template T\n * @template U */ abstract class A implements I {}\n"
                        u"final class F extends A {} trait T {} enum E: int {}"});
    // `qualified` asks for the type's full name in the header, and `bases` for its extends and
    // implements parts.
    struct Case {
        std::u16string_view type;
        bool qualified;
        bool bases;
        std::string header;
    };
    const Case cases[] = {
        {u"N\\J", false, true, "interface J extends I, \\Countable"},
        {u"N\\A", true, true, "abstract class N\\A implements I"},
        {u"N\\F", false, true, "final class F extends A"},
        {u"N\\F", false, false, "final class F"},
        {u"N\\T", false, true, "trait T"},
        {u"N\\E", false, false, "enum E"},
    };
    // One naming context serves each case, so the expected headers differ by type and flags and
    // not by where they are printed.
    const TypeNode& j = Type(*files, u"N\\J");
    for (const Case& test : cases) {
        SCOPED_TRACE(Utf8(test.type));
        EXPECT_EQ(Utf8(TraitHelpers::HeaderString(Type(*files, test.type), test.qualified, test.bases, false,
                                                  &j.Naming(), nullptr)),
                  test.header);
    }
    // The two @template tags of A become its type arguments, in the order written.
    EXPECT_EQ(Utf8(TraitHelpers::GetQualifiedNameSpec(&Type(*files, u"N\\A")).Written().Text()), "N\\A<T,U>");
    // Without templates the result is empty and not the bare name, so a caller has to check for
    // that.
    EXPECT_TRUE(TraitHelpers::GetQualifiedNameSpec(&Type(*files, u"N\\F")).Written().IsEmpty());
    // Null is a caller's error and throws; it is not treated like a type without templates.
    EXPECT_THROW(TraitHelpers::GetQualifiedNameSpec(nullptr), quorvale::ArgumentNullException);
}

} // namespace
