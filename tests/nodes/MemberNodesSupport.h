// Test helper: the declaration nodes of one parsed text.
#pragma once

#include "SemanticParseSupport.h"

#include "nodes/GlobalCodeNode.h"
#include "nodes/TypeNode.h"
#include "phpdoc/DocBlock.h"
#include "phpdoc/DocCommentExtensions.h"
#include "syntax/PHPDocBlock.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quorvale::php::nodes::testing {

inline std::string Utf8(std::u16string_view text) {
    return quorvale::text::Utf16ToUtf8(text);
}

/// The method of that name (ignoring case); fails the test when missing.
inline const IFunctionNode& MethodNamed(const TypeNode& type, std::u16string_view name) {
    auto method = type.GetMethod(syntax::Name(name));
    if (!method || !method->AsFunctionNode()) {
        ADD_FAILURE() << "no method " << Utf8(name);
        throw std::runtime_error("missing method");
    }
    return *method->AsFunctionNode();
}

/// The unit lives as long as this object, so its nodes need no owner.
class ParsedNodes {
public:
    explicit ParsedNodes(std::u16string code) : parse_(ParseSemantic(std::move(code))) {
        EXPECT_NE(parse_->Root(), nullptr) << "the text does not parse";
    }

    const SemanticParse& Parse() const { return *parse_; }
    const GlobalCodeNode& Root() const { return GlobalCodeNode::GetNode(*parse_->Root()); }
    /// The type of that name (as `Name` writes it); fails the test when missing.
    const TypeNode& Type(std::u16string_view name) const {
        for (const auto& type : Root().Types())
            if (type->Name().View() == name)
                return *type;
        ADD_FAILURE() << "no type " << Utf8(name);
        throw std::runtime_error("missing type");
    }

private:
    std::unique_ptr<SemanticParse> parse_;
};

} // namespace quorvale::php::nodes::testing
