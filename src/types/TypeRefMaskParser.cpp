/*
 * Builds the bit mask of a PHPDoc type over one type table. `GetTypeMask` bundles the table,
 * declaration, call and aliases and passes them with the shared instance to the type-expression
 * parser. The factory methods receive the masks of inner types as arguments, add entries to the
 * table where needed and return the bits. Conditional types are decided from the call's arguments,
 * constants and PHP version; an undecided one becomes the merge of both branches. The state kept
 * between nested readings is the per-thread list of template names being resolved.
 */
#include "types/TypeRefMaskParser.h"

#include "phpdoc/TypeNameParserMethods.h"
#include "syntax/NamingContext.h"
#include "text/Exceptions.h"
#include "text/Unicode.h"
#include "types/ClassRefGraph.h"
#include "types/EmptyStringTypeRef.h"
#include "types/ExpressionValue.h"
#include "types/FunctionCallContext.h"
#include "types/LambdaTypeRef.h"
#include "types/NameUtils.h"
#include "types/PHPDoc.h"
#include "types/PendingGuard.h"
#include "types/PhpValueComparer.h"
#include "types/StructuredObjectTypeRef.h"
#include "types/TemplateArgumentTypeRef.h"
#include "types/TypeRefContextExtensions.h"
#include "types/TypeRefHelpers.h"

#include <charconv>
#include <string>
#include <vector>

