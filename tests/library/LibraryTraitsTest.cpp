// Library types that take members from the traits their "td" text uses:
// lookups by name, the member enumerations with the traits flag, a trait
// used by a trait, traits that use each other, and the classes a library
// lists as a trait's users.
#include "../nodes/DeclNodesSupport.h"
#include "LibraryFixtureSupport.h"

#include "library/nodes/AliasedMethodNode.h"
#include "library/serialization/SerializableModelExtensions.h"
#include "nodes/GlobalCodeNode.h"
#include "nodes/TypeNode.h"

#include <gtest/gtest.h>

namespace quorvale::php::library {
namespace {

using nodes::MemberQueryFlags;
using testing::SortedNames;
using testing::U8;

// Attributes: trait 256, interface 128, enum 512, property 2048, constant
// 4096, static 16.
constexpr const char* TraitsBook = R"({"t": [
    {"n": "Lib\\Deep", "a": 256, "m": [{"n": "deepMethod"}],
     "p": [{"n": "deepField", "a": 2048}, {"n": "DEEP", "a": 4096, "v": "1"}]},
    {"n": "Lib\\Greets", "a": 256, "td": "use \\Lib\\Deep;",
     "m": [{"n": "hello"}, {"n": "wave", "a": 16}],
     "p": [{"n": "greeting", "a": 2048, "t": "string"}, {"n": "LOUD", "a": 4096, "v": "2"}]},
    {"n": "Lib\\Person", "td": "use \\Lib\\Greets { hello as protected greet; }",
     "m": [{"n": "own"}], "p": [{"n": "name", "a": 2048}, {"n": "KIND", "a": 4096, "v": "3"}]},
    {"n": "Lib\\Twice", "td": "use \\Lib\\Greets { hello as protected; hello as hi; wave as hey; }"},
    {"n": "Plain", "m": [{"n": "only"}]},
    {"n": "Lib\\Mood", "a": 512, "td": "use \\Lib\\Greets;"},
    {"n": "Lib\\Chorus", "a": 256, "td": "use \\Lib\\Greets;"},
    {"n": "Lib\\Ping", "a": 256, "td": "use Pong;", "m": [{"n": "ping"}]},
    {"n": "Lib\\Pong", "a": 256, "td": "use Ping;", "m": [{"n": "pong"}]},
    {"n": "Lib\\Rally", "td": "use \\Lib\\Ping;"},
    {"n": "Lib\\Broken", "td": "use \\Lib\\Missing; this is no PHP"}
]})";

class LibraryTraitsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { library_ = testing::ReadLibrary(TraitsBook, u"traits"); }
    static void TearDownTestSuite() { library_.reset(); }

    static const LibraryTypeNode& Type(std::u16string_view name) { return testing::TypeOf(*library_, name); }

    static std::shared_ptr<LibraryNodeFromContent> library_;
};

std::shared_ptr<LibraryNodeFromContent> LibraryTraitsTest::library_;

