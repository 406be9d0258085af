// The type aliases, template parameters and imported aliases that a
// declaration's doc comment declares.
#pragma once

#include "syntax/Name.h"
#include "syntax/QualifiedName.h"
#include "text/SharedString.h"
#include "types/TypeSpec.h"

#include <memory>
#include <span>
#include <string_view>

namespace quorvale::php::syntax {
class NamingContext;
}

namespace quorvale::php::doccomments {
class TypeAliasTag;
}

namespace quorvale::php::nodes::typeref {

class ITypeContext;

/// Immutable once made. The naming context and the owner are not owned: the
/// owner (the declaration that holds its aliases) keeps its source unit, and
/// with it the naming context, alive.
class TypeAliasRef {
public:
    class SimpleTemplateTypeRef;
    class TypeRef;

    virtual ~TypeAliasRef() = default;

    /// The tag's identifier.
    const syntax::Name& Name() const noexcept { return name_; }

    /// The aliased type text, or the template parameter's bound ("" when none).
    virtual const typeref::TypeSpec& TypeSpec() const = 0;
    virtual const syntax::NamingContext* NamingContext() const = 0;
    virtual const ITypeContext* Owner() const = 0;
    virtual bool IsTemplate() const = 0;

    /// The `TypeRef` kind, or null for a simple template parameter.
    virtual const TypeRef* AsTypeRef() const { return nullptr; }

    /// The alias of a type-alias tag: an import of another class's alias, else
    /// an alias or template parameter of its own. A null `tag` fails with an
    /// argument-null error naming "tag".
    static std::shared_ptr<const TypeAliasRef> Create(const doccomments::TypeAliasTag* tag,
                                                      const syntax::NamingContext* naming, const ITypeContext* owner);
    /// A template parameter without a bound gives a `SimpleTemplateTypeRef`,
    /// anything else a `TypeRef`.
    static std::shared_ptr<const TypeAliasRef> CreateAlias(syntax::Name name, std::u16string_view typeText,
                                                           const syntax::NamingContext* naming,
                                                           const ITypeContext* owner, bool isTemplate);

protected:
    explicit TypeAliasRef(syntax::Name name) noexcept : name_(std::move(name)) {}

private:
    syntax::Name name_;
};

/// A template parameter declared without a bound.
class TypeAliasRef::SimpleTemplateTypeRef : public TypeAliasRef {
public:
    SimpleTemplateTypeRef(syntax::Name name, const syntax::NamingContext* naming, const ITypeContext* owner) noexcept
        : TypeAliasRef(std::move(name)), naming_(naming), owner_(owner) {}

    const typeref::TypeSpec& TypeSpec() const override;
    const syntax::NamingContext* NamingContext() const override { return naming_; }
    const ITypeContext* Owner() const override { return owner_; }
    bool IsTemplate() const override { return true; }

private:
    const syntax::NamingContext* naming_;
    const ITypeContext* owner_;
};

/// An alias with its type text, a template parameter with a bound, or an alias
/// imported from another class.
class TypeAliasRef::TypeRef : public TypeAliasRef {
public:
    TypeRef(syntax::Name name, typeref::TypeSpec nameSpec, const syntax::NamingContext* naming, const ITypeContext* owner,
            bool isTemplate, text::SharedString importedAliasName = {},
            syntax::QualifiedName importedFrom = {}) noexcept
        : TypeAliasRef(std::move(name)), written_(std::move(nameSpec)), naming_(naming), owner_(owner),
          isTemplate_(isTemplate), importedAliasName_(std::move(importedAliasName)),
          importedFrom_(std::move(importedFrom)) {}

    const typeref::TypeSpec& TypeSpec() const override { return written_; }
    const syntax::NamingContext* NamingContext() const override { return naming_; }
    const ITypeContext* Owner() const override { return owner_; }
    bool IsTemplate() const override { return isTemplate_; }
    const TypeRef* AsTypeRef() const override { return this; }

    /// The alias's name in the class it is imported from; missing unless imported.
    const text::SharedString& ImportedAliasName() const noexcept { return importedAliasName_; }
    /// The class the alias is imported from; the zero name unless imported.
    const syntax::QualifiedName& ImportedFrom() const noexcept { return importedFrom_; }
    bool IsImported() const noexcept { return !importedFrom_.Name().Value().IsNull(); }

private:
    typeref::TypeSpec written_;
    const syntax::NamingContext* naming_;
    const ITypeContext* owner_;
    bool isTemplate_;
    text::SharedString importedAliasName_;
    syntax::QualifiedName importedFrom_;
};

/// The aliases of one declaration, in declaration order.
using TypeAliasRefs = std::span<const std::shared_ptr<const TypeAliasRef>>;

struct TypeAliasRefExtensions {
    /// The first alias whose name equals `name` exactly (case-sensitive).
    static bool TryFind(TypeAliasRefs aliases, std::u16string_view name, std::shared_ptr<const TypeAliasRef>& found);
    /// The template parameters among the aliases: simple template parameters
    /// and the aliases flagged as template parameters.
    static int32_t CountTemplateTypes(TypeAliasRefs aliases) noexcept;
};

} // namespace quorvale::php::nodes::typeref