namespace quorvale::php::controlflow::typeref {

namespace {

using nodes::tables::ConstantValue;
using nodes::typeref::ICallSiteContext;
using nodes::typeref::ITypeContext;

// The template names being resolved on this thread, with the declaration
// they are resolved in: a template whose binding needs itself gives mixed.
struct PendingTypeResolve {
    const ITypeContext* Context;
    syntax::Name Name;
    // Declarations are compared by address, so a `T` of one class and a `T` of another can be
    // pending together; a cycle is the same name in the same declaration.
    friend bool operator==(const PendingTypeResolve& a, const PendingTypeResolve& b) noexcept {
        return a.Context == b.Context && a.Name == b.Name;
    }
};
thread_local std::vector<PendingTypeResolve> pendingTypes;

bool EndsWithIgnoreCase(std::u16string_view text, std::u16string_view suffix) {
    return text.size() >= suffix.size() &&
           text::EqualsIgnoreAsciiCase(text.substr(text.size() - suffix.size()), suffix);
}

// Guards the shift in `FromIndex`: index 62 or 63 would set a flag bit instead of a type bit, and
// a negative one is no valid shift. An entry without a usable index widens to mixed, so the type
// is lost but the mask stays correct.
TypeRefMask BitOrMixed(int32_t index) {
    return index >= 0 && index < TypeRefMask::MaxTypes ? TypeRefMask::FromIndex(index) : TypeRefMask::Mixed();
}

// A shape key as its value: a quoted key keeps its escapes in the text
// («'it\'s'»), and only a quoted key can hold a backslash. As in PHP's
// quoted strings, a backslash escapes a backslash or a quote and stays
// before anything else.
std::u16string DecodedKey(std::u16string_view key) {
    std::u16string decoded;
    decoded.reserve(key.size());
    for (size_t i = 0; i < key.size(); ++i) {
        // Skipping to the escaped character also keeps it from starting an escape itself: two
        // backslashes give one, and a quote after them is read on its own. The bounds test leaves
        // a backslash at the very end as it is.
        if (key[i] == u'\\' && i + 1 < key.size() && (key[i + 1] == u'\\' || key[i + 1] == u'\'' || key[i + 1] == u'"'))
            ++i;
        decoded += key[i];
    }
    return decoded;
}

// Lets the callers decode just the keys that need it; other keys go on as views of the text.
bool HasEscape(const std::optional<std::u16string_view>& key) noexcept {
    return key && key->find(u'\\') != std::u16string_view::npos;
}

// The call may be given as the declaration's context or as the call site; the first is preferred.
// A null pointer casts to null, so the result is null when neither is a call, and conditions then
// stay undecided.
const FunctionCallContext* CallContextOf(const TypeNameParserData& data) {
    if (const auto* call = dynamic_cast<const FunctionCallContext*>(data.TypeContext))
        return call;
    return dynamic_cast<const FunctionCallContext*>(data.CallSite);
}

} // namespace

const TypeRefMaskParser& TypeRefMaskParser::Instance() {
    static const TypeRefMaskParser instance;
    return instance;
}

TypeRefMask TypeRefMaskParser::GetTypeMask(TypeRefContext& context, std::u16string_view text,
                                           const syntax::NamingContext* naming, const ITypeContext* typeContext,
                                           const ICallSiteContext* callSite, bool fullyQualified) {
    // Checked before the text, so a missing declaration fails even when there is nothing to parse.
    if (!typeContext)
        throw ArgumentNullException("types");
    if (text.empty())
        return TypeRefMask();
    // The order follows the fields of `TypeNameParserData`, where the call site comes before the
    // naming context, unlike in this method's parameters. The object lives on this stack frame, so
    // a factory method must not keep its `Arg` pointer after `Parse` returns.
    const TypeNameParserData data{&context, typeContext, callSite, naming, fullyQualified};
    TypeRefMask result;
    if (!doccomments::TypeNameParserMethods<TypeRefMask, Arg>::Parse(text, &Instance(), &data, result))
        return TypeRefMask();
    return result;
}

// With `FullyQualified` set, plain names arrive here as fully qualified, so the leading "T" is
// what tells a template from a class: «\TValue» may be one, «\Foo» may not. Otherwise «Foo» passes
// too; a yes merely allows a lookup, and `Type` goes on to read the name as a class when nothing
// is bound to it.
bool TypeRefMaskParser::CanBeTemplateTypeName(const syntax::QualifiedName& name) noexcept {
    if (name.IsFullyQualifiedName()) {
        const std::u16string_view base = name.Name().View();
        return !base.empty() && base.front() == u'T';
    }
    return name.IsSimpleName() && !name.Name().IsReservedClassName();
}

// Tries the meanings of a name in a fixed order: keyword, template parameter, then class. An
// earlier meaning hides a later one, so moving a step changes what a name resolves to.
TypeRefMask TypeRefMaskParser::Type(Arg arg, syntax::Span, std::u16string_view name,
                                    List<TypeRefMask> typeArguments) const {
    TypeRefContext& context = *arg->Context;
    const std::span<const TypeRefMask> arguments = typeArguments.Items();
    TypeRefMask mask;
    if (PHPDoc::TryGetKnownTypeMask(context, name, arguments, mask))
        return mask;
    // A keyword written with a leading backslash is still the keyword.
    if (!name.empty() && name.front() == u'\\' && PHPDoc::TryGetKnownTypeMask(context, name.substr(1), arguments, mask))
        return mask;

    syntax::QualifiedName qname = syntax::QualifiedName::Parse(name, arg->FullyQualified);
    // Must come before the alias translation below, which could put the current namespace before
    // the name, and a template parameter is bound under its bare name.
    if (CanBeTemplateTypeName(qname)) {
        // The guard covers both lookups, because either may read further type text that leads back
        // to this name. It is released at the end of the block, before the name is treated as a
        // class.
        PendingGuard<PendingTypeResolve> guard(pendingTypes, {arg->TypeContext, qname.Name()});
        if (!guard.Entered())
            return TypeRefMask::Mixed();
        // What the call binds is more specific than the type argument known to the declaration, so
        // it is asked first.
        if (arg->CallSite && arg->CallSite->TryBindTemplateType(qname.Name(), context, mask))
            return mask;
        if (arg->TypeContext && arg->TypeContext->TryGetTypeArgument(context, qname.Name(), arg->CallSite, mask))
            return mask;
    }
    // Taken before the translation, which may replace `qname`.
    const bool bareReserved = qname.IsSimpleName() && qname.Name().IsReservedClassName();
    // A keyword in another letter case («Int») stays a name of its own, but no
    // namespace or alias applies to it: PHP reserves these names everywhere.
    if (!qname.IsFullyQualifiedName() && !PHPDoc::IsReservedTypeName(qname) && arg->NamingContext) {
        syntax::QualifiedName translated;
        if (syntax::QualifiedName::TryTranslateAlias(qname, syntax::AliasKind::Type, arg->NamingContext->Aliases(),
                                                     arg->NamingContext->CurrentNamespace(), translated))
            qname = std::move(translated);
    }
    // A name without text would otherwise become a class entry with an empty name.
    if (qname.Name().Value().IsEmpty())
        return TypeRefMask::Mixed();
    if (bareReserved)
        return context.GetTypeMaskOfReservedClassName(qname.Name(), arg->TypeContext, arg->CallSite)
            .WithSubclasses(true);
    // With index 5 the mask is bit 5 plus the subclass flag, 0x4000000000000020. If the table gave
    // no usable index, the mask is mixed, which `WithSubclasses` returns unchanged.
    return BitOrMixed(context.AddToContext(context.CreateClassTypeRef(qname, arguments))).WithSubclasses(true);
}

TypeRefMask TypeRefMaskParser::Callable(Arg arg, syntax::Span, std::u16string_view name, List<Pair> parameters,
                                        TypeRefMask returnType) const {
    TypeRefContext& context = *arg->Context;
    // Without parameters and return type there is no signature to record, so the plain keyword or
    // class is enough. The suffix comparison also accepts the names with a leading backslash. Any
    // other case becomes a lambda entry that carries the signature.
    if (parameters.empty() && returnType.Value == 0) {
        if (EndsWithIgnoreCase(name, u"callable"))
            return context.GetPrimitiveTypeMask(PhpTypeCode::Callable);
        // `Closure` is final in PHP, so this mask does without the subclass flag that `Type` sets
        // on classes.
        if (name.size() >= 7 && EndsWithIgnoreCase(name, u"Closure"))
            return BitOrMixed(context.AddToContext(context.CreateClassTypeRef(NameUtils::SpecialNames::Closure())));
    }
    std::vector<LambdaTypeRef::ParameterEntry> entries;
    entries.reserve(parameters.size());
    for (const Pair& parameter : parameters)
        entries.push_back({parameter.ElementName, parameter.Flags, parameter.Element});
    return BitOrMixed(context.AddToContext(LambdaTypeRef::Create(&context, returnType, TypeRefMask(), entries)));
}

TypeRefMask TypeRefMaskParser::Array(Arg arg, syntax::Span, TypeRefMask elementType) const {
    return arg->Context->GetArrayTypeMask(elementType);
}

TypeRefMask TypeRefMaskParser::StructuredArray(Arg arg, syntax::Span, List<Pair> entries) const {
    std::vector<TypeRefContext::KeyedItem> items;
    items.reserve(entries.size());
    // The reserve is required, not just faster: `items` holds views into these strings, and
    // growing the vector would move them and leave the views of short strings dangling. One slot
    // per entry is enough, as an entry decodes at most one key.
    std::vector<std::u16string> decoded; // the keys' storage, never grown past its reserve
    decoded.reserve(entries.size());
    for (const Pair& entry : entries) {
        std::optional<std::u16string_view> key = entry.ElementName;
        if (HasEscape(key))
            key = decoded.emplace_back(DecodedKey(*key));
        items.push_back({key, entry.NameSpan, entry.Element});
    }
    return arg->Context->GetArrayTypeMask(std::span<const TypeRefContext::KeyedItem>(items));
}

TypeRefMask TypeRefMaskParser::Object(Arg arg, syntax::Span, List<Pair> entries) const {
    TypeRefContext& context = *arg->Context;
    // An object without listed members is the `object` keyword itself; the subclass flag lets it
    // stand for objects of every class.
    if (entries.empty())
        return context.GetPrimitiveTypeMask(PhpTypeCode::Object).WithSubclasses(true);
    std::vector<TypeRefItem> items;
    items.reserve(entries.size());
    // The keys are copied into owned strings here, since the new type entry stays in the table
    // after the parsed text is gone. An entry without a name gets an empty one.
    for (const Pair& entry : entries)
        items.push_back({HasEscape(entry.ElementName) ? DecodedKey(*entry.ElementName)
                                                      : std::u16string(entry.ElementName.value_or(u"")),
                         entry.Element});
    return context.GetTypeMask(std::make_shared<StructuredObjectTypeRef>(std::move(items)));
}

// Both branches are already masks at this point, so deciding the condition merely picks one.
// Undecided, the result has to allow for either branch.
TypeRefMask TypeRefMaskParser::ConditionalReturn(Arg arg, syntax::Span, const Condition&, std::optional<bool> evaluated,
                                                 TypeRefMask ifTrue, TypeRefMask ifFalse) const {
    if (evaluated)
        return *evaluated ? ifTrue : ifFalse;
    return TypeRefContextExtensions::MergeMixedAware(*arg->Context, ifTrue, ifFalse);
}

TypeRefMask TypeRefMaskParser::Nullable(Arg arg, syntax::Span, TypeRefMask type) const {
    // A mixed type stays mixed here, since its bits are all set already.
    return type | arg->Context->GetNullTypeMask();
}

TypeRefMask TypeRefMaskParser::Union(Arg arg, TypeRefMask left, TypeRefMask right) const {
    return TypeRefContextExtensions::MergeMixedAware(*arg->Context, left, right);
}

// A mask is a set of alternatives, so it holds an intersection only where the
// result is such a set: beside mixed the other side, and between types that
// are neither objects nor arrays the entries both sides share
// («non-empty-string&literal-string» is string, «int&string» nothing). It has no
// entry for a value of two object or array types at once («Foo&MockObject»):
// there the mask keeps every member, as a union, so a value's members are
// the members of each type it is.
TypeRefMask TypeRefMaskParser::Intersection(Arg arg, TypeRefMask left, TypeRefMask right) const {
    TypeRefContext& context = *arg->Context;
    // These tests come first because a mixed mask has the object and array bits set too: it would
    // reach the union at the end, and the narrower side would be lost.
    if (left.IsMixed() || TypeRefContextExtensions::IsMixedOnly(context, left))
        return right;
    if (right.IsMixed() || TypeRefContextExtensions::IsMixedOnly(context, right))
        return left;
    const uint64_t compound = context.ObjectsMask().Value | context.ArraysMask().Value;
    // With int at bit 0 and string at bit 1, «(int|string)&string» is 3 & 2 = 2, string alone,
    // while «int&string» is 1 & 2 = 0, void. The flags are joined instead of intersected, so a
    // flag on either side survives.
    if (((left.Value | right.Value) & compound & TypeRefMask::TypeBitsMask) == 0)
        return TypeRefMask((left.Value & right.Value & TypeRefMask::TypeBitsMask) |
                           ((left.Value | right.Value) & TypeRefMask::FlagsMask));
    return TypeRefContextExtensions::MergeMixedAware(context, left, right);
}

TypeRefMask TypeRefMaskParser::Enclosed(Arg, syntax::Span, TypeRefMask inner, bool) const {
    return inner;
}

// The complement of a type is no set of table entries: a mask cannot hold a
// negation («!null»), so it reads as mixed.
TypeRefMask TypeRefMaskParser::Negation(Arg, syntax::Span, TypeRefMask) const {
    return TypeRefMask::Mixed();
}

TypeRefMask TypeRefMaskParser::Literal(Arg arg, syntax::Span, std::u16string_view text) const {
    TypeRefContext& context = *arg->Context;
    if (text.empty())
        return TypeRefMask::Mixed();
    const char16_t first = text.front();
    // Two characters starting with a quote are just the quotes, so the literal is the empty
    // string, which has a type entry of its own. For longer literals the value is dropped and
    // string remains.
    if (first == u'\'' || first == u'"')
        return text.size() == 2 ? context.GetTypeMask(EmptyStringTypeRef::Instance()) : context.GetStringTypeMask();
    // The sign is set aside to look at the first digit: «-5» is int and «-1.5» is double, while a
    // lone «-» leaves no digits and ends as mixed.
    const std::u16string_view digits = first == u'-' ? text.substr(1) : text;
    if (!digits.empty() && digits.front() >= u'0' && digits.front() <= u'9')
        return text.find(u'.') != std::u16string_view::npos ? context.GetDoubleTypeMask() : context.GetIntTypeMask();
    if (text::EqualsIgnoreAsciiCase(text, u"true") || text::EqualsIgnoreAsciiCase(text, u"false"))
        return context.GetBooleanTypeMask();
    return TypeRefMask::Mixed();
}

// Finds what the template `templateName` of the class in `classType` is bound to for a value of
// `objectType`. For an object whose class extends `Base<int>`, asking for the `T` of `Base` walks
// from that class to `Base` and returns int. The first entry with an answer wins; without one the
// result is mixed.
TypeRefMask TypeRefMaskParser::TemplateType(Arg arg, syntax::Span, TypeRefMask objectType, TypeRefMask classType,
                                            std::u16string_view templateName, syntax::Span) const {
    TypeRefContext& context = *arg->Context;
    // The class named by the second argument.
    const TypeRefMask classEntries = TypeRefHelpers::ClassEntries(context, classType);
    if (!classEntries.HasTypeBits())
        return TypeRefMask::Mixed();
    // If the mask names several classes, the one with the lowest table index is used.
    const syntax::QualifiedName className = context.GetType(std::countr_zero(classEntries.TypeBits()))->QualifiedName();
    const syntax::Name name(templateName);
    // The class graph is reached through the call's tables. Without a call it stays null, and the
    // class entries in the loop are passed over.
    std::shared_ptr<ClassRefGraph> graph;
    if (const auto* call = dynamic_cast<const FunctionCallContext*>(arg->CallSite))
        graph = ClassRefGraph::Get(call->Tables());

    TypeRefMask type = objectType;
    // A template argument is replaced by its bound, which may be a template argument again. The
    // limit of three rounds ends the search even if the bounds form a cycle.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!type.HasTypeBits() || type.IsMixed())
            return TypeRefMask::Mixed();
        bool retry = false;
        for (auto e = context.GetTypes(type).GetEnumerator(); e.MoveNext();) {
            const ITypeRefPtr entry = e.Current();
            if (const auto* argument = entry->As<TemplateArgumentTypeRef>()) {
                // The whole mask is replaced by the bound, so the enumeration of the old one must
                // stop here.
                type = argument->Bound();
                retry = true;
                break;
            }
            if (entry->IsObject() && !entry->IsPrimitive() && !entry->IsLambda()) {
                if (!graph)
                    continue;
                const std::vector<TypeRefMask> arguments(entry->TypeArguments().begin(), entry->TypeArguments().end());
                // Binding the entry's own type arguments first lets the base types on the walk see
                // them.
                ClassRefNode& node = (*graph)[entry->QualifiedName()].Bind(*graph, context, arguments);
                ClassRefGraph::BaseTypesEnumerator walk(*graph, node);
                for (ClassRefNode* current = walk.Current(); current;
                     current = walk.MoveNext() ? walk.Current() : nullptr) {
                    TypeRefMask bound;
                    if (current->QualifiedName() == className && current->TryBindTemplateType(name, context, bound))
                        return bound;
                }
                continue;
            }
            // For entries outside the class graph the template name is not compared: with a single
            // type argument there is just one candidate.
            if (entry->QualifiedName() == className && entry->TypeArguments().size() == 1)
                return entry->TypeArguments()[0];
        }
        if (!retry)
            break;
    }
    return TypeRefMask::Mixed();
}

