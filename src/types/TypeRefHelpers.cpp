/*
 * Decides whether a value of one type mask is accepted where another is expected, and on the way
 * records what template parameters stand for. The mask-level IsAssignableFrom asks the entries of
 * the target; an entry's own IsAssignableFrom picks a helper by kind, and helpers with inner types
 * call back with element, argument, return or class masks. The bindings pointer travels down this
 * recursion, and the template-argument case fills the map behind it. Undecided questions mostly
 * end in acceptance, so true means «not ruled out». The table can gain entries during a check.
 */
#include "types/TypeRefHelpers.h"

#include "syntax/ast/Expressions.h"
#include "syntax/ast/Literals.h"
#include "syntax/ast/NodeCast.h"
#include "text/Unicode.h"
#include "types/BoundClassRefNode.h"
#include "types/ClassRefGraph.h"
#include "types/LambdaTypeRef.h"
#include "types/StringTypeRef.h"
#include "types/TemplateArgumentTypeRef.h"
#include "types/TypeContextExtensions.h"
#include "types/TypeHelpers.h"

namespace quorvale::php::controlflow::typeref {

namespace ast = syntax::ast;
using nodes::typeref::TemplateBindings;
using Bindings = std::unique_ptr<TemplateBindings>*;

// Target and source must be masks of the same table, since a bit is only an index into it. A
// shared bit therefore means the same entry on both sides and settles the answer at once, before
// any entry is asked and without recording a binding.
bool TypeRefHelpers::IsAssignableFrom(TypeRefContext& table, TypeRefMask target, TypeRefMask source,
                                      const ast::Expression* sourceExpression, ClassRefGraph* graph,
                                      Bindings bindings) {
    if ((target.TypeBits() & source.TypeBits()) != 0)
        return true;
    // A mixed target takes everything but void, which carries no value.
    if (target.IsMixed())
        return !source.IsVoid();
    // Stays false for a target without entries. In the loop the call stands to the left of ||, so
    // an earlier success does not short-circuit it.
    bool any = false;
    // Every entry is asked: each may record a template binding.
    for (auto e = table.GetTypes(target).GetEnumerator(); e.MoveNext();)
        any = e.Current()->IsAssignableFrom(table, source, sourceExpression, graph, bindings) || any;
    return any;
}

namespace {

// Matches only to record template bindings; the outcome does not matter.
void Bind(TypeRefContext& table, TypeRefMask target, TypeRefMask source, ClassRefGraph* graph, Bindings bindings) {
    (void)TypeRefHelpers::IsAssignableFrom(table, target, source, nullptr, graph, bindings);
}

// Pairs arguments by position and stops at the shorter list: with targets <K, V> and one source
// argument only K is matched.
void BindArguments(TypeRefContext& table, std::span<const TypeRefMask> targets, std::span<const TypeRefMask> sources,
                   ClassRefGraph* graph, Bindings bindings) {
    const std::size_t n = std::min(targets.size(), sources.size());
    for (std::size_t i = 0; i < n; ++i)
        Bind(table, targets[i], sources[i], graph, bindings);
}

// Tells whether the source is too vague to be checked against a class: the object type, a template
// argument or mixed. The selected mask is only there because IsTypeArgument wants an output.
bool AcceptsAnyObject(const TypeRefContext& table, TypeRefMask source) {
    TypeRefMask selected;
    return table.IsAnObject(source) || table.IsTypeArgument(source, selected) || table.IsMixed(source);
}

// Asks the class graph whether the source's classes fit this one, after vague sources have been
// let through. shared_from_this requires that the entry is already owned by a shared_ptr.
bool ClassIsAssignable(const ITypeRef& self, TypeRefContext& table, TypeRefMask source, ClassRefGraph* graph) {
    if (AcceptsAnyObject(table, source))
        return true;
    // The graph works on masks, so the class first needs a bit in this table. A negative index
    // means it got none, and without a bit or a graph nothing can be disproved.
    const int32_t index = table.AddToContext(self.shared_from_this());
    if (index < 0 || !graph)
        return true; // undecided
    const std::optional<bool> answer = graph->IsAssignableFrom(
        TypeRefMask::FromIndex(index), TypeRefHelpers::ClassEntries(table, source), table, true);
    // An empty answer means the graph could not tell, and that counts as accepted.
    return answer.value_or(true);
}

// Accepts a source class that is this generic class or has it among its base types, and matches
// the type arguments of both sides. For a target Collection<T> and a class UserList extending
// Collection<User>, the walk finds Collection and binds T to User.
bool GenericIsAssignable(const ITypeRef& self, TypeRefContext& table, TypeRefMask source, ClassRefGraph* graph,
                         Bindings bindings) {
    bool found = false;
    const syntax::QualifiedName& name = self.QualifiedName();
    // The loop goes on after a match, because each class in the source may contribute bindings;
    // one match is enough for acceptance.
    for (auto e = table.GetTypes(TypeRefHelpers::ClassEntries(table, source)).GetEnumerator(); e.MoveNext();) {
        const ITypeRefPtr entry = e.Current();
        if (entry->QualifiedName() == name) {
            BindArguments(table, self.TypeArguments(), entry->TypeArguments(), graph, bindings);
            found = true;
            continue;
        }
        // Without a graph the base types are unknown, so only an entry of the same name can match.
        if (!graph)
            continue;
        const std::vector<TypeRefMask> arguments(entry->TypeArguments().begin(), entry->TypeArguments().end());
        ClassRefNode& node = (*graph)[entry->QualifiedName()].Bind(*graph, table, arguments);
        ClassRefGraph::BaseTypesEnumerator walk(*graph, node);
        while (walk.MoveNext()) {
            ClassRefNode* base = walk.Current();
            if (base->QualifiedName() != name)
                continue;
            found = true;
            // The base's argument masks index its own context, where the same bit may stand for
            // another type. They are translated into this table before being matched.
            if (const BoundClassRefNode* bound = base->AsBound(); bound && !bound->TypeArgumentMasks().empty()) {
                std::vector<TypeRefMask> imported;
                for (TypeRefMask mask : bound->TypeArgumentMasks())
                    imported.push_back(table.AddToContext(bound->Context(), mask, 0));
                BindArguments(table, self.TypeArguments(), imported, graph, bindings);
            }
            // The first base of this name ends the walk for the current entry.
            break;
        }
    }
    // With no matching class, a vague source is still accepted, though it binds nothing here.
    return found || AcceptsAnyObject(table, source);
}

// Compares return and parameter types with each callable entry of the source. A mismatch only
// clears ok and the loops run on, so that the remaining types can still bind templates.
bool LambdaIsAssignable(const LambdaTypeRef& self, TypeRefContext& table, TypeRefMask source, ClassRefGraph* graph,
                        Bindings bindings) {
    bool ok = true;
    for (auto e = table.GetTypes(table.CallablesMask() & source).GetEnumerator(); e.MoveNext();) {
        const ITypeRefPtr entry = e.Current();
        if (!TypeRefHelpers::IsAssignableFrom(table, self.ReturnType(), entry->LambdaReturnType(), nullptr, graph,
                                              bindings))
            ok = false;
        // Entries that are not lambdas have no parameter list to compare, so only their return
        // type counts.
        const LambdaTypeRef* lambda = entry->As<LambdaTypeRef>();
        if (!lambda)
            continue;
        const auto& parameters = self.ParameterList();
        for (std::size_t i = 0; i < parameters.size(); ++i)
            if (!TypeRefHelpers::IsAssignableFrom(table, parameters[i].Type,
                                                  lambda->GetParameterType(static_cast<int32_t>(i)), nullptr, graph,
                                                  bindings))
                ok = false;
    }
    // An array passes whatever ok says, because PHP also writes callables as [object, 'method'].
    // The IsLambda test is needed since ok stays true when the loop found no callable at all.
    return (ok && table.IsLambda(source)) || table.IsArray(source);
}

} // namespace

// Returns the type written before ::class, or null for any other expression. Two node classes can
// carry it: the pseudo constant, and an ordinary constant use whose name is «class» in any letter
// case.
const ast::TypeRef* TypeRefHelpers::ClassConstantTarget(const ast::Expression* expression) {
    if (!expression)
        return nullptr;
    if (const auto* pseudo = ast::NodeCast<ast::PseudoClassConstUse>(expression))
        return pseudo->Type() == ast::PseudoClassConstUse::Types::Class ? pseudo->TargetType() : nullptr;
    if (const auto* constant = ast::NodeCast<ast::DirectClassConstUse>(expression);
        constant && text::EqualsIgnoreAsciiCase(constant->Name().View(), u"class"))
        return constant->TargetType();
    return nullptr;
}

// Reads the text from three literal node classes. An empty literal gives an empty string, while
// nullopt means the expression is no such literal.
std::optional<std::u16string> TypeRefHelpers::StringLiteralText(const ast::Expression* expression) {
    if (!expression)
        return std::nullopt;
    if (const auto* full = ast::NodeCast<ast::StringLiteral::Utf8StringLiteral>(expression))
        return std::u16string(full->Value());
    if (const auto* simple = ast::NodeCast<ast::StringLiteral::Utf8SimpleStringLiteral>(expression))
        return std::u16string(simple->Value());
    if (const auto* raw = ast::NodeCast<ast::StringLiteral::RawStringLiteral>(expression))
        return raw->ToString();
    return std::nullopt;
}

namespace {

// Checks a source against class-string and its relatives. The expression is looked at before the
// mask because it can name the exact class: passing Foo::class to class-string<T> binds T to Foo,
// which a plain string type could not tell.
bool StringKindIsAssignable(const StringTypeRef& self, TypeRefContext& table, TypeRefMask source,
                            const ast::Expression* expression, ClassRefGraph* graph, Bindings bindings) {
    // `Foo::class`: any class is accepted; the match only binds templates.
    if (const ast::TypeRef* target = TypeRefHelpers::ClassConstantTarget(expression)) {
        // The context is built from the expression, so that self::class is resolved at the place
        // where it is written.
        const TypeContextExtensions::TypeContext context(expression);
        const TypeRefMask named = table.GetTypeMask(target, &context, nullptr);
        Bind(table, self.ClassMask(), named, graph, bindings);
        return true;
    }
    // A literal must name a declared class.
    if (const std::optional<std::u16string> text = TypeRefHelpers::StringLiteralText(expression)) {
        // Text that cannot be a class name, such as one with a space in it, is refused before it
        // is parsed.
        if (!helpers::TypeHelpers::IsValidClassName(*text))
            return false;
        const syntax::QualifiedName name = syntax::QualifiedName::Parse(*text, true);
        // Whether the class is declared can be checked only with a graph; without one the name is
        // taken as it is.
        if (graph && !(*graph)[name].Declaration())
            return false;
        const TypeContextExtensions::TypeContext context(expression);
        const TypeRefMask named = name.IsSimpleName() && name.Name().IsReservedClassName()
                                      ? table.GetTypeMaskOfReservedClassName(name.Name(), &context, nullptr)
                                      : table.GetTypeMask(table.CreateClassTypeRef(name));
        Bind(table, self.ClassMask(), named, graph, bindings);
        return true;
    }
    // A source without a string type can still pass as an object that converts to string.
    if (!table.IsString(source))
        return helpers::TypeHelpers::IsObjectConvertibleToString(source, table, graph);
    // Strings that carry a known class hand it on to the templates; a mixed class mask says
    // nothing and is skipped.
    if (!source.IsMixed())
        for (auto e = table.GetTypes(table.StringsMask() & source).GetEnumerator(); e.MoveNext();)
            if (const StringTypeRef* like = e.Current()->As<StringTypeRef>(); like && !like->ClassMask().IsMixed())
                Bind(table, self.ClassMask(), like->ClassMask(), graph, bindings);
    // Any other string is accepted, since its content is not known here.
    return true;
}

// Tests the source against a built-in type, following PHP's implicit conversions rather than
// strict types: bool also takes an integer, and int and float each take any number. A type code
// without a case is refused.
bool PrimitiveIsAssignable(PhpTypeCode code, TypeRefContext& table, TypeRefMask source, ClassRefGraph* graph) {
    if (source.IsMixed())
        return true;
    switch (code) {
    case PhpTypeCode::Null:
        return table.IsNull(source);
    case PhpTypeCode::Bool:
        return table.IsBoolean(source) || table.IsInteger(source);
    case PhpTypeCode::Int:
    case PhpTypeCode::Float:
        return table.IsNumber(source);
    case PhpTypeCode::String:
        return helpers::TypeHelpers::IsImplicitConversionToString(source, table, graph);
    case PhpTypeCode::Array:
        return table.IsArray(source);
    case PhpTypeCode::Object:
        return table.IsObject(source);
    case PhpTypeCode::Resource:
        return table.IsResource(source);
    case PhpTypeCode::Callable:
        return helpers::TypeHelpers::IsCallable(source, table, graph);
    case PhpTypeCode::Mixed:
        return true;
    default:
        return false;
    }
}

} // namespace

} // namespace quorvale::php::controlflow::typeref

