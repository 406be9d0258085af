/*
 * Works out what a PHP magic constant is worth where it stands, from the constant's kind, the
 * routine that holds it and the source unit. `HandlePseudoConstUse` is the analysis entry: it
 * decides whether the constant makes sense there, gives it a type mask and then asks `GetValue`
 * for the value to keep on the syntax node. `GetValue` has no side effects and answers nothing
 * when the value cannot be known statically. The two decide separately, so a use can be handled as
 * a string and still have no value.
 */
#include "flow/PseudoConstEvaluator.h"

#include "nodes/Routines.h"
#include "syntax/PhpMemberAttributes.h"
#include "syntax/SourceUnit.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/ast/Statements.h"
#include "types/PathUtils.h"

namespace quorvale::php::controlflow::analysis {

using namespace syntax::ast;
using Types = PseudoConstUseTypes;

namespace {

/// The type a method, hook or closure stands in; closures look through
/// their parents.
const TypeDecl* ContainingType(const IRoutine& routine) {
    const IRoutine* current = &routine;
    // Climbs through nested closures: for a closure in a closure in a method, `current` ends at
    // the method. A closure without a parent leaves null here, which the cast below turns into "no
    // type".
    while (current && current->Kind() == RoutineKind::Lambda)
        current = static_cast<const LambdaRoutine*>(current)->ParentRoutine().get();
    if (const auto* member = dynamic_cast<const TypeMemberRoutine*>(current))
        return member->ContainingType();
    return nullptr;
}

bool IsTrait(const TypeDecl& type) {
    return (type.MemberAttributes() & syntax::PhpMemberAttributes::Trait) == syntax::PhpMemberAttributes::Trait;
}

// Starts at the parent of the hook's own element. A property declaration is looked for before a
// parameter, which covers a property promoted in a constructor's parameter list; with neither
// around it the name is empty.
std::u16string PropertyName(const IRoutine& routine) {
    const LangElement* parent = routine.Element() ? routine.Element()->ContainingElement() : nullptr;
    if (const auto* property = LookupContainingElement<PropertyDecl>(parent))
        return std::u16string(property->Name().Name().View());
    if (const auto* parameter = LookupContainingElement<FormalParam>(parent))
        return std::u16string(parameter->Name().View());
    return {};
}

} // namespace

bool PseudoConstEvaluator::TryGetDirConst(const syntax::SourceUnit* unit, ExpressionValue::Value& value) {
    if (!unit)
        return false;
    // The scheme goes first, so that its slashes are not taken for the path's own. A path with no
    // separator left has no folder, and `value` stays untouched.
    const std::u16string path = PathUtils::TrimFileScheme(unit->FilePath());
    const std::size_t slash = path.find_last_of(u"/\\");
    if (slash == std::u16string::npos)
        return false;
    // For `/srv/app/a.php` the last slash is at 8, giving `/srv/app`. For `/a.php` it is at 0, and
    // one character is kept so the root comes out as `/` and not as an empty string.
    value = slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
    return true;
}

std::optional<ExpressionValue::Value> PseudoConstEvaluator::GetValue(const PseudoConstUse& use,
                                                                     const IRoutine& routine) {
    const RoutineKind kind = routine.Kind();
    switch (use.Type()) {
    case Types::File: {
        const syntax::SourceUnit* unit = use.ContainingSourceUnit();
        if (!unit)
            return std::nullopt;
        // An empty path still yields a present value, the `monostate` one, unlike a missing unit,
        // which yields none.
        if (unit->FilePath().empty())
            return ExpressionValue::Value(std::monostate{});
        return ExpressionValue::Value(PathUtils::TrimFileScheme(unit->FilePath()));
    }
    case Types::Dir: {
        ExpressionValue::Value value;
        if (TryGetDirConst(use.ContainingSourceUnit(), value))
            return value;
        return std::nullopt;
    }
    case Types::Class: {
        const TypeDecl* type = ContainingType(routine);
        // In a trait `__CLASS__` names the class that uses the trait, which differs per user, so
        // no single value is given.
        if (!type || IsTrait(*type))
            return std::nullopt;
        return ExpressionValue::Value(type->QualifiedName().ToString());
    }
    case Types::Trait: {
        const TypeDecl* type = ContainingType(routine);
        if (!type || !IsTrait(*type))
            return std::nullopt;
        return ExpressionValue::Value(type->QualifiedName().ToString());
    }
    case Types::Function:
        // A function's name is written with its namespace, as PHP gives it.
        if (kind == RoutineKind::Function || kind == RoutineKind::Method)
            return ExpressionValue::Value(static_cast<const RoutineBase&>(routine).Name().ToString());
        // Closures and property hooks end here: they get no value, though `HandlePseudoConstUse`
        // still types `__FUNCTION__` in a closure as a string.
        return std::nullopt;
    case Types::Method:
        if (kind == RoutineKind::Function)
            return ExpressionValue::Value(static_cast<const RoutineBase&>(routine).Name().ToString());
        // Method `run` of class `A\B` gives `A\B::run`; without a containing type the bare name is
        // used.
        if (kind == RoutineKind::Method) {
            const TypeDecl* type = ContainingType(routine);
            std::u16string name = static_cast<const RoutineBase&>(routine).Name().ToString();
            if (!type)
                return ExpressionValue::Value(std::move(name));
            return ExpressionValue::Value(type->QualifiedName().ToString() + u"::" + name);
        }
        return std::nullopt;
    case Types::Property:
        if (kind != RoutineKind::PropertyHook)
            return std::nullopt;
        return ExpressionValue::Value(PropertyName(routine));
    case Types::Namespace: {
        // Outside a namespace declaration the result is a present, empty string, not a missing
        // value.
        const auto* ns = LookupContainingElement<NamespaceDecl>(&use);
        std::u16string name = ns ? ns->QualifiedName().QualifiedName().ToString() : std::u16string();
        // A namespace's name is kept as a prefix: without its final separator.
        while (!name.empty() && name.back() == u'\\')
            name.pop_back();
        return ExpressionValue::Value(std::move(name));
    }
    default:
        return std::nullopt;
    }
}

bool PseudoConstEvaluator::HandlePseudoConstUse(PseudoConstUse& use, typeref::TypeRefContext& context,
                                                const IRoutine& routine, nodes::typeref::TypeRefMask& mask) {
    const Types type = use.Type();
    const RoutineKind kind = routine.Kind();
    bool handled = true;
    switch (type) {
    case Types::Line:
        mask = context.GetIntTypeMask();
        return true;
    case Types::Class:
        // A trait counts as handled here: the constant is a string there even though `GetValue`
        // has no value for it.
        handled = ContainingType(routine) != nullptr;
        break;
    case Types::Trait: {
        const TypeDecl* declaring = ContainingType(routine);
        handled = declaring && IsTrait(*declaring);
        break;
    }
    case Types::Function:
    case Types::Method:
        handled = kind == RoutineKind::Function || kind == RoutineKind::Method || kind == RoutineKind::Lambda;
        break;
    case Types::Property:
        handled = kind == RoutineKind::PropertyHook;
        break;
    case Types::File:
    case Types::Namespace:
    case Types::Dir:
        break;
    default:
        // Leaves `mask` as the caller passed it, as does the refusal after the switch; it means
        // something only when the result is true.
        return false;
    }
    if (!handled)
        return false;
    mask = context.GetStringTypeMask();
    // `__DIR__` is computed when read; the rest is stored.
    if (type != Types::Dir) {
        // The value sits on the syntax node and outlives this visit, so an unknown one is removed:
        // otherwise a value stored by an earlier visit would still be read.
        if (auto value = GetValue(use, routine))
            ExpressionValue::SetValue(&use, *value);
        else
            ExpressionValue::RemoveValue(&use);
    }
    return true;
}

} // namespace quorvale::php::controlflow::analysis
