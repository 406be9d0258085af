/*
 * Answers questions about syntax nodes without changing them. The attribute readers share
 * AnyAttribute, which walks a node's attributes in order, and AttributeClass, which names an
 * attribute's class; the ORM and override lookups compare that class with names built once.
 * Inferred types come through one process-wide hook behind a mutex, so TryInferType answers false
 * until SetInferredTypeSource has installed a function. Methods with an out parameter reset it
 * before their first return, so a false result leaves no stale value. StringLength and WriteTo
 * follow the same part flags and have to change together.
 */
#include "nodes/AstExtension.h"

#include "nodes/AstHelpers.h"
#include "nodes/NodeHelpers.h"
#include "syntax/ast/AstExtensions.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/NodeCast.h"
#include "text/Exceptions.h"
#include "text/Unicode.h"
#include "types/ITypeRef.h"
#include "types/StringTypeRef.h"
#include "types/TypeRefContext.h"

#include <algorithm>
#include <bit>
#include <exception>
#include <mutex>

namespace quorvale::php::nodes {

using namespace syntax::ast;
using quorvale::text::EqualsIgnoreAsciiCase;
using syntax::QualifiedName;
using syntax::Span;

namespace {

/// The class of an attribute written as a plain or translated class name.
std::optional<QualifiedName> AttributeClass(const AttributeElement* attribute) {
    // A null attribute becomes a null type here, which fails both casts and ends as no class.
    TypeRef* type = attribute ? attribute->ClassType() : nullptr;
    if (NodeCast<ClassTypeRef>(type) || NodeCast<TranslatedTypeRef>(type))
        return type->QualifiedName();
    return std::nullopt;
}

/// Calls `visit` for each attribute of the node in order until it answers true.
template <class Visit>
bool AnyAttribute(const AstNode& node, Visit visit) {
    // Null groups and null attributes are skipped, so visitors take a reference and need no check.
    // A true answer ends both loops at once.
    for (AttributeGroup* group : AstExtensions::GetAttributes(node))
        if (group)
            for (AttributeElement* attribute : group->Attributes())
                if (attribute && visit(*attribute))
                    return true;
    return false;
}

/// The class an attribute argument value names: `X::class` or a string.
std::optional<QualifiedName> NamedClass(const Expression* value) {
    // The constant form is tried first and the string form second. Any other expression, such as a
    // variable or a call, names no class.
    if (std::optional<QualifiedName> named = AstExtension::ClassOfClassConstant(value))
        return named;
    if (auto* literal = NodeCast<StringLiteral>(value))
        return QualifiedName::Parse(literal->ToString(), true);
    return std::nullopt;
}

// A local static is built on first use, so the lock exists even when a source is installed while
// other static objects are still being initialised.
std::mutex& InferredTypeLock() {
    static std::mutex lock;
    return lock;
}
// The caller has to hold InferredTypeLock while it reads or writes through this reference; the
// function itself takes no lock.
AstExtension::InferredTypeSource& InferredTypeHook() {
    static AstExtension::InferredTypeSource source;
    return source;
}

} // namespace

// For "public function foo" starting at 0 the name starts at 16, so the end is 15 and the span
// covers "public function". With "&foo" the name starts at 17, and the extra step back gives 15
// again.
Span AstExtension::ModifiersSpan(const MethodDecl& method) {
    const int32_t start = method.Span().Start();
    int32_t end = method.NameStart() - 1;
    if (method.Signature().ReturnsByReference)
        --end;
    // The length is held at zero or more, because a name close to the declaration's start would
    // make the difference negative.
    return Span(start, std::max(0, end - start));
}

// Gaps between spans are covered too: 2 to 5 and 9 to 12 combine to 2 to 12. The order of the
// input does not matter.
Span AstExtension::Combine(std::span<const Span> spans) {
    Span result = Span::Invalid();
    for (const Span& span : spans) {
        if (!span.IsValid())
            continue;
        // The first valid span replaces the invalid start value, whose bounds must not enter the
        // minimum and maximum below.
        if (!result.IsValid()) {
            result = span;
            continue;
        }
        result = Span::FromBounds(std::min(result.Start(), span.Start()), std::max(result.End(), span.End()));
    }
    return result;
}

bool AstExtension::IsPhp5Constructor(const MethodDecl* method) {
    return method && EqualsIgnoreAsciiCase(method->Name().View(), u"__construct");
}

bool AstExtension::IsClass(std::u16string_view text) noexcept {
    return EqualsIgnoreAsciiCase(text, u"class");
}

bool AstExtension::IsReservedConstantName(std::u16string_view name) noexcept {
    return EqualsIgnoreAsciiCase(name, u"true") || EqualsIgnoreAsciiCase(name, u"false") ||
           EqualsIgnoreAsciiCase(name, u"null");
}

// Only the kind of the node itself counts. A literal behind a sign or inside a wrapper gives none
// here, whereas AstHelpers::GetExpressionTypeName looks through some of those.
std::optional<PrimitiveTypeRef::PrimitiveType> AstExtension::GetLiteralPrimitiveType(const Expression* literal) {
    using P = PrimitiveTypeRef::PrimitiveType;
    if (!literal)
        return std::nullopt;
    if (NodeCast<StringLiteral>(literal) || NodeCast<BinaryStringLiteral>(literal))
        return P::String;
    if (NodeCast<LongIntLiteral>(literal))
        return P::Int;
    if (NodeCast<BoolLiteral>(literal))
        return P::Bool;
    if (NodeCast<NullLiteral>(literal))
        return P::Null;
    if (NodeCast<DoubleLiteral>(literal))
        return P::Float;
    return std::nullopt;
}

// Doctrine ORM and `\Override`.

namespace {

/// The attribute and collection classes, built once.
struct OrmNames {
    QualifiedName Collection = QualifiedName::Parse(u"Doctrine\\Common\\Collections\\Collection", true);
    QualifiedName OneToMany = QualifiedName::Parse(u"Doctrine\\ORM\\Mapping\\OneToMany", true);
    QualifiedName ManyToOne = QualifiedName::Parse(u"Doctrine\\ORM\\Mapping\\ManyToOne", true);
    QualifiedName Entity = QualifiedName::Parse(u"Doctrine\\ORM\\Mapping\\Entity", true);
    QualifiedName Override = QualifiedName::Parse(u"Override", true);
};
// Built on the first call, and once only even with several threads. The accessors below hand out
// references into this object, which stay valid until static objects are destroyed.
const OrmNames& Names() {
    static const OrmNames names;
    return names;
}

} // namespace

const QualifiedName& AstExtension::DoctrineCollectionName() {
    return Names().Collection;
}
const QualifiedName& AstExtension::OneToManyName() {
    return Names().OneToMany;
}
const QualifiedName& AstExtension::ManyToOneName() {
    return Names().ManyToOne;
}
const QualifiedName& AstExtension::EntityName() {
    return Names().Entity;
}
const QualifiedName& AstExtension::OverrideName() {
    return Names().Override;
}

std::optional<QualifiedName> AstExtension::ClassOfClassConstant(const Expression* expression) {
    auto* pseudo = NodeCast<PseudoClassConstUse>(expression);
    // Other pseudo constants share this node class, so the kind has to be tested as well as the
    // node type.
    if (!pseudo || pseudo->Type() != PseudoClassConstUse::Types::Class)
        return std::nullopt;
    TypeRef* target = pseudo->TargetType();
    if (NodeCast<ClassTypeRef>(target) || NodeCast<TranslatedTypeRef>(target))
        return target->QualifiedName();
    return std::nullopt;
}

bool AstExtension::TryGetORMRepositoryClass(const TypeDecl* type, QualifiedName& name) {
    name = QualifiedName();
    // A null type fails both casts and leaves here, so the dereference below needs no check of its
    // own.
    if (!NodeCast<NamedTypeDecl>(type) && !NodeCast<AnonymousTypeDecl>(type))
        return false;
    // The first `Entity` attribute decides, whatever it holds.
    const AttributeElement* entity = nullptr;
    // The result of the walk is not needed, since the captured pointer already tells whether an
    // attribute was found.
    AnyAttribute(*type, [&](const AttributeElement& attribute) {
        std::optional<QualifiedName> named = AttributeClass(&attribute);
        if (named && *named == EntityName())
            entity = &attribute;
        return entity != nullptr;
    });
    if (!entity)
        return false;
    for (const ActualParam& argument : entity->CallSignature().Parameters()) {
        std::optional<syntax::VariableNameRef> argumentName = argument.Name();
        // A positional argument has no name and is passed over, so only the named form of the
        // argument is recognised.
        if (!argumentName || !(*argumentName == RepositoryClassArgument))
            continue;
        Expression* value = argument.Expression();
        if (auto* literal = NodeCast<StringLiteral>(value)) {
            name = QualifiedName::Parse(literal->ToString(), true);
            return true;
        }
        if (std::optional<QualifiedName> named = ClassOfClassConstant(value)) {
            name = *named;
            return true;
        }
        // The first argument with this name settles the matter: a value that is neither a string
        // nor a class constant ends the search.
        return false;
    }
    return false;
}

bool AstExtension::TryResolveAttributeParam(const AttributeElement* attribute, std::u16string_view argumentName,
                                            QualifiedName& name) {
    name = QualifiedName();
    if (!attribute)
        return false;
    for (const ActualParam& argument : attribute->CallSignature().Parameters()) {
        std::optional<syntax::VariableNameRef> given = argument.Name();
        if (!given || !(*given == argumentName))
            continue;
        // The answer is true once the argument exists, even if its value names no class. A caller
        // that needs a class has to test the name for emptiness too.
        if (std::optional<QualifiedName> named = NamedClass(argument.Expression()))
            name = *named;
        return true;
    }
    return false;
}

bool AstExtension::TryResolve_ORM(const LangElement* declaration, QualifiedName& oneToMany, QualifiedName& manyToOne) {
    oneToMany = QualifiedName();
    manyToOne = QualifiedName();
    if (!declaration)
        return false;
    bool resolved = false;
    // The visitor answers false throughout, so all attributes are read. With two ManyToOne
    // attributes that target A and then B, B is what remains.
    AnyAttribute(*declaration, [&](const AttributeElement& attribute) {
        std::optional<QualifiedName> named = AttributeClass(&attribute);
        if (!named)
            return false;
        QualifiedName target;
        if (*named == ManyToOneName()) {
            // An attribute without the argument leaves an earlier result alone. One whose argument
            // names no class still counts as resolved and stores an empty name.
            if (TryResolveAttributeParam(&attribute, TargetEntityArgument, target)) {
                manyToOne = target;
                resolved = true;
            }
        } else if (*named == OneToManyName()) {
            if (TryResolveAttributeParam(&attribute, TargetEntityArgument, target)) {
                oneToMany = target;
                resolved = true;
            }
        }
        return false;
    });
    return resolved;
}

// The attribute handed out belongs to the method's tree and must not be used after that tree is
// gone.
bool AstExtension::TryGetOverride(const MethodDecl* method, const AttributeElement*& attribute) {
    attribute = nullptr;
    if (!method)
        return false;
    return AnyAttribute(*method, [&](const AttributeElement& candidate) {
        std::optional<QualifiedName> named = AttributeClass(&candidate);
        if (named && *named == OverrideName())
            attribute = &candidate;
        return attribute != nullptr;
    });
}

// Inferred types.

bool AstExtension::InferedTypeProvider::TryGetSingleTypeName(const InferedType& type, QualifiedName& name) {
    name = QualifiedName();
    // A mask means nothing without its table, and taking the lowest set bit below is exact only
    // when a single type is present.
    if (!type.Context || !type.Mask.IsSingleType())
        return false;
    // Turns the one type bit into a table index: a mask with only bit 5 set has five trailing
    // zeros, so entry 5 is read. Flag bits outside TypeBitsMask are removed first.
    const auto typeOf = [&](typeref::TypeRefMask mask) -> const typeref::ITypeRef* {
        const int32_t index = std::countr_zero(mask.Value & typeref::TypeRefMask::TypeBitsMask);
        return type.Context->GetType(index).get();
    };
    try {
        const typeref::ITypeRef* reference = typeOf(type.Mask);
        if (!reference)
            return false;
        // For a class-string the wanted name is that of the class it refers to, not of the string
        // type. Its class mask is an index into the same context.
        if (auto* classString = reference->As<controlflow::typeref::StringTypeRef>();
            classString && classString->ClassMask().IsSingleType()) {
            if (const typeref::ITypeRef* target = typeOf(classString->ClassMask()))
                name = target->QualifiedName();
            return true;
        }
        name = reference->QualifiedName();
        return !name.Name().View().empty();
    } catch (const std::exception&) {
        // A reference without a name (a primitive outside the named ones).
        name = QualifiedName();
        return false;
    }
}

// Replaces any earlier source. A TryInferType call already under way goes on with the copy it
// took.
void AstExtension::SetInferredTypeSource(InferredTypeSource source) {
    std::lock_guard lock(InferredTypeLock());
    InferredTypeHook() = std::move(source);
}

bool AstExtension::TryInferType(const LangElement* expression, InferedType& type, bool analyse) {
    type = InferedType();
    auto* typed = NodeCast<Expression>(expression);
    if (!typed)
        return false;
    // The project test comes before the hook is read, so expressions in units without a project
    // cost no lock.
    const GlobalCode* root = LookupContainingElement<GlobalCode>(typed);
    if (!root || !AstHelpers::GetProject(root->ContainingSourceUnit()))
        return false;
    InferredTypeSource source;
    {
        // The function is copied under the lock and called after its release. The mutex is not
        // recursive, so a source that came back into this class while it was held would block
        // forever.
        std::lock_guard lock(InferredTypeLock());
        source = InferredTypeHook();
    }
    if (!source)
        return false;
    // Holding the shared pointer keeps the routine alive for the whole call of the source.
    std::shared_ptr<const controlflow::analysis::IRoutine> routine = NodeHelpers::GetContainingRoutine(typed);
    if (!routine)
        return false;
    // A source may have filled part of the result before it failed, so it is cleared again.
    // Success without a context counts as failure.
    if (!source(*routine, *typed, analyse, type) || !type.Context) {
        type = InferedType();
        return false;
    }
    return true;
}

// Qualified names.

int32_t AstExtension::StringLength(const QualifiedName& name, int32_t parts) {
    // For \Foo\Bar with all parts this gives 1 for the leading separator, 4 for the namespace part
    // with its separator and 3 for the base name, so 8.
    int32_t length = 0;
    if ((parts & LeadingSeparator) != 0 && name.IsFullyQualifiedName())
        ++length;
    if ((parts & NamespaceParts) != 0)
        for (const syntax::Name& part : name.Namespaces())
            length += static_cast<int32_t>(part.View().size()) + 1;
    if ((parts & BaseName) != 0)
        length += static_cast<int32_t>(name.Name().View().size());
    return length;
}

std::span<char16_t> AstExtension::WriteTo(std::span<char16_t> destination, const QualifiedName& name, int32_t parts) {
    std::size_t at = 0;
    const auto write = [&](std::u16string_view text) {
        // The position never passes the end of the buffer, so the subtraction cannot wrap. The
        // test precedes the copy: a piece is written whole or not at all, but earlier pieces stay
        // in the buffer when this throws.
        if (text.size() > destination.size() - at)
            throw ArgumentOutOfRangeException("destination");
        std::copy(text.begin(), text.end(), destination.begin() + static_cast<std::ptrdiff_t>(at));
        at += text.size();
    };
    if ((parts & LeadingSeparator) != 0 && name.IsFullyQualifiedName())
        write(u"\\");
    if ((parts & NamespaceParts) != 0)
        for (const syntax::Name& part : name.Namespaces()) {
            write(part.View());
            write(u"\\");
        }
    if ((parts & BaseName) != 0)
        write(name.Name().View());
    // The result is a view of the caller's buffer, cut to the written length; no terminator is
    // added.
    return destination.first(at);
}

} // namespace quorvale::php::nodes
