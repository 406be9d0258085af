// The tags that read a type, a variable and a description («@param int $x the
// count»), with the spans the editor features need.
#pragma once

#include "phpdoc/CommonTag.h"
#include "phpdoc/DocTokenizer.h"
#include "syntax/VariableNameRef.h"

#include <string>

namespace quorvale::php::doccomments {

class TypeVarDescTag : public CommonTag {
public:
    /// The tag names a variable after its type.
    virtual bool HasVariable() const noexcept { return true; }
    /// "..." may stand before the variable.
    virtual bool AllowsVariadic() const noexcept { return false; }
    /// The WordPress-style structured description may follow.
    virtual bool AllowsStructuredType() const noexcept { return false; }

    /// The type expression's text, or missing.
    virtual const text::SharedString& TypeName() const noexcept { return typeName_; }
    virtual void SetTypeName(text::SharedString typeName) { typeName_ = std::move(typeName); }
    virtual syntax::Span TypeNameSpan() const noexcept;

    /// Without "$", or missing.
    const text::SharedString& VariableName() const noexcept { return variableName_; }
    int32_t TypeNameStart() const noexcept { return typeNameStart_; }
    int32_t VariableStart() const noexcept { return variableStart_; }
    syntax::VariableNameRef Variable() const;
    /// Covers "$" and the name; invalid without a variable.
    syntax::Span VariableNameSpan() const noexcept;

    /// Stores the type read as `token` (its text interned through the parser).
    void StoreTypes(DocParser& parser, const DocToken& token);

    /// "array" for a text containing "array" or "[]", "object" for one
    /// containing "object" or (any case) "stdclass".
    static bool CanBeWordPressStructuredType(const text::SharedString& typeName, std::u16string_view& prefix);
    /// The nested-hash notation «{ description @type T $key ... }» as an array
    /// shape «{key:T,...}»; it needs at least one entry.
    static bool TryConsumeWordPressStructuredType(DocParser& parser, std::u16string& description,
                                                  std::u16string& shape);

    std::u16string ToString() const override;
    void Parse(DocParser& parser) override;

protected:
    void SetTypeNameStart(int32_t start) noexcept { typeNameStart_ = start; }
    const text::SharedString& StoredTypeName() const noexcept { return typeName_; }

private:
    text::SharedString typeName_;
    text::SharedString variableName_;
    int32_t typeNameStart_ = -1;
    int32_t variableStart_ = -1;
};

class ParamTag : public TypeVarDescTag {
public:
    bool AllowsVariadic() const noexcept override { return true; }
    bool AllowsStructuredType() const noexcept override { return true; }
};
class ParamOutTag final : public ParamTag {};
/// Stores its type as the type of `$this` inside a closure parameter.
class ParamClosureThisTag final : public ParamTag {
public:
    void SetTypeName(text::SharedString typeName) override;
    syntax::Span TypeNameSpan() const noexcept override { return syntax::Span::Invalid(); }
};
class VarTag final : public TypeVarDescTag {
public:
    bool AllowsStructuredType() const noexcept override { return true; }
};
class ReturnTag final : public TypeVarDescTag {
public:
    bool HasVariable() const noexcept override { return false; }
    bool AllowsStructuredType() const noexcept override { return true; }
};
class PropertyTag final : public TypeVarDescTag {};
class GlobalTag final : public TypeVarDescTag {};
class AssertTag final : public TypeVarDescTag {};

#define QV_TYPE_ONLY_TAG(name, base)                                                                                   \
    class name : public base {                                                                                         \
    public:                                                                                                            \
        bool HasVariable() const noexcept override { return false; }                                                   \
    };

class ExceptionTag final : public TypeVarDescTag {
public:
    bool HasVariable() const noexcept override { return false; }
    std::u16string ToString() const override;
};
QV_TYPE_ONLY_TAG(MixinTag, TypeVarDescTag)
QV_TYPE_ONLY_TAG(StaticVarTag, TypeVarDescTag)
QV_TYPE_ONLY_TAG(YieldTag, TypeVarDescTag)
QV_TYPE_ONLY_TAG(SelfOutTag, TypeVarDescTag)
QV_TYPE_ONLY_TAG(UseTag, TypeVarDescTag)
QV_TYPE_ONLY_TAG(ExtendsImplementsTag, TypeVarDescTag)
QV_TYPE_ONLY_TAG(RequireExtendsImplementsTag, TypeVarDescTag)

#undef QV_TYPE_ONLY_TAG

class ExtendsTag final : public ExtendsImplementsTag {};
class ImplementsTag final : public ExtendsImplementsTag {};
class RequireExtendsTag final : public RequireExtendsImplementsTag {};
class RequireImplementsTag final : public RequireExtendsImplementsTag {};

} // namespace quorvale::php::doccomments
