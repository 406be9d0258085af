// Questions about declarations and attributes: the span of a method's
// modifiers, the union of spans, the constructor, the primitive type of a
// literal, the Doctrine ORM and `\Override` attributes, the type analysis
// inferred for an expression, and the writing of qualified names.
#pragma once

#include "syntax/QualifiedName.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Literals.h"
#include "syntax/ast/TypeRefs.h"
#include "text/Span.h"
#include "types/TypeRefMask.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

namespace quorvale::php::controlflow::typeref {
class TypeRefContext;
}
namespace quorvale::php::controlflow::analysis {
class IRoutine;
}

namespace quorvale::php::nodes {

class AstExtension {
public:
    AstExtension() = delete;

    /// From the declaration's start to just before its name, without the
    /// blank before the name (and without a `&` with the character before it).
    static syntax::Span ModifiersSpan(const syntax::ast::MethodDecl& method);
    /// The smallest span holding every valid span; the invalid span when none is valid.
    static syntax::Span Combine(std::span<const syntax::Span> spans);
    /// A method named "__construct" (ignoring case).
    static bool IsPhp5Constructor(const syntax::ast::MethodDecl* method);
    /// "class" in any ASCII letter case; false for null.
    static bool IsClass(std::u16string_view text) noexcept;
    static bool IsClass(const syntax::Name* name) noexcept { return name && IsClass(name->View()); }
    /// The primitive type of a literal; none for null and for other nodes.
    static std::optional<syntax::ast::PrimitiveTypeRef::PrimitiveType>
    GetLiteralPrimitiveType(const syntax::ast::Expression* literal);
    /// `true`, `false` or `null` in any letter case: names no constant may take.
    static bool IsReservedConstantName(std::u16string_view name) noexcept;

    // Doctrine ORM and `\Override`.
    static const syntax::QualifiedName& DoctrineCollectionName();
    static const syntax::QualifiedName& OneToManyName();
    static const syntax::QualifiedName& ManyToOneName();
    static const syntax::QualifiedName& EntityName();
    static const syntax::QualifiedName& OverrideName();
    static constexpr std::u16string_view TargetEntityArgument = u"targetEntity";
    static constexpr std::u16string_view RepositoryClassArgument = u"repositoryClass";

    /// The class named by `X::class` with a plain or translated class name.
    static std::optional<syntax::QualifiedName> ClassOfClassConstant(const syntax::ast::Expression* expression);
    /// The repository class of a Doctrine entity: the "repositoryClass"
    /// argument (a string or `X::class`) of its first `Entity` attribute.
    /// The name is empty whenever the result is false.
    static bool TryGetORMRepositoryClass(const syntax::ast::TypeDecl* type, syntax::QualifiedName& name);
    /// The first argument of that name decides (true): an `X::class` use or
    /// a string names the class, anything else leaves the name empty.
    static bool TryResolveAttributeParam(const syntax::ast::AttributeElement* attribute,
                                         std::u16string_view argumentName, syntax::QualifiedName& name);
    /// The "targetEntity" classes of the declaration's `ManyToOne` and
    /// `OneToMany` attributes; true when any resolved.
    static bool TryResolve_ORM(const syntax::ast::LangElement* declaration, syntax::QualifiedName& oneToMany,
                               syntax::QualifiedName& manyToOne);
    /// The first attribute of class `\Override`.
    static bool TryGetOverride(const syntax::ast::MethodDecl* method, const syntax::ast::AttributeElement*& attribute);

    /// The type of an expression as analysis hands it out: the routine's table
    /// and the mask in it.
    struct InferedType {
        std::shared_ptr<const controlflow::typeref::TypeRefContext> Context;
        typeref::TypeRefMask Mask;
    };
    class InferedTypeProvider {
    public:
        InferedTypeProvider() = delete;
        /// The class of a single type (of the class argument of a single
        /// class-string type); false with an empty name otherwise.
        static bool TryGetSingleTypeName(const InferedType& type, syntax::QualifiedName& name);
    };
    /// What the flow analysis knows of an expression of a routine; with
    /// `analyse` it analyses the routine first when that is still needed.
    using InferredTypeSource =
        std::function<bool(const controlflow::analysis::IRoutine& routine, const syntax::ast::Expression& expression,
                           bool analyse, InferedType& type)>;
    /// None until the flow analysis installs its source.
    static void SetInferredTypeSource(InferredTypeSource source);
    /// The type analysis stored on the expression; false with both parts
    /// empty without a routine, a project or an analysed routine.
    static bool TryInferType(const syntax::ast::LangElement* expression, InferedType& type, bool analyse);

    /// The parts of a qualified name `WriteTo` writes.
    enum NameParts : int32_t { LeadingSeparator = 1, NamespaceParts = 2, BaseName = 4, AllParts = 7 };
    /// The number of characters `WriteTo` writes for the same parts.
    static int32_t StringLength(const syntax::QualifiedName& name, int32_t parts);
    /// Writes the "\" of a fully qualified name, each namespace part with the
    /// "\" after it, and the base name, as selected, and returns the written
    /// start of `destination`; a destination too short is an out-of-range
    /// argument error naming "destination".
    static std::span<char16_t> WriteTo(std::span<char16_t> destination, const syntax::QualifiedName& name,
                                       int32_t parts);
};

} // namespace quorvale::php::nodes