// `c` is the order of the left value against the right one, so each operator is a test of its
// sign. An unknown operator leaves the condition undecided.
std::optional<bool> TypeRefMaskParser::ResolveOperation(std::u16string_view op, int32_t c) noexcept {
    if (op == u"==")
        return c == 0;
    if (op == u"!=")
        return c != 0;
    if (op == u"<")
        return c < 0;
    if (op == u"<=")
        return c <= 0;
    if (op == u">")
        return c > 0;
    if (op == u">=")
        return c >= 0;
    return std::nullopt;
}

bool TypeRefMaskParser::TryParseValue(std::u16string_view text, ConstantValue& value) {
    if (text::EqualsIgnoreAsciiCase(text, u"null")) {
        value = std::monostate{};
        return true;
    }
    if (text::EqualsIgnoreAsciiCase(text, u"true") || text::EqualsIgnoreAsciiCase(text, u"false")) {
        value = text::EqualsIgnoreAsciiCase(text, u"true");
        return true;
    }
    // The length test matters for a lone quote, which is both the first and the last character.
    // The text between the quotes is taken as written, without decoding escapes.
    if (text.size() >= 2 && text.front() == u'\'' && text.back() == u'\'') {
        value = std::u16string(text.substr(1, text.size() - 2));
        return true;
    }
    // An integer with blanks around and a sign; read without locale.
    std::u16string_view trimmed = text::TrimWhiteSpace(text);
    std::string ascii;
    for (char16_t c : trimmed) {
        // Needed before the narrowing cast: U+0131 would be cut to 0x31 and pass as the digit 1.
        if (c > 0x7f)
            return false;
        ascii += static_cast<char>(c);
    }
    // `std::from_chars` accepts a minus but no plus, so « +42 » needs the plus removed to read as
    // 42.
    if (!ascii.empty() && ascii.front() == '+')
        ascii.erase(0, 1);
    int64_t number = 0;
    const char* end = ascii.data() + ascii.size();
    // The whole text must be consumed, so «12abc» is refused, as is a number outside the 64-bit
    // range.
    if (auto [ptr, ec] = std::from_chars(ascii.data(), end, number);
        !ascii.empty() && ec == std::errc() && ptr == end) {
        value = number;
        return true;
    }
    return false;
}

