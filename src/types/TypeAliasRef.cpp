/*
 * Builds the immutable description of an alias, a template parameter or an imported alias from its
 * doc tag, and searches lists of them. Create settles imports first and leaves the rest to
 * CreateAlias, which picks the class of the result. Code that receives one tells the two classes
 * apart through AsTypeRef, which is null for a template parameter without a bound.
 */
#include "types/TypeAliasRef.h"

#include "phpdoc/TypeAliasTag.h"
#include "syntax/NamingContext.h"
#include "text/Exceptions.h"

namespace quorvale::php::nodes::typeref {

const TypeSpec& TypeAliasRef::SimpleTemplateTypeRef::TypeSpec() const {
    // The accessor returns a reference, so the empty text needs storage that outlives the call;
    // one static instance serves every such parameter.
    static const typeref::TypeSpec empty;
    return empty;
}

std::shared_ptr<const TypeAliasRef> TypeAliasRef::Create(const doccomments::TypeAliasTag* tag,
                                                         const syntax::NamingContext* naming,
                                                         const ITypeContext* owner) {
    if (!tag)
        throw ArgumentNullException("tag");
    syntax::Name name = tag->Identifier().Name();
    text::SharedString importedType, importedFrom;
    // An import carries no type text of its own: it keeps the alias's name in the other class and
    // that class's name, translated by the file's aliases and namespace.
    if (tag->IsImportType(importedType, importedFrom)) {
        syntax::QualifiedName from = syntax::QualifiedName::Parse(importedFrom.View(), false);
        syntax::QualifiedName translated;
        // The translation is taken whether or not an alias applied.
        syntax::QualifiedName::TryTranslateAlias(from, syntax::AliasKind::Type, naming ? naming->Aliases() : nullptr,
                                                 naming ? naming->CurrentNamespace() : std::nullopt, translated);
        return std::make_shared<const TypeRef>(std::move(name), typeref::TypeSpec(), naming, owner, false,
                                               std::move(importedType), std::move(translated));
    }
    bool isTemplate = dynamic_cast<const doccomments::TemplateTag*>(tag) != nullptr;
    return CreateAlias(std::move(name), tag->TypeName().View(), naming, owner, isTemplate);
}

std::shared_ptr<const TypeAliasRef> TypeAliasRef::CreateAlias(syntax::Name name, std::u16string_view typeText,
                                                              const syntax::NamingContext* naming,
                                                              const ITypeContext* owner, bool isTemplate) {
    // An alias with empty text that is not a template still becomes a TypeRef, so its empty text
    // does not make it count as a template parameter.
    if (isTemplate && typeText.empty())
        return std::make_shared<const SimpleTemplateTypeRef>(std::move(name), naming, owner);
    return std::make_shared<const TypeRef>(std::move(name), typeref::TypeSpec(typeText), naming, owner, isTemplate);
}

bool TypeAliasRefExtensions::TryFind(TypeAliasRefs aliases, std::u16string_view name,
                                     std::shared_ptr<const TypeAliasRef>& found) {
    for (const auto& alias : aliases) {
        if (alias && alias->Name().View() == name) {
            found = alias;
            return true;
        }
    }
    // The output is cleared on failure, so a value left from an earlier search cannot be taken for
    // a match.
    found = nullptr;
    return false;
}

int32_t TypeAliasRefExtensions::CountTemplateTypes(TypeAliasRefs aliases) noexcept {
    int32_t count = 0;
    for (const auto& alias : aliases) {
        if (!alias)
            continue;
        const TypeAliasRef::TypeRef* typeRef = alias->AsTypeRef();
        // A null here means a template parameter without a bound, so it counts. For `T`, `U of
        // int` and an alias `Id = int` the result is 2.
        if (!typeRef || typeRef->IsTemplate())
            ++count;
    }
    return count;
}

} // namespace quorvale::php::nodes::typeref
