// What a call tells its caller's flow analysis through the callee's doc
// comment: assertions on arguments, the type of $this afterwards and globals.
#include "DeclNodesSupport.h"
#include "MemberNodesSupport.h"

#include "nodes/FlowTroughBehavior.h"
#include "nodes/FunctionNode.h"
#include "types/TypeRefContext.h"

#include <gtest/gtest.h>

using namespace quorvale::php;
using namespace quorvale::php::nodes;
using namespace quorvale::php::nodes::testing;

namespace {

// One assertion a case should produce, compared field by field with the result at the same index,
// so the order matters. The type is the text the table gives for the mask. In the rows below kind
// 0 goes with a plain assert, self-out or global tag, 1 with if-true and 2 with if-false.
struct Expected {
    std::string variable;
    int32_t kind;
    bool negated;
    std::string type;
};

TEST(PostFlowAssertionsTest, AssertSelfOutAndGlobalTags) {
    struct Case {
        const char* name;
        std::u16string doc;
        bool globals, asserts, inGlobalCode;
        // The value PostFlow should return, which is separate from what it finds: with a global
        // tag outside global code, or an assert without a type, it returns true and still adds
        // nothing.
        bool applies;
        std::vector<Expected> expected;
    };
    const Case cases[] = {
        {"negated", u"@phpstan-assert !int $x", false, true, false, true, {{"x", 0, true, "int"}}},
        {"if false", u"@phpstan-assert-if-false !int $x", false, true, false, true, {{"x", 2, true, "int"}}},
        {"if true, equals dropped",
         u"@psalm-assert-if-true =string $y",
         false,
         true,
         false,
         true,
         {{"y", 1, false, "string"}}},
        {"self out", u"@phpstan-self-out int", false, true, false, true, {{"this", 0, false, "int"}}},
        {"asserts not asked", u"@phpstan-assert int $x", true, false, true, false, {}},
        {"global in global code", u"@global string $g", true, false, true, true, {{"g", 0, false, "string"}}},
        {"global elsewhere", u"@global string $g", true, true, false, true, {}},
        {"empty type", u"@phpstan-assert $x", false, true, false, true, {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        ParsedFiles files;
        const GlobalCodeNode& root = files.Add(u"<?php /**\n * " + test.doc + u"\n */ function f($x, $y) {}");
        ASSERT_EQ(root.Functions().size(), 1u);
        // A fresh table and result list per case, so that nothing carries over from the row
        // before. A mask is turned into text through the table that PostFlow filled.
        controlflow::typeref::TypeRefContext table;
        std::vector<PostFlowAssertion> result;
        EXPECT_EQ(FlowTroughBehavior::PostFlow(*root.Functions()[0], test.globals, test.asserts, test.inGlobalCode,
                                               table, nullptr, result),
                  test.applies);
        // Stops the test here on a mismatch, since the loop indexes both lists with the same i.
        ASSERT_EQ(result.size(), test.expected.size());
        for (std::size_t i = 0; i < result.size(); ++i) {
            EXPECT_EQ(Utf8(result[i].Variable), test.expected[i].variable);
            EXPECT_EQ(result[i].Kind, test.expected[i].kind);
            EXPECT_EQ(result[i].Negated, test.expected[i].negated);
            EXPECT_EQ(Utf8(table.ToString(result[i].Mask)), test.expected[i].type);
        }
    }
}

} // namespace