namespace {

// The argument the call passes for the parameter named `variable` ("$x"),
// or null.
const CallArgument* ArgumentOf(const FunctionCallContext& call, std::u16string_view variable) {
    int32_t index = -1;
    // `variable` must not be empty, as `substr(1)` would throw; both callers check for the leading
    // "$" first. An index past the arguments means that the call leaves the parameter out, and its
    // default value is not consulted.
    if (!call.Function().TryGetParamByName(syntax::VariableName(variable.substr(1)), index) || index < 0 ||
        static_cast<std::size_t>(index) >= call.Arguments().size())
        return nullptr;
    return &call.Arguments()[static_cast<std::size_t>(index)];
}

// Gives the constant value of a condition's left side: an argument, a constant of the PHP
// environment or one from the tables. False means unknown, which leaves the condition undecided.
// Class constants («A::B») are not evaluated.
bool TryGetValue(const FunctionCallContext& call, std::u16string_view name, ConstantValue& value) {
    if (name.empty() || name.find(u"::") != std::u16string_view::npos)
        return false;
    if (name.front() == u'$') {
        const CallArgument* argument = ArgumentOf(call, name);
        return argument && argument->Expression && analysis::ExpressionValue::TryGetValue(argument->Expression, value);
    }
    // The configured PHP version is asked before the constant table; without one, these names fall
    // through to the lookup at the end.
    if (const auto& environment = call.Environment()) {
        const auto& id = environment->EnvironmentId();
        if (id.IsPhp() && id.PhpVersion) {
            const text::Version& version = *id.PhpVersion;
            if (version.Major != 0 && name == u"PHP_MAJOR_VERSION") {
                value = static_cast<int64_t>(version.Major);
                return true;
            }
            if (version.Major != 0 && name == u"PHP_MINOR_VERSION") {
                value = static_cast<int64_t>(version.Minor);
                return true;
            }
            if (name == u"PHP_VERSION_ID") {
                // Version 8.2.15 gives 8 * 10000 + 2 * 100 + 15 = 80215. An unset or negative
                // release number counts as 0, so it cannot pull the result below that of the minor
                // version.
                const int64_t release = version.Build < 1 ? 0 : version.Build;
                value = static_cast<int64_t>(version.Major) * 10000 + version.Minor * 100 + release;
                return true;
            }
            // The server runs on Linux.
            if (name == u"PHP_OS" || name == u"PHP_OS_FAMILY") {
                value = std::u16string(u"Linux");
                return true;
            }
        }
    }
    const auto constant = call.Tables()->GetConstant(syntax::QualifiedName::Parse(name, true));
    return constant && constant->TryGetValue(value);
}

// Decides «$x is int» or «T is int» with three outcomes: true or false when it holds for all or
// none of the subject's types, and none when it depends on the value or the subject is unknown.
std::optional<bool> EvaluateIsCondition(const TypeNameParserData& data,
                                        const doccomments::ConditionOperation<TypeRefMask>& condition) {
    const FunctionCallContext* call = CallContextOf(data);
    if (!call)
        return std::nullopt;
    TypeRefContext& context = *data.Context;
    const TypeRefMask target = condition.TargetType;
    // "is true", "is false", "is empty" name no type.
    if (!target.HasTypeBits())
        return std::nullopt;
    TypeRefMask subject;
    const std::u16string_view text = condition.Subject;
    if (!text.empty() && text.front() == u'$') {
        const CallArgument* argument = ArgumentOf(*call, text);
        if (!argument)
            return std::nullopt;
        // The argument's mask indexes the call's own table, so its types must be carried over
        // before its bits can be compared with those of `target`.
        subject = context.AddToContext(call->Context(), argument->Mask, 0);
    } else {
        const syntax::QualifiedName name = syntax::QualifiedName::Parse(text, false);
        if (!TypeRefMaskParser::CanBeTemplateTypeName(name) ||
            !call->TryBindTemplateType(name.Name(), context, subject))
            return std::nullopt;
    }
    if (!subject.HasTypeBits())
        return std::nullopt;
    // A mixed subject may hold any value, so «is int» can be neither confirmed nor denied; a mixed
    // target accepts it regardless.
    if (TypeRefContextExtensions::IsMixedOnly(context, subject)) {
        if (TypeRefContextExtensions::IsMixedOnly(context, target))
            return true;
        return std::nullopt;
    }
    // Compares the type bits alone, so a differing hint or subclass flag does not matter.
    if (subject.TypeBits() == target.TypeBits())
        return true;
    const std::shared_ptr<ClassRefGraph> graph = ClassRefGraph::Get(call->Tables());
    int32_t yes = 0, no = 0;
    // The entries are asked one by one because `IsAssignableFrom` says yes as soon as the masks
    // share a type bit. For the subject int|string and the target int, the whole mask would pass,
    // while single entries give one yes and one no, and so no decision. `bits &= bits - 1` clears
    // the lowest set bit, so the loop ends after the last entry.
    for (uint64_t bits = subject.TypeBits(); bits != 0; bits &= bits - 1) {
        const TypeRefMask one = TypeRefMask::FromIndex(std::countr_zero(bits));
        if (TypeRefHelpers::IsAssignableFrom(context, target, one, nullptr, graph.get(), nullptr))
            ++yes;
        else
            ++no;
    }
    if (no == 0)
        return true;
    if (yes == 0)
        return false;
    return std::nullopt;
}

} // namespace

std::optional<bool> TypeRefMaskParser::EvaluateCondition(Arg arg, const Condition& condition) const {
    if (condition.IsInstanceOf())
        return EvaluateIsCondition(*arg, condition);
    const FunctionCallContext* call = CallContextOf(*arg);
    if (!call)
        return std::nullopt;
    ConstantValue left, right;
    // Both sides must be known constants; if either is not, the caller gets no answer and
    // `ConditionalReturn` merges the branches.
    if (!TryGetValue(*call, condition.Subject, left) || !TryParseValue(condition.Value, right))
        return std::nullopt;
    // For «PHP_VERSION_ID >= 80000» under PHP 8.2.15, 80215 is compared with 80000; the result is
    // positive, and ">=" turns it into true.
    return ResolveOperation(condition.Operator, analysis::PhpValueComparer::Compare(left, right));
}

} // namespace quorvale::php::controlflow::typeref