TEST_F(LibraryTraitsTest, MethodsOfUsedTraitsAreFoundInAnyCaseUnderTheirVisibleNames) {
    const LibraryTypeNode& person = Type(u"Lib\\Person");
    struct Case {
        std::u16string_view asked;
        std::u16string_view expected; // empty: not found
    } cases[] = {
        {u"OWN", u"own"},               // its own method first
        {u"HELLO", u"hello"},           // the trait's, any case
        {u"Greet", u"greet"},           // renamed by the adaptation
        {u"deepmethod", u"deepMethod"}, // of the trait the trait uses
        {u"wave", u"wave"},
        {u"only", u""}, // another class's
    };
    for (const Case& c : cases) {
        auto found = person.GetMethod(syntax::Name(c.asked));
        SCOPED_TRACE(U8(c.asked));
        if (c.expected.empty()) {
            EXPECT_EQ(found, nullptr);
            continue;
        }
        ASSERT_NE(found, nullptr);
        const auto* method = dynamic_cast<const nodes::IMethodNode*>(found->AsFunctionNode());
        ASSERT_NE(method, nullptr);
        EXPECT_EQ(U8(method->MemberName().View()), U8(c.expected));
        // A trait member belongs to the class that uses the trait.
        EXPECT_EQ(method->MemberOf(), static_cast<const nodes::tables::ITableType*>(&person));
    }
    auto greet = person.GetMethod(syntax::Name(u"greet"));
    const auto* greetMethod = dynamic_cast<const nodes::IMethodNode*>(greet->AsFunctionNode());
    EXPECT_TRUE(text::HasFlag(greetMethod->MemberAttributes(), syntax::PhpMemberAttributes::Protected));
    EXPECT_TRUE(
        text::HasFlag(person.GetMethod(syntax::Name(u"wave"))->AsFunctionNode()->AsTypeMember()->MemberAttributes(),
                      syntax::PhpMemberAttributes::Static));
}

TEST_F(LibraryTraitsTest, EveryAliasOfAMemberGivesItAName) {
    const LibraryTypeNode& twice = Type(u"Lib\\Twice");
    using V = std::vector<std::string>;
    // As PHP has them: hello (protected) also as hi, wave also as hey.
    EXPECT_EQ(SortedNames(twice.GetMethods(MemberQueryFlags::Traits)), (V{"deepMethod", "hello", "hey", "hi", "wave"}));
    auto flagsOf = [&](std::u16string_view name) {
        auto method = twice.GetMethod(syntax::Name(name));
        return method ? method->AsFunctionNode()->AsTypeMember()->MemberAttributes() : syntax::PhpMemberAttributes();
    };
    // The alias that only changes the visibility keeps applying to the own name.
    EXPECT_TRUE(text::HasFlag(flagsOf(u"hello"), syntax::PhpMemberAttributes::Protected));
    EXPECT_FALSE(text::HasFlag(flagsOf(u"hi"), syntax::PhpMemberAttributes::Protected));
    EXPECT_TRUE(text::HasFlag(flagsOf(u"hey"), syntax::PhpMemberAttributes::Static));
    for (const auto& method : twice.GetMethods(MemberQueryFlags::Traits)) {
        if (method->MemberName() == std::u16string_view(u"hello")) {
            EXPECT_TRUE(text::HasFlag(method->MemberAttributes(), syntax::PhpMemberAttributes::Protected));
        }
    }
}

TEST_F(LibraryTraitsTest, FieldsAndConstantsOfTraitsMatchTheirNamesExactly) {
    const LibraryTypeNode& person = Type(u"Lib\\Person");
    EXPECT_NE(person.GetField(syntax::VariableName(u"name")), nullptr);
    EXPECT_NE(person.GetField(syntax::VariableName(u"greeting")), nullptr);
    EXPECT_NE(person.GetField(syntax::VariableName(u"deepField")), nullptr);
    EXPECT_EQ(person.GetField(syntax::VariableName(u"Greeting")), nullptr);
    EXPECT_EQ(person.GetField(syntax::VariableName(u"nothing")), nullptr);

    EXPECT_NE(person.GetConstant(u"KIND"), nullptr);
    EXPECT_NE(person.GetConstant(u"LOUD"), nullptr);
    EXPECT_NE(person.GetConstant(u"DEEP"), nullptr);
    EXPECT_EQ(person.GetConstant(u"loud"), nullptr);
    auto loud = person.GetConstant(u"LOUD");
    ASSERT_NE(loud, nullptr);
    nodes::tables::ConstantValue value;
    ASSERT_TRUE(loud->TryGetValue(value));
    EXPECT_EQ(value, nodes::tables::ConstantValue(int64_t{2}));
}

