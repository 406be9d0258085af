// How a deprecated routine of the sources is named in its diagnostic.
#include "DeclNodesSupport.h"
#include "nodes/FunctionNode.h"
#include "nodes/TypeNode.h"
#include "types/errors/CommonErrorKinds.h"

#include <gtest/gtest.h>

namespace quorvale::php::nodes {
namespace {

using controlflow::analysis::errors::DeprecatedConstructError;
using testing::ParsedFiles;

TEST(DeprecatedHeaderTest, RoutinesWithASignatureShowTheirParameters) {
    ParsedFiles files;
    const GlobalCodeNode& root = files.Add(uR"(<?php
class C {
    const K = 1;
    function __construct($a, ...$rest) {}
    function refs(&$x, int &...$more) {}
    function none() {}
}
function f($one) {}
)");
    ASSERT_EQ(root.Types().size(), 1u);
    const TypeNode& type = *root.Types().front();
    struct Case {
        const char16_t* Method;
        const char16_t* Header;
    };
    const Case cases[] = {
        {u"__construct", u"__construct($a,...$rest)"},
        {u"refs", u"refs(&$x,...&$more)"},
        {u"none", u"none()"},
    };
    for (const Case& c : cases) {
        auto method = type.GetMethod(syntax::Name(c.Method));
        ASSERT_NE(method, nullptr);
        const INode* node = method->AsFunctionNode();
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(DeprecatedConstructError::FunctionShortHeader(*node), c.Header);
    }
    ASSERT_EQ(root.Functions().size(), 1u);
    EXPECT_EQ(DeprecatedConstructError::FunctionShortHeader(*root.Functions().front()), u"f($one)");
    // A declaration without a signature is named alone.
    auto constant = type.GetConstant(u"K");
    ASSERT_NE(constant, nullptr);
    ASSERT_NE(constant->AsConstantNode(), nullptr);
    EXPECT_EQ(DeprecatedConstructError::FunctionShortHeader(*constant->AsConstantNode()), u"K");
}

} // namespace
} // namespace quorvale::php::nodes
