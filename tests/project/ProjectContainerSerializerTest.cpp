/*
 * Checks how `Cleanup` shortens a function's description by dropping types that add nothing to the
 * type hint. The helpers build a function or parameter from a type and hint pair, and the tests
 * compare the returned copy with what should remain.
 */
#include "project/serialization/ProjectContainerSerializer.h"

#include <gtest/gtest.h>

using quorvale::php::nodes::project::serialization::ProjectContainerSerializer;
using namespace quorvale::php::manual::model;

namespace {

// The name is fixed, as only the pair of type and hint decides the result.
FunctionParameter Parameter(std::optional<std::u16string> type, std::optional<std::u16string> hint) {
    FunctionParameter p;
    p.Name = u"p";
    p.Type = std::move(type);
    p.TypeHint = std::move(hint);
    return p;
}

Function WithReturn(std::optional<std::u16string> type, std::optional<std::u16string> hint) {
    Function f;
    f.Name = u"f";
    f.ReturnType = std::move(type);
    f.ReturnTypeHint = std::move(hint);
    return f;
}

} // namespace

TEST(ProjectContainerSerializerTest, CleanupDropsReturnTypesTheHintAlreadySays) {
    struct Case {
        std::optional<std::u16string> type, hint, expected;
    };
    // Texts are compared exactly: "int" with the hint "int" goes, "Int" stays. "mixed" goes even
    // without a hint, but "MIXED" stays, and "int[]" says more than "array".
    const Case cases[] = {
        {u"int", u"int", std::nullopt},
        {u"mixed", std::nullopt, std::nullopt},
        {u"", std::nullopt, std::nullopt},
        {u"int[]", u"array", u"int[]"},
        {u"Int", u"int", u"Int"},
        {u"string", std::nullopt, u"string"},
        {std::nullopt, u"int", std::nullopt},
        {u"MIXED", std::nullopt, u"MIXED"},
    };
    for (const Case& c : cases) {
        Function cleaned = ProjectContainerSerializer::Cleanup(WithReturn(c.type, c.hint));
        EXPECT_EQ(cleaned.ReturnType, c.expected);
        EXPECT_EQ(cleaned.ReturnTypeHint, c.hint); // the hint itself is kept
    }
}

TEST(ProjectContainerSerializerTest, CleanupDropsParameterTypesTheHintAlreadySays) {
    Function f = WithReturn(std::nullopt, std::nullopt);
    // The checks below go by position, so a new parameter belongs at the end.
    f.Parameters = std::vector<FunctionParameter>{
        Parameter(u"int", u"int"),     Parameter(u"mixed", std::nullopt),     Parameter(u"mixed", u"int"),
        Parameter(u"int[]", u"array"), Parameter(std::nullopt, std::nullopt), Parameter(u"", std::nullopt)};
    Function cleaned = ProjectContainerSerializer::Cleanup(f);
    ASSERT_TRUE(cleaned.Parameters);
    ASSERT_EQ(cleaned.Parameters->size(), 6u);
    EXPECT_EQ((*cleaned.Parameters)[0].Type, std::nullopt);
    EXPECT_EQ((*cleaned.Parameters)[0].TypeHint, u"int");
    EXPECT_EQ((*cleaned.Parameters)[1].Type, std::nullopt);
    // "mixed" is dropped although the hint is a different type.
    EXPECT_EQ((*cleaned.Parameters)[2].Type, std::nullopt);
    EXPECT_EQ((*cleaned.Parameters)[3].Type, u"int[]");
    EXPECT_EQ((*cleaned.Parameters)[4].Type, std::nullopt);
    // Only the return type loses an empty text.
    EXPECT_EQ((*cleaned.Parameters)[5].Type, u"");
}

// An empty list comes back as an absent one, not as a list of size zero. The return type goes too,
// since it equals its hint.
TEST(ProjectContainerSerializerTest, CleanupDropsAnEmptyParameterList) {
    Function f = WithReturn(u"void", u"void");
    f.Parameters = std::vector<FunctionParameter>{};
    Function cleaned = ProjectContainerSerializer::Cleanup(f);
    EXPECT_FALSE(cleaned.Parameters);
    EXPECT_FALSE(cleaned.ReturnType);
    EXPECT_EQ(cleaned.Name, u"f");
}