TEST_F(LibraryTraitsTest, TheTraitsFlagAddsTraitMembersToTheEnumerations) {
    const LibraryTypeNode& person = Type(u"Lib\\Person");
    using V = std::vector<std::string>;
    // "greet" and "hello": the alias adds a name and keeps the declared one.
    EXPECT_EQ(SortedNames(person.GetMethods(MemberQueryFlags::All)),
              (V{"deepMethod", "greet", "hello", "own", "wave"}));
    EXPECT_EQ(SortedNames(person.GetMethods(MemberQueryFlags::Traits)), (V{"deepMethod", "greet", "hello", "wave"}));
    EXPECT_EQ(SortedNames(person.GetMethods(MemberQueryFlags::Declared)), (V{"own"}));
    EXPECT_EQ(SortedNames(person.Methods()), SortedNames(person.GetMethods(MemberQueryFlags::All)));

    EXPECT_EQ(SortedNames(person.GetFields(MemberQueryFlags::All)), (V{"deepField", "greeting", "name"}));
    EXPECT_EQ(SortedNames(person.GetFields(MemberQueryFlags::Traits)), (V{"deepField", "greeting"}));
    EXPECT_EQ(SortedNames(person.GetFields(MemberQueryFlags::Declared)), (V{"name"}));

    EXPECT_EQ(SortedNames(person.GetConstants(MemberQueryFlags::All)), (V{"DEEP", "KIND", "LOUD"}));
    EXPECT_EQ(SortedNames(person.GetConstants(MemberQueryFlags::Traits)), (V{"DEEP", "LOUD"}));
    EXPECT_EQ(SortedNames(person.GetConstants(MemberQueryFlags::Declared)), (V{"KIND"}));

    // A trait's own enumeration includes the trait it uses.
    const LibraryTypeNode& greets = Type(u"Lib\\Greets");
    EXPECT_EQ(SortedNames(greets.GetMethods(MemberQueryFlags::All)), (V{"deepMethod", "hello", "wave"}));
}

TEST_F(LibraryTraitsTest, TraitsThatUseEachOtherAreWalkedOnce) {
    const LibraryTypeNode& rally = Type(u"Lib\\Rally");
    using V = std::vector<std::string>;
    EXPECT_EQ(SortedNames(rally.GetMethods(MemberQueryFlags::All)), (V{"ping", "pong"}));
    EXPECT_NE(rally.GetMethod(syntax::Name(u"pong")), nullptr);
    EXPECT_EQ(rally.GetMethod(syntax::Name(u"none")), nullptr);
    EXPECT_EQ(SortedNames(Type(u"Lib\\Ping").GetMethods(MemberQueryFlags::All)), (V{"ping", "pong"}));
}

TEST_F(LibraryTraitsTest, TypesWithoutUsableTraitTextAnswerTheirOwnMembersOnly) {
    const LibraryTypeNode& plain = Type(u"Plain");
    EXPECT_TRUE(plain.TraitUsesText().IsNull());
    EXPECT_TRUE(plain.TraitUses().empty());
    EXPECT_EQ(SortedNames(plain.GetMethods(MemberQueryFlags::All)), std::vector<std::string>{"only"});

    // A text that does not parse gives no statements, and nothing fails.
    const LibraryTypeNode& broken = Type(u"Lib\\Broken");
    EXPECT_FALSE(broken.TraitUsesText().IsEmpty());
    EXPECT_TRUE(broken.TraitUses().empty());
    EXPECT_TRUE(broken.GetMethods(MemberQueryFlags::All).empty());
    EXPECT_EQ(broken.GetField(syntax::VariableName(u"x")), nullptr);
}

TEST_F(LibraryTraitsTest, TraitUsesAreParsedInTheTypesNamespace) {
    const LibraryTypeNode& ping = Type(u"Lib\\Ping");
    ASSERT_EQ(ping.TraitUses().size(), 1u);
    ASSERT_EQ(ping.TraitUses()[0]->TraitsList().size(), 1u);
    auto name = ping.TraitUses()[0]->TraitsList()[0]->QualifiedName();
    ASSERT_TRUE(name);
    EXPECT_EQ(U8(name->ToString()), "Lib\\Pong");
    // The same statements on every call.
    EXPECT_EQ(ping.TraitUses().data(), ping.TraitUses().data());
}

