// The stub of a method that overrides or implements a method of a base class
// or interface, inserted before the closing brace of the class.
#pragma once

#include "refactoring/codeactions/ICodeAction.h"
#include "syntax/Name.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quorvale::php::syntax::ast {
class TypeDecl;
}
namespace quorvale::php::nodes {
class IMethodNode;
class ITypeNode;
} // namespace quorvale::php::nodes
namespace quorvale::php::nodes::tables {
class ITables;
}

namespace quorvale::php::refactoring::codeactions {

class ImplementMethodOverrideAction final : public ICodeAction {
public:
    using Tables = std::shared_ptr<const nodes::tables::ITables>;
    using Prototype = std::shared_ptr<const nodes::IMethodNode>;

    /// "Implement " + the prototype's declaring type + "::" + its name.
    const std::u16string& Title() const override { return title_; }
    const ::quorvale::languageserver::protocol::CodeActionInfo& Info() const override;
    /// The class declaration's heading.
    syntax::Span AppliableSpan() const override;
    TextReplacement Apply(codesense::parser::TokensBuffer*, int32_t) override { return replacement_; }

    const Prototype& PrototypeMethod() const noexcept { return prototype_; }
    /// The header line the stub declares (modifiers, `function`, signature).
    const std::u16string& Header() const noexcept { return header_; }

    /// The stubs of every method of the class's bases that it may override
    /// and does not declare itself, the nearest declaration of each name, in
    /// the order of the base-type walk. `type` is a class declared in source.
    static std::vector<std::shared_ptr<ImplementMethodOverrideAction>>
    ResolveMethodOverrideActions(const Tables& tables, const nodes::ITypeNode& type, bool withDocBlock,
                                 std::u16string_view indentation);
    /// The stub of the nearest method named `name`; none when the class
    /// declares it or no base has one that may be overridden.
    static std::shared_ptr<ImplementMethodOverrideAction>
    ResolveMethodOverrideAction(const Tables& tables, const nodes::ITypeNode& type, const syntax::Name& name,
                                bool withDocBlock, std::u16string_view indentation);
    /// The stub of one prototype; none when it may not be overridden.
    static std::shared_ptr<ImplementMethodOverrideAction>
    ResolveMethodOverrideAction(const Tables& tables, const nodes::ITypeNode& type, Prototype prototype,
                                bool withDocBlock, std::u16string_view indentation);

    ImplementMethodOverrideAction(const syntax::ast::TypeDecl* declaration, Prototype prototype, std::u16string header,
                                  TextReplacement replacement);

private:
    const syntax::ast::TypeDecl* declaration_;
    Prototype prototype_;
    std::u16string header_;
    TextReplacement replacement_;
    std::u16string title_;
};

} // namespace quorvale::php::refactoring::codeactions
