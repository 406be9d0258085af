/*
 * Maps a PHP function name to a table entry and computes, from the masks and known values of the
 * arguments, what a call to it yields. A lookup hashes the name, searches a table sorted once at
 * first use, and settles equal hashes by comparing names. The entry then goes to the evaluator,
 * which switches on its kind to one of the small handlers. A handler returns an unhandled result
 * when it cannot say more than ordinary typing would. Nothing here changes flow state: narrowing
 * is only proposed in the result, and the effects in the table tell the caller what else to do.
 */
#include "flow/IntrinsicFunctions.h"

#include "syntax/Name.h"
#include "syntax/QualifiedName.h"
#include "text/Unicode.h"
#include "types/ExpressionValue.h"
#include "types/TypeRefContextExtensions.h"

#include <algorithm>
#include <array>

namespace quorvale::php::controlflow::analysis {

namespace {

using Value = nodes::tables::ConstantValue;
using typeref::TypeRefContextExtensions;

constexpr uint16_t Narrows = IntrinsicEffect::NarrowsArgument;
constexpr uint16_t Facts = IntrinsicEffect::RecordsExistence;

// One hand-written row. It has no hash, because SortedTable computes that, and the defaults let a
// row without a tested type or effects give just its name and kind.
struct Row {
    std::u16string_view Name;
    IntrinsicKind Kind;
    PhpTypeCode Tested = PhpTypeCode::Mixed;
    uint16_t Effects = IntrinsicEffect::NoEffect;
};

// The order of rows is free, since SortedTable sorts its own copy. Names with the same handling
// share a kind, as sort, ksort and krsort do. EvaluateIntrinsic reads Tested only for the IsOfType
// kind and never reads Effects, so a changed effect alters nothing in the results computed here.
constexpr std::array Rows{
    Row{u"extract", IntrinsicKind::Extract, PhpTypeCode::Mixed, IntrinsicEffect::TouchesAllVariables},
    Row{u"compact", IntrinsicKind::Compact, PhpTypeCode::Mixed, IntrinsicEffect::TouchesAllVariables},
    Row{u"microtime", IntrinsicKind::Microtime},
    Row{u"min", IntrinsicKind::MinMax},
    Row{u"max", IntrinsicKind::MinMax},
    Row{u"get_parent_class", IntrinsicKind::GetParentClass, PhpTypeCode::Mixed, IntrinsicEffect::NeedsContainingClass},
    Row{u"function_exists", IntrinsicKind::FunctionExists, PhpTypeCode::Mixed, Facts},
    Row{u"method_exists", IntrinsicKind::MethodExists, PhpTypeCode::Mixed, Facts},
    Row{u"property_exists", IntrinsicKind::PropertyExists, PhpTypeCode::Mixed, Facts},
    Row{u"date", IntrinsicKind::Date},
    Row{u"class_exists", IntrinsicKind::ClassExists, PhpTypeCode::Mixed, Facts},
    Row{u"defined", IntrinsicKind::Defined, PhpTypeCode::Mixed, Facts},
    Row{u"array_pad", IntrinsicKind::ArrayPad},
    Row{u"array_fill", IntrinsicKind::ArrayFill},
    Row{u"array_flip", IntrinsicKind::ArrayFlip},
    Row{u"array_unshift", IntrinsicKind::ArrayUnshift, PhpTypeCode::Mixed, IntrinsicEffect::WritesArgument},
    Row{u"array_pop", IntrinsicKind::ArrayPop},
    Row{u"array_rand", IntrinsicKind::ArrayRand},
    Row{u"sort", IntrinsicKind::Sort},
    Row{u"ksort", IntrinsicKind::Sort},
    Row{u"krsort", IntrinsicKind::Sort},
    Row{u"str_replace", IntrinsicKind::StrReplace},
    Row{u"var_export", IntrinsicKind::VarExport},
    Row{u"print_r", IntrinsicKind::PrintR},
    Row{u"is_string", IntrinsicKind::IsOfType, PhpTypeCode::String, Narrows},
    Row{u"is_int", IntrinsicKind::IsOfType, PhpTypeCode::Int, Narrows},
    Row{u"is_float", IntrinsicKind::IsOfType, PhpTypeCode::Float, Narrows},
    Row{u"is_bool", IntrinsicKind::IsOfType, PhpTypeCode::Bool, Narrows},
    Row{u"is_null", IntrinsicKind::IsOfType, PhpTypeCode::Null, Narrows},
    Row{u"is_resource", IntrinsicKind::IsOfType, PhpTypeCode::Resource, Narrows},
    Row{u"is_array", IntrinsicKind::IsArray, PhpTypeCode::Array, Narrows},
    Row{u"is_numeric", IntrinsicKind::IsNumeric, PhpTypeCode::Mixed, Narrows},
    Row{u"is_object", IntrinsicKind::IsObject, PhpTypeCode::Object, Narrows},
    Row{u"is_a", IntrinsicKind::IsA, PhpTypeCode::Mixed, Narrows},
    Row{u"is_subclass_of", IntrinsicKind::IsA, PhpTypeCode::Mixed, Narrows},
    Row{u"is_wp_error", IntrinsicKind::IsWpError, PhpTypeCode::Object, Narrows},
    Row{u"exit", IntrinsicKind::Exit, PhpTypeCode::Mixed, IntrinsicEffect::MarksNoReturn},
    Row{u"die", IntrinsicKind::Exit, PhpTypeCode::Mixed, IntrinsicEffect::MarksNoReturn},
    Row{u"is_callable", IntrinsicKind::IsCallable, PhpTypeCode::Mixed, IntrinsicEffect::NeedsContainingClass},
    Row{u"explode", IntrinsicKind::Explode},
    Row{u"clone", IntrinsicKind::Clone},
};

using Table = std::array<IntrinsicFunction, Rows.size()>;

// Builds the lookup table on the first call; the language makes this initialisation happen once
// even with several threads. The table then lives to the end of the program, so pointers and spans
// into it stay valid, and the name views point at string literals.
const Table& SortedTable() {
    static const Table table = [] {
        Table built{};
        for (std::size_t i = 0; i < Rows.size(); ++i)
            built[i] = {Rows[i].Name, syntax::Name::HashIgnoringCase(Rows[i].Name), Rows[i].Kind, Rows[i].Tested,
                        Rows[i].Effects};
        // Only the hash is compared, so entries with equal hashes end up next to each other in no
        // particular order. Find relies on this sorting for its binary search.
        std::sort(built.begin(), built.end(),
                  [](const IntrinsicFunction& a, const IntrinsicFunction& b) { return a.Hash < b.Hash; });
        return built;
    }();
    return table;
}

// Finds the first entry with the hash by binary search, then walks the run of equal hashes. The
// hash must come from the same case-insensitive function the table was built with, or an existing
// name would be missed.
const IntrinsicFunction* Find(int32_t hash, std::u16string_view name) {
    const Table& table = SortedTable();
    auto it = std::lower_bound(table.begin(), table.end(), hash,
                               [](const IntrinsicFunction& entry, int32_t h) { return entry.Hash < h; });
    // Equal hashes do not prove equal names, so the name is compared for each entry of the run. A
    // name that merely collides with an entry ends in null.
    for (; it != table.end() && it->Hash == hash; ++it)
        if (text::EqualsIgnoreAsciiCase(it->Name, name))
            return &*it;
    return nullptr;
}

/// True, false or unknown: the PHP truth of a known value.
std::optional<bool> TruthOf(const IntrinsicArgument* argument) {
    // A missing argument and one whose value is not known at compile time both count as unknown,
    // not as false.
    if (argument == nullptr || !argument->Value)
        return std::nullopt;
    return ExpressionValue::ObjectToBool(*argument->Value);
}

// Gives null past the end, so a handler can treat an omitted argument with one pointer test. The
// pointer refers into the caller's span and must not outlive it.
const IntrinsicArgument* At(std::span<const IntrinsicArgument> arguments, std::size_t index) {
    return index < arguments.size() ? &arguments[index] : nullptr;
}

// False both for an omitted argument and for a placeholder, whose mask says nothing about a value.
bool WithExpression(const IntrinsicArgument* argument) {
    return argument != nullptr && argument->HasExpression;
}

// A handled result with a type but no value and no narrowing. The initialisers follow the field
// order of IntrinsicResult; an empty IntrinsicResult, by contrast, means unhandled.
IntrinsicResult Typed(TypeRefMask type) {
    return {true, type, std::nullopt, std::nullopt};
}

/// By the truth of a flag argument: true gives `ifTrue`, false `ifFalse`,
/// unknown both.
IntrinsicResult ByTruth(const IntrinsicArgument* flag, TypeRefMask ifTrue, TypeRefMask ifFalse) {
    const std::optional<bool> truth = TruthOf(flag);
    // With an unknown flag both outcomes stay possible: var_export($x, $flag) gives string or
    // null.
    if (!truth)
        return Typed(ifTrue | ifFalse);
    return Typed(*truth ? ifTrue : ifFalse);
}

TypeRefMask NumberBits(const TypeRefContext& context, TypeRefMask mask) {
    return mask & (context.IntMask() | context.FloatMask());
}

// Shared by the primitive checks and is_wp_error, which differ only in the tested mask. The call
// is typed bool on each branch; the branch decides whether a value or a narrowed mask is added.
IntrinsicResult IsOfType(TypeRefContext& context, TypeRefMask tested, const IntrinsicArgument* x,
                         IntrinsicBranch branch) {
    if (!WithExpression(x))
        return {};
    IntrinsicResult result = Typed(context.GetBooleanTypeMask());
    const TypeRefMask m = x->Mask;
    const bool plainLocal = x->Form == IntrinsicArgumentForm::PlainLocal;
    switch (branch) {
    // The check folds to true when every type in the mask is a tested one: is_int of an int mask
    // is true, while int|null stays open. A mixed, empty or hint mask proves nothing. No case
    // folds to false.
    case IntrinsicBranch::AnyResult:
        if (!m.IsMixed() && m.Value != 0 && !m.IsHint() && (m & tested) == m)
            result.Value = true;
        break;
    // The tested type replaces the variable's mask outright, whatever the mask held before.
    case IntrinsicBranch::ToTrue:
        if (plainLocal)
            result.Narrowed = tested;
        break;
    // The tested bits are removed only if the mask holds all of them: after a failed is_string,
    // string|int becomes int. A mixed mask is left alone because its bits do not list separate
    // types.
    case IntrinsicBranch::ToFalse:
        if (m.HasTypeBits() && !m.IsMixed() && (m & tested) == tested && plainLocal)
            result.Narrowed = TypeRefMask(m.Value & ~tested.Value);
        break;
    }
    return result;
}

IntrinsicResult IsArray(TypeRefContext& context, const IntrinsicArgument* x, IntrinsicBranch branch) {
    if (!WithExpression(x))
        return {};
    IntrinsicResult result = Typed(context.GetBooleanTypeMask());
    if (branch == IntrinsicBranch::ToTrue) {
        // Array types already known are kept, so their element types survive the check. The plain
        // array type is used only when the mask holds no array.
        const TypeRefMask arrays = context.GetArraysFromMask(x->Mask);
        result.Narrowed = arrays.HasTypeBits() ? arrays : context.GetPrimitiveTypeMask(PhpTypeCode::Array);
    } else if (branch == IntrinsicBranch::ToFalse && x->Form == IntrinsicArgumentForm::PlainLocal &&
               !x->Mask.IsMixed()) {
        // Of the any-type mask nothing is taken away: its bits stand for no types.
        const TypeRefMask rest(x->Mask.Value & ~context.ArraysMask().Value);
        // If the mask held nothing but arrays, no type is left, and the variable becomes mixed
        // instead of getting an empty mask.
        result.Narrowed = rest.HasTypeBits() ? rest : TypeRefMask::Mixed();
    }
    return result;
}

IntrinsicResult IsObject(TypeRefContext& context, const IntrinsicArgument* x, IntrinsicBranch branch) {
    IntrinsicResult result = Typed(context.GetBooleanTypeMask());
    // A mask that IsObject already accepts is left as it is, so known classes are not replaced by
    // the general object type. Otherwise the variable becomes an object of any class, hence the
    // subclasses flag.
    if (branch == IntrinsicBranch::ToTrue && x != nullptr && x->HasExpression &&
        x->Form == IntrinsicArgumentForm::PlainLocal && (x->Mask.IsMixed() || !context.IsObject(x->Mask)))
        result.Narrowed = context.GetPrimitiveTypeMask(PhpTypeCode::Object).WithSubclasses(true);
    return result;
}

// Types the call as bool and narrows a plain local only. Strings need care, since a string may or
// may not be numeric: they remain possible on both branches.
IntrinsicResult IsNumeric(TypeRefContext& context, const IntrinsicArgument* v, IntrinsicBranch branch) {
    IntrinsicResult result = Typed(context.GetBooleanTypeMask());
    if (v == nullptr || !v->HasExpression || v->Form != IntrinsicArgumentForm::PlainLocal)
        return result;
    const TypeRefMask m = v->Mask;
    // An empty mask and a mixed one are treated alike: neither lists types that could be filtered.
    const bool unknown = !m.HasTypeBits() || m.IsMixed();
    TypeRefMask narrowed;
    switch (branch) {
    case IntrinsicBranch::AnyResult:
        return {};
    case IntrinsicBranch::ToTrue:
        // A float is numeric too: `is_numeric(1.5)` holds.
        narrowed = unknown ? context.GetIntTypeMask() | context.GetDoubleTypeMask() | context.GetStringTypeMask()
                           : NumberBits(context, m) | (m & context.StringsMask());
        break;
    case IntrinsicBranch::ToFalse:
        if (unknown)
            return {};
        // Only int and float are taken away, so int|string becomes string: a string that is not
        // numeric also fails the check.
        narrowed = TypeRefMask(m.Value & ~NumberBits(context, m).Value);
        break;
    }
    // When filtering leaves no type, int stands in, so the variable never gets an empty mask. An
    // array mask on the true branch ends this way.
    result.Narrowed = narrowed.HasTypeBits() ? narrowed : context.GetIntTypeMask();
    return result;
}

// A single argument is taken as an array whose elements are compared, so the result is its element
// type. With several arguments the result may be any of them, so their masks are merged: min(1,
// 2.5) gives int|float. An empty or mixed outcome is left unhandled.
IntrinsicResult MinMax(TypeRefContext& context, std::span<const IntrinsicArgument> arguments) {
    TypeRefMask t;
    if (arguments.size() == 1) {
        t = context.GetElementType(arguments[0].Mask);
    } else {
        for (const IntrinsicArgument& argument : arguments)
            if (argument.HasExpression)
                t = TypeRefContextExtensions::MergeMixedAware(context, t, argument.Mask);
    }
    if (!t.HasTypeBits() || t.IsMixed())
        return {};
    return Typed(t);
}

// The count decides the shape of the result: one key, or an array of keys. Keys are int or string
// whatever the array's mask says.
IntrinsicResult ArrayRand(TypeRefContext& context, std::span<const IntrinsicArgument> arguments) {
    if (!WithExpression(At(arguments, 0)))
        return {};
    const TypeRefMask keys = context.GetIntTypeMask() | context.GetStringTypeMask();
    const IntrinsicArgument* count = At(arguments, 1);
    if (count == nullptr)
        return Typed(keys);
    // Without a literal count, one key and several cannot be told apart, so the call is left
    // unhandled. The check for the integer alternative also keeps the std::get below from
    // throwing.
    if (count->Form != IntrinsicArgumentForm::IntegerLiteral || !count->Value ||
        !std::holds_alternative<int64_t>(*count->Value))
        return {};
    const int64_t n = std::get<int64_t>(*count->Value);
    if (n == 1)
        return Typed(keys);
    // For example, a count of 3 gives an array of int|string. Zero and negative counts fall
    // through to unhandled.
    if (n > 1)
        return Typed(context.GetArrayTypeMask(keys));
    return {};
}

IntrinsicResult StrReplace(TypeRefContext& context, std::span<const IntrinsicArgument> arguments) {
    const IntrinsicArgument* subject = At(arguments, 2);
    if (!WithExpression(subject))
        return {};
    const TypeRefMask s = subject->Mask;
    // The result has the subject's shape: a pure string stays a string and a mask of arrays alone
    // keeps its array types. A mix such as string|array is left unhandled. The HasTypeBits test
    // matters because an empty mask would pass the arrays-only test.
    if (s.IsSingleType() && context.IsString(s))
        return Typed(s);
    if (s.HasTypeBits() && (s.TypeBits() & ~context.ArraysMask().Value) == 0)
        return Typed(s);
    return {};
}

IntrinsicResult MethodExists(TypeRefContext& context, std::span<const IntrinsicArgument> arguments) {
    IntrinsicResult result = Typed(context.GetBooleanTypeMask());
    const IntrinsicArgument* method = At(arguments, 1);
    const IntrinsicArgument* object = At(arguments, 0);
    if (method == nullptr || method->Form != IntrinsicArgumentForm::StringLiteral || object == nullptr ||
        !object->Value)
        return result;
    // A first argument known to be a monostate or bool value names no class, so the answer is
    // false. Other values, such as a string that may be a class name, keep the plain bool type.
    if (std::holds_alternative<std::monostate>(*object->Value) || std::holds_alternative<bool>(*object->Value))
        result.Value = false;
    return result;
}

// Accepts a literal format of exactly one listed letter, for which the caller adds int to string.
// So date('Y') gives string|int, while date('Y-m') is left to ordinary typing.
bool IsDateFieldFormat(const IntrinsicArgument* format) {
    if (format == nullptr || format->Form != IntrinsicArgumentForm::StringLiteral || !format->Value)
        return false;
    const auto* text = std::get_if<std::u16string>(&*format->Value);
    return text != nullptr && text->size() == 1 &&
           std::u16string_view(u"djNwzWmntLoYyGhHisuvZU").find((*text)[0]) != std::u16string_view::npos;
}

} // namespace

std::span<const IntrinsicFunction> IntrinsicFunctionTable() {
    return SortedTable();
}

const IntrinsicFunction* FindIntrinsicFunction(std::u16string_view name) {
    return Find(syntax::Name::HashIgnoringCase(name), name);
}

// Skips hashing, but depends on GetHashCode agreeing with HashIgnoringCase, with which the table
// was built.
const IntrinsicFunction* FindIntrinsicFunction(const syntax::Name& name) {
    return Find(name.GetHashCode(), name.View());
}

TypeRefMask CloneResultMask(TypeRefContext& context, TypeRefMask mask) {
    TypeRefMask objects = context.GetObjectsFromMask(mask);
    // Without a usable object type the clone can be of any class, so the general object type with
    // subclasses stands in. Types that are not objects are dropped: Foo|null gives Foo.
    if (!objects.HasTypeBits() || objects.IsMixed())
        objects = context.GetPrimitiveTypeMask(PhpTypeCode::Object).WithSubclasses(true);
    if (mask.IncludesSubclasses())
        objects = objects.WithSubclasses(true);
    return objects;
}

// Any of the three argument pointers may be null. The cases that dereference one directly check
// the argument count first; the others pass it to a helper that accepts null. A new case must do
// the same.
IntrinsicResult EvaluateIntrinsic(const IntrinsicFunction& entry, TypeRefContext& context,
                                  std::span<const IntrinsicArgument> arguments, const IntrinsicCallSite& site) {
    const IntrinsicArgument* a0 = At(arguments, 0);
    const IntrinsicArgument* a1 = At(arguments, 1);
    const IntrinsicArgument* a2 = At(arguments, 2);
    switch (entry.Kind) {
    case IntrinsicKind::Extract:
    case IntrinsicKind::ArrayUnshift:
        return Typed(context.GetIntTypeMask());
    case IntrinsicKind::Compact:
        return Typed(context.GetPrimitiveTypeMask(PhpTypeCode::Array));
    case IntrinsicKind::Microtime:
        if (arguments.empty())
            return Typed(context.GetStringTypeMask());
        return ByTruth(a0, context.GetDoubleTypeMask(), context.GetStringTypeMask());
    case IntrinsicKind::MinMax:
        return MinMax(context, arguments);
    case IntrinsicKind::FunctionExists:
    case IntrinsicKind::PropertyExists:
    case IntrinsicKind::Sort:
        return Typed(context.GetBooleanTypeMask());
    case IntrinsicKind::MethodExists:
        return MethodExists(context, arguments);
    case IntrinsicKind::Date:
        if (IsDateFieldFormat(a0))
            return Typed(context.GetStringTypeMask() | context.GetIntTypeMask());
        return {};
    case IntrinsicKind::ArrayPad:
        // The padded array can hold its old elements and the pad value: an array of int padded
        // with a string becomes an array of int|string. A placeholder as pad value counts as
        // mixed.
        if (arguments.size() >= 3 && context.IsArray(a0->Mask))
            return Typed(context.GetArrayTypeMask(context.GetElementType(a0->Mask) |
                                                  (a2->HasExpression ? a2->Mask : TypeRefMask::Mixed())));
        return {};
    case IntrinsicKind::ArrayFill:
        if (arguments.size() >= 3)
            return Typed(context.GetArrayTypeMask(a2->HasExpression ? a2->Mask : TypeRefMask::Mixed()));
        return {};
    case IntrinsicKind::ArrayFlip: {
        if (!WithExpression(a0))
            return {};
        TypeRefMask r = context.GetArraysFromMask(a0->Mask);
        if (!r.HasTypeBits())
            r = context.GetPrimitiveTypeMask(PhpTypeCode::Array);
        // Null is added unless the mask consists of array types alone. A mask of array|int
        // therefore gives array|null, and an empty mask gives the same.
        if (r != a0->Mask || !a0->Mask.HasTypeBits())
            r |= context.GetNullTypeMask();
        return Typed(r);
    }
    case IntrinsicKind::ArrayPop: {
        if (arguments.size() != 1 || !a0->HasExpression)
            return {};
        const TypeRefMask e = context.GetElementType(a0->Mask);
        if (!e.HasTypeBits())
            return {};
        // Null is added because popping an empty array yields null, and the mask does not tell
        // whether the array has elements.
        return Typed(e | context.GetNullTypeMask());
    }
    case IntrinsicKind::ArrayRand:
        return ArrayRand(context, arguments);
    case IntrinsicKind::StrReplace:
        return arguments.size() >= 3 ? StrReplace(context, arguments) : IntrinsicResult{};
    case IntrinsicKind::VarExport:
        if (arguments.size() < 2)
            return Typed(context.GetNullTypeMask());
        return ByTruth(a1, context.GetStringTypeMask(), context.GetNullTypeMask());
    case IntrinsicKind::PrintR:
        if (arguments.size() < 2)
            return Typed(context.GetBooleanTypeMask());
        return ByTruth(a1, context.GetStringTypeMask(), context.GetBooleanTypeMask());
    case IntrinsicKind::IsOfType:
        return IsOfType(context, context.GetPrimitiveTypeMask(entry.Tested), a0, site.Branch);
    case IntrinsicKind::IsWpError:
        // The tested mask is that of the class WP_Error, obtained through the context; the Object
        // type in the table row is not used here.
        return IsOfType(
            context, context.GetTypeMask(context.CreateClassTypeRef(syntax::QualifiedName::Parse(u"WP_Error", true))),
            a0, site.Branch);
    case IntrinsicKind::IsArray:
        return IsArray(context, a0, site.Branch);
    case IntrinsicKind::IsObject:
        return IsObject(context, a0, site.Branch);
    case IntrinsicKind::IsNumeric:
        return IsNumeric(context, a0, site.Branch);
    // Only the bool type is given here. The class to narrow to has to be resolved in the routine,
    // which this function does not see.
    case IntrinsicKind::IsA:
        return Typed(context.GetBooleanTypeMask());
    case IntrinsicKind::Explode:
        // From PHP 8.0 explode no longer returns false, so array of string is exact. An older or
        // unknown version is left unhandled.
        if (site.Php80OrNewer.value_or(false))
            return Typed(context.GetArrayTypeMask(context.GetStringTypeMask()));
        return {};
    case IntrinsicKind::Clone:
        if (!WithExpression(a0))
            return {};
        return Typed(CloneResultMask(context, a0->Mask));
    // These kinds are in the table for their effects or for rules that need the surrounding class,
    // so they get no type here.
    case IntrinsicKind::GetParentClass:
    case IntrinsicKind::ClassExists:
    case IntrinsicKind::Defined:
    case IntrinsicKind::Exit:
    case IntrinsicKind::IsCallable:
        return {};
    }
    // Reached only by a kind outside the enumeration. The switch has no default, so compilers can
    // warn when a new kind lacks a case.
    return {};
}

} // namespace quorvale::php::controlflow::analysis