TEST_F(LibraryTraitsTest, TraitUsersAreOnlyClasses) {
    auto users = library_->GetTraitUsers(syntax::QualifiedName::Parse(u"Lib\\Greets", true));
    // Not the enum Mood nor the trait Chorus that also use it.
    ASSERT_EQ(users.size(), 2u);
    EXPECT_EQ(U8(users[0]->QualifiedName().ToString()), "Lib\\Person");
    EXPECT_EQ(U8(users[1]->QualifiedName().ToString()), "Lib\\Twice");

    auto rallies = library_->GetTraitUsers(syntax::QualifiedName::Parse(u"lib\\ping", true));
    ASSERT_EQ(rallies.size(), 1u);
    EXPECT_EQ(U8(rallies[0]->QualifiedName().ToString()), "Lib\\Rally");
    EXPECT_TRUE(library_->GetTraitUsers(syntax::QualifiedName::Parse(u"Lib\\Deep", true)).empty());
    // A text that does not parse names no trait.
    EXPECT_TRUE(library_->GetTraitUsers(syntax::QualifiedName::Parse(u"Lib\\Missing", true)).empty());
}

// A stub's "td" is the printed trait uses of a source class: an adaptation
// naming its trait through a use alias must still name that trait.
TEST(LibraryTraitsStubTest, SourceTraitUsesSurviveTheStub) {
    InstallSemanticModelHooks();
    auto files = std::make_shared<nodes::testing::ParsedFiles>();
    files->AttachProject();
    const nodes::GlobalCodeNode& root = files->Add(uR"(<?php
namespace App\Traits { trait Loud { function shout() {} } trait Quiet { function shout() {} } }
namespace App\Http {
use App\Traits\Loud;
use App\Traits\Quiet as Hush;
class Speaker { use Loud, Hush { Loud::shout insteadof Hush; Hush::shout as whisper; Loud::shout as protected yell; } }
}
)");
    manual::model::Content content;
    content.Types.emplace();
    for (const auto& type : root.Types())
        content.Types->push_back(serialization::SerializableModelExtensions::Serialize(*type));
    auto stub = std::make_shared<LibraryNodeFromContent>(content, u"stub", u"en");
    const LibraryTypeNode& speaker = testing::TypeOf(*stub, u"App\\Http\\Speaker");
    ASSERT_FALSE(speaker.TraitUsesText().IsEmpty());

    using V = std::vector<std::string>;
    // As PHP has them: Quiet's shout lost to Loud's, but kept as whisper.
    EXPECT_EQ(SortedNames(speaker.GetMethods(MemberQueryFlags::Traits)), (V{"shout", "whisper", "yell"}));
    for (const auto& type : root.Types()) {
        if (type->Name().View() == u"App\\Http\\Speaker") {
            EXPECT_EQ(SortedNames(type->GetMethods(MemberQueryFlags::Traits)), (V{"shout", "whisper", "yell"}));
        }
    }
    for (std::u16string_view name : {u"shout", u"whisper", u"yell"}) {
        auto method = speaker.GetMethod(syntax::Name(name));
        ASSERT_NE(method, nullptr) << U8(name);
        const auto* aliased = dynamic_cast<const AliasedMethodNode*>(method->AsFunctionNode());
        ASSERT_NE(aliased, nullptr);
        // shout and yell come from Loud, whisper from Quiet.
        EXPECT_EQ(U8(aliased->Method()->MemberOf()->QualifiedName().ToString()),
                  name == u"whisper" ? "App\\Traits\\Quiet" : "App\\Traits\\Loud")
            << U8(name);
    }
}

} // namespace
} // namespace quorvale::php::library
