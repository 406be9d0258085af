// A semantic parse attaches doc blocks that read typed tags, in the naming
// context where the comment stands; a syntax parse keeps its untyped entries.
#include "SemanticParseSupport.h"
#include "parser/CodeSourceUnit.h"
#include "phpdoc/DocBlock.h"
#include "phpdoc/DocCommentExtensions.h"
#include "phpdoc/TypeVarDescTag.h"
#include "syntax/CommonDocEntry.h"
#include "syntax/ast/Declarations.h"

#include <gtest/gtest.h>

namespace quorvale::php::nodes::testing {
namespace {

using doccomments::DocCommentExtensions;

// Parses PHP snippets in two ways and checks which classes the doc blocks and their entries have.
// ParseSemantic gives a DocBlock whose entries are a linked chain of tag objects, while
// CodeSourceUnit::ParseCode gives another doc class with CommonDocEntry entries. Both are fetched
// with DocCommentExtensions::GetPHPDoc, so the tests tell them apart with dynamic_cast.
TEST(TypedDocBlocksTest, SemanticParseGivesTypedTags) {
    auto parse = ParseSemantic(u"<?php\nnamespace N;\nuse A\\B;\n"
                               u"/**\n * Does f.\n * @param B $x\n * @return int\n */\nfunction f($x) {}\n"
                               u"/** @property string $p */\nclass C {\n    /** @var B */\n    public $q;\n}\n");
    ASSERT_NE(parse->Root(), nullptr);

    auto functions = FindAll<syntax::ast::FunctionDecl>(parse->Root());
    ASSERT_EQ(functions.size(), 1u);
    const auto* block = dynamic_cast<const doccomments::DocBlock*>(DocCommentExtensions::GetPHPDoc(functions[0]));
    ASSERT_NE(block, nullptr) << "the function's doc block is the semantic model's";
    EXPECT_EQ(block->Summary().ToString(), u"Does f.");
    // The summary is not an entry: the chain starts at the param tag, and Next leads on to the
    // return tag in source order.
    const auto* param = dynamic_cast<const doccomments::ParamTag*>(block->Entries());
    ASSERT_NE(param, nullptr);
    // The dollar sign is not part of the stored name.
    EXPECT_EQ(param->VariableName().ToU16String(), u"x");
    // Names resolve where the comment stands: the block sees the file's naming.
    ASSERT_NE(DocCommentExtensions::GetNamingContext(block), nullptr);
    ASSERT_NE(param->Next(), nullptr);
    EXPECT_NE(dynamic_cast<const doccomments::ReturnTag*>(param->Next()), nullptr);

    auto types = FindAll<syntax::ast::TypeDecl>(parse->Root());
    ASSERT_EQ(types.size(), 1u);
    // The first entry is reached without casting to DocBlock, because GetEntries belongs to the
    // type that GetPHPDoc returns.
    const auto* entries = DocCommentExtensions::GetPHPDoc(types[0])->GetEntries();
    EXPECT_NE(dynamic_cast<const doccomments::PropertyTag*>(entries), nullptr);
}

TEST(TypedDocBlocksTest, SyntaxParseKeepsUntypedEntries) {
    std::u16string code = u"<?php\n/** @return int */\nfunction f() {}\n";
    auto unit = syntax::CodeSourceUnit::ParseCode(code, u"a.php");
    ASSERT_NE(unit->Ast(), nullptr);
    auto functions = FindAll<syntax::ast::FunctionDecl>(unit->Ast());
    ASSERT_EQ(functions.size(), 1u);
    const auto* doc = DocCommentExtensions::GetPHPDoc(functions[0]);
    // Has to come before the next check: a dynamic_cast of a null pointer is null too, so a
    // missing doc block would otherwise pass as an untyped one.
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(dynamic_cast<const doccomments::DocBlock*>(doc), nullptr);
    EXPECT_NE(dynamic_cast<const syntax::CommonDocEntry*>(doc->GetEntries()), nullptr);
}

} // namespace
} // namespace quorvale::php::nodes::testing