namespace quorvale::php::nodes::typeref {

using controlflow::typeref::TypeRefContext;

// Answers for a single entry by its kind. Inner types are mostly matched just to bind templates,
// so a class-string<T>, an array or a generic class is not refused over its contents alone.
bool ITypeRef::IsAssignableFrom(TypeRefContext& table, TypeRefMask source,
                                const syntax::ast::Expression* sourceExpression, controlflow::ClassRefGraph* graph,
                                std::unique_ptr<TemplateBindings>* bindings) const {
    namespace t = controlflow::typeref;
    switch (Kind()) {
    case TypeRefKind::Class:
        return t::ClassIsAssignable(*this, table, source, graph);
    case TypeRefKind::GenericClass:
        return t::GenericIsAssignable(*this, table, source, graph, bindings);
    // The items of the shape are not compared; only a source that could be any object is accepted.
    case TypeRefKind::StructuredObject:
        return t::AcceptsAnyObject(table, source);
    case TypeRefKind::Array:
    case TypeRefKind::ArrayWithKeys:
        if (!table.IsArray(source))
            return false;
        // Any element type is accepted; the match only binds templates.
        t::Bind(table, ElementType(), table.GetElementType(source, 0), graph, bindings);
        return true;
    case TypeRefKind::Primitive:
        return t::PrimitiveIsAssignable(TypeCode(), table, source, graph);
    // Treated as a string target: whatever converts to string is accepted, not just the empty one.
    case TypeRefKind::EmptyString:
        return source.IsMixed() || t::helpers::TypeHelpers::IsImplicitConversionToString(source, table, graph);
    case TypeRefKind::Lambda:
        return t::LambdaIsAssignable(*As<t::LambdaTypeRef>(), table, source, graph, bindings);
    case TypeRefKind::TemplateArgument: {
        // A void source is accepted but records nothing, so the parameter gets no entry from it.
        if (source.IsVoid())
            return true;
        const auto* self = As<t::TemplateArgumentTypeRef>();
        // Callers that want no bindings pass null. Otherwise the map is created by the first
        // binding, so after a check without one the pointer may still be empty. Sources are ORed
        // per name: T matched with int and later with string ends as int|string.
        if (bindings) {
            if (!*bindings)
                *bindings = std::make_unique<TemplateBindings>();
            (**bindings)[self->Name()] |= source;
        }
        // A value outside the bound is still accepted; the match only binds further.
        (void)t::TypeRefHelpers::IsAssignableFrom(table, self->Bound(), source, sourceExpression, graph, bindings);
        return true;
    }
    case TypeRefKind::ClassString:
    case TypeRefKind::InterfaceString:
    case TypeRefKind::TraitString:
    case TypeRefKind::EnumString:
    case TypeRefKind::CallableString:
        return t::StringKindIsAssignable(*As<t::StringTypeRef>(), table, source, sourceExpression, graph, bindings);
    }
    // Reached by a kind that has no case above; it accepts nothing.
    return false;
}

} // namespace quorvale::php::nodes::typeref
