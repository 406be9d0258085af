// The members every enum has without declaring them, and its backing type.
#include "DeclNodesSupport.h"
#include "MemberNodesSupport.h"

#include "library/SemanticModelHooks.h"
#include "nodes/TypeNode.h"
#include "nodes/TypeNodeEnum.h"
#include "text/Utf.h"
#include "types/TypeRefContext.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace quorvale::php;
using namespace quorvale::php::nodes;
using namespace quorvale::php::nodes::testing;
using syntax::PhpMemberAttributes;

namespace {

template <class T>
std::string Names(const NodeList<T>& nodes) {
    std::vector<std::string> names;
    for (const auto& node : nodes)
        names.push_back(Utf8(node->MemberName().View()));
    std::sort(names.begin(), names.end());
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : ",") + name;
    return text;
}

std::string ReturnType(const tables::ITableFunction& method) {
    const auto* function = method.AsFunctionNode();
    return function ? Utf8(function->GetReturnType(TypeHintSources::TypeHint | TypeHintSources::PhpDoc).ToString())
                    : "";
}

class EnumMembersTest : public ::testing::Test {
protected:
    void SetUp() override { library::InstallSemanticModelHooks(); }

    const TypeNode& Parse(std::u16string code, std::u16string_view name) {
        files_.push_back(std::make_shared<ParsedFiles>());
        files_.back()->AttachProject();
        files_.back()->Add(std::move(code));
        auto found = files_.back()->GetClass(syntax::QualifiedName::Parse(name, true));
        const auto* type = dynamic_cast<const TypeNode*>(found.get());
        if (!type)
            throw std::runtime_error("missing type");
        return *type;
    }

    std::vector<std::shared_ptr<ParsedFiles>> files_;
};

// PHP gives `value`, `from` and `tryFrom` to backed enums only: a pure enum
// has just `name` and `cases` (this reverses the rule that a pure enum still
// answers `value` without a type and all three methods).
TEST_F(EnumMembersTest, PureEnumsHaveOnlyNameAndCases) {
    struct Case {
        std::u16string code;
        std::string methods;
        std::string fields;
        std::string backing;
    };
    const Case cases[] = {
        {u"<?php enum Suit { case Hearts; }", "cases", "name", ""},
        {u"<?php enum Suit: string { case Hearts = 'H'; }", "cases,from,tryFrom", "name,value", "string"},
        {u"<?php enum Suit: int implements \\JsonSerializable { case One = 1; function jsonSerialize(): mixed {} }",
         "cases,from,jsonSerialize,tryFrom", "name,value", "int"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.methods);
        const TypeNode& suit = Parse(test.code, u"Suit");
        EXPECT_EQ(Names(suit.GetMethods(MemberQueryFlags::All)), test.methods);
        EXPECT_EQ(Names(suit.GetFields(MemberQueryFlags::All)), test.fields);
        std::u16string backing;
        EXPECT_EQ(TypeNodeEnum::TryResolveBackingType(suit, backing), !test.backing.empty());
        EXPECT_EQ(Utf8(backing), test.backing);
        // Found by name, methods ignoring case, fields exactly.
        EXPECT_NE(suit.GetMethod(syntax::Name(u"CASES")), nullptr);
        EXPECT_EQ(suit.GetMethod(syntax::Name(u"tryfrom")) != nullptr, !test.backing.empty());
        EXPECT_EQ(suit.GetField(syntax::VariableName(u"value")) != nullptr, !test.backing.empty());
        EXPECT_NE(suit.GetField(syntax::VariableName(u"name")), nullptr);
        EXPECT_EQ(suit.GetField(syntax::VariableName(u"Name")), nullptr);
    }
}

TEST_F(EnumMembersTest, SignaturesAndAttributes) {
    const TypeNode& suit = Parse(u"<?php namespace Cards; enum Suit: int { case Hearts = 1; }", u"Cards\\Suit");
    auto from = suit.GetMethod(syntax::Name(u"from"));
    auto tryFrom = suit.GetMethod(syntax::Name(u"tryFrom"));
    auto cases = suit.GetMethod(syntax::Name(u"cases"));
    ASSERT_NE(from, nullptr);
    ASSERT_NE(tryFrom, nullptr);
    ASSERT_NE(cases, nullptr);
    EXPECT_EQ(ReturnType(*from), "Cards\\Suit");
    EXPECT_EQ(ReturnType(*tryFrom), "Cards\\Suit|null");
    EXPECT_EQ(ReturnType(*cases), "Cards\\Suit[]");
    EXPECT_EQ(from->ParamsCount(), 1);
    EXPECT_EQ(Utf8(from->AsFunctionNode()->GetParameterName(0).View()), "value");
    EXPECT_EQ(Utf8(from->AsFunctionNode()
                       ->GetParameterType(0, TypeHintSources::TypeHint | TypeHintSources::PhpDoc)
                       .ToString()),
              "int");
    EXPECT_EQ(cases->ParamsCount(), 0);
    EXPECT_EQ(from->AsTypeMember()->MemberAttributes(), PhpMemberAttributes::Static | PhpMemberAttributes::Final);
    EXPECT_EQ(from->AsTypeMember()->MemberOf(), static_cast<const tables::ITableType*>(&suit));

    auto name = suit.GetField(syntax::VariableName(u"name"));
    auto value = suit.GetField(syntax::VariableName(u"value"));
    ASSERT_NE(name, nullptr);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(name->MemberAttributes(), PhpMemberAttributes::Final | PhpMemberAttributes::ReadOnly);
    controlflow::typeref::TypeRefContext table;
    EXPECT_EQ(Utf8(table.ToString(name->GetExpectedType(table, nullptr, 0))), "string");
    EXPECT_EQ(Utf8(table.ToString(value->GetExpectedType(table, nullptr, 0))), "int");
    // The nodes keep the file alive.
    files_.clear();
    EXPECT_EQ(name->MemberName().View(), u"name");
    EXPECT_EQ(ReturnType(*tryFrom), "Cards\\Suit|null");
}

TEST_F(EnumMembersTest, OnlyTheExtensionsFlagListsThem) {
    const TypeNode& suit = Parse(u"<?php enum Suit: string { case A = 'a'; }", u"Suit");
    for (MemberQueryFlags flags : {MemberQueryFlags::Declared, MemberQueryFlags::PhpDoc, MemberQueryFlags::Traits}) {
        EXPECT_TRUE(suit.GetMethods(flags).empty());
        EXPECT_TRUE(suit.GetFields(flags).empty());
    }
    EXPECT_EQ(Names(suit.GetMethods(MemberQueryFlags::Extensions)), "cases,from,tryFrom");
    // Cases stay constants; no class gets the extension.
    EXPECT_EQ(suit.GetConstants(MemberQueryFlags::All).size(), 1u);
    const TypeNode& plain = Parse(u"<?php class Suit { }", u"Suit");
    EXPECT_TRUE(plain.GetMethods(MemberQueryFlags::All).empty());
    EXPECT_EQ(TypeNodeExtension::TryGetExtension<TypeNodeEnum>(plain.Extensions()), nullptr);
    EXPECT_NE(TypeNodeExtension::TryGetExtension<TypeNodeEnum>(suit.Extensions()), nullptr);
}

} // namespace
