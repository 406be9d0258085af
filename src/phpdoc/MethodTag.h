// «@method [static] [type] name(params) description»: a magic method of a class.
#pragma once

#include "phpdoc/CommonTag.h"
#include "syntax/ast/Declarations.h"

#include <optional>

namespace quorvale::php::doccomments {

class MethodTag final : public CommonTag {
public:
    enum Flag : uint8_t {
        Static = 1,
        ReturnsStatic = 2,
        Public = 4,
        Private = 8,
        Protected = 16,
        ReturnsReference = 32,
    };

    const text::SharedString& TypeName() const noexcept { return typeName_; }
    /// Absent when no parameter list was read; empty for a malformed one. The
    /// nodes live in the tag list's arena.
    const std::optional<std::vector<syntax::ast::FormalParam*>>& Parameters() const noexcept { return parameters_; }
    const text::SharedString& MethodName() const noexcept { return methodName_; }
    int32_t TypeNameStart() const noexcept { return typeNameStart_; }
    int32_t MethodNameStart() const noexcept { return methodNameStart_; }
    uint8_t Flags() const noexcept { return flags_; }
    bool Has(Flag flag) const noexcept { return (flags_ & flag) != 0; }

    syntax::Span TypeNameSpan() const noexcept;
    syntax::Span MethodNameSpan() const noexcept;

    /// A default value's text as an expression: null, booleans, "[]" and
    /// other bracketed arrays, empty and quoted strings, integers, doubles,
    /// "array()", class constants and global constants; null for anything else.
    static syntax::ast::Expression* TryParseInitValue(syntax::ast::NodeArena& arena, syntax::Span span,
                                                      std::u16string_view text);

    std::u16string ToString() const override;
    void Parse(DocParser& parser) override;

private:
    syntax::ast::FormalParam* ParseParam(DocParser& parser, int32_t start);

    text::SharedString typeName_;
    std::optional<std::vector<syntax::ast::FormalParam*>> parameters_;
    text::SharedString methodName_;
    int32_t typeNameStart_ = -1;
    int32_t methodNameStart_ = -1;
    uint8_t flags_ = 0;
};

} // namespace quorvale::php::doccomments
