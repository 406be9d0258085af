/*
 * Maps the keyword types of PHPDoc to type masks and finds the doc-block tags that describe a
 * parameter, a variable, a global or a trait use. Two parallel arrays pair each keyword with a
 * getter; on first use they fill one dictionary, which the test for a known keyword and the mask
 * lookup both read. The lookup calls the getter with the caller's context, so the table itself
 * holds no types. The tag searches do not use that table: they walk a block's entries from the
 * first one and treat a null block as one without tags.
 */
#include "types/PHPDoc.h"

#include "phpdoc/DocBlock.h"
#include "phpdoc/DocCommentExtensions.h"
#include "phpdoc/SimpleTags.h"
#include "phpdoc/TypeNameParser.h"
#include "phpdoc/TypeVarDescTag.h"
#include "syntax/IDocBlock.h"
#include "syntax/ast/Declarations.h"
#include "text/Unicode.h"
#include "types/EmptyStringTypeRef.h"
#include "types/NameUtils.h"
#include "types/StringTypeRef.h"
#include "types/collections/StringDictionary.h"

#include <array>
#include <memory>

namespace quorvale::php::controlflow {

namespace {

// Pairs by index with `Getters`, so an insertion, removal or move here needs the same change
// there. The shared size catches only one kind of slip: a surplus getter fails to compile, while a
// missing one leaves a null function pointer at the end for a lookup to call. Keywords match as
// whole texts, so `int<0, max>` is hit only in this spelling, space included.
constexpr std::array<std::u16string_view, 55> Keywords = {
    u"int",
    u"integer",
    u"positive-int",
    u"int<0, max>",
    u"int-mask",
    u"int-mask-of",
    u"negative-int",
    u"non-negative-int",
    u"literal-int",
    u"number",
    u"numeric",
    u"string",
    u"non-empty-string",
    u"non-empty-lowercase-string",
    u"lowercase-string",
    u"non-falsy-string",
    u"truthy-string",
    u"numeric-string",
    u"literal-string",
    u"PHP_EOL",
    u"empty-string",
    u"bool",
    u"boolean",
    u"true",
    u"false",
    u"float",
    u"double",
    u"array",
    u"list",
    u"non-empty-array",
    u"non-empty-list",
    u"array-key",
    u"key-of",
    u"resource",
    u"null",
    u"void",
    u"never",
    u"none",
    u"never-return",
    u"callable",
    u"callback",
    u"pure-callable",
    u"pure-Closure",
    u"iterable",
    u"object",
    u"mixed",
    u"dynamic",
    u"value-of",
    u"non-empty-mixed",
    u"callable-string",
    u"class-string",
    u"interface-string",
    u"trait-string",
    u"enum-string",
    u"scalar",
};

using nodes::typeref::PhpTypeCode;
using nodes::typeref::TypeRefMask;
using typeref::TypeRefContext;
using Args = std::span<const TypeRefMask>;

// The getters share one signature so that they fit the table. Those that leave `Args` unnamed
// ignore the type arguments: `int-mask` gives the plain int mask whatever is passed with it.
TypeRefMask IntMask(TypeRefContext& c, Args) {
    return c.GetIntTypeMask();
}
TypeRefMask NumberMask(TypeRefContext& c, Args) {
    return c.GetNumberTypeMask();
}
TypeRefMask StringMask(TypeRefContext& c, Args) {
    return c.GetStringTypeMask();
}
// `empty-string` has a type object of its own. The suffix test for string refinements would accept
// the name too, but the table is asked first, so this mask wins.
TypeRefMask EmptyStringMask(TypeRefContext& c, Args) {
    return c.GetTypeMask(typeref::EmptyStringTypeRef::Instance());
}
// `true` and `false` share this getter, so the mask does not tell which of them was written.
TypeRefMask BoolMask(TypeRefContext& c, Args) {
    return c.GetBooleanTypeMask();
}
TypeRefMask FloatMask(TypeRefContext& c, Args) {
    return c.GetDoubleTypeMask();
}
// Hands on the arguments whatever their number. `list` and the non-empty forms come here as well,
// so what they promise beyond `array` is not in the mask.
TypeRefMask ArrayMask(TypeRefContext& c, Args a) {
    return c.GetArrayTypeMask(a);
}
// Also serves `key-of`, whose argument is not consulted: the result is int or string for every
// array type.
TypeRefMask ArrayKeyMask(TypeRefContext& c, Args) {
    return c.GetIntTypeMask() | c.GetStringTypeMask();
}
TypeRefMask ResourceMask(TypeRefContext& c, Args) {
    return c.GetPrimitiveTypeMask(PhpTypeCode::Resource);
}
TypeRefMask NullMask(TypeRefContext& c, Args) {
    return c.GetNullTypeMask();
}
// No type bits at all, also for `never` and `none`. The lookup still adds its hint bit, so a hit
// on `void` differs from the zero mask of a miss.
TypeRefMask VoidMask(TypeRefContext&, Args) {
    return TypeRefMask();
}
TypeRefMask CallableMask(TypeRefContext& c, Args) {
    return c.GetPrimitiveTypeMask(PhpTypeCode::Callable);
}
// The arguments shape only the array half. The Traversable half is made without them and includes
// subclasses, because objects are instances of classes that implement the interface.
TypeRefMask IterableMask(TypeRefContext& c, Args a) {
    const TypeRefMask traversable =
        c.GetTypeMask(c.CreateClassTypeRef(NameUtils::SpecialNames::Traversable())).WithSubclasses(true);
    return traversable | c.GetArrayTypeMask(a);
}
TypeRefMask ObjectMask(TypeRefContext& c, Args) {
    return c.GetPrimitiveTypeMask(PhpTypeCode::Object);
}
TypeRefMask MixedMask(TypeRefContext&, Args) {
    return TypeRefMask::Mixed();
}
template <class TString>
TypeRefMask StringKindMask(TypeRefContext& c, Args a) {
    // Only a single argument becomes the bound: `class-string<Foo>` keeps the mask of Foo, while
    // no argument, or two of them, gives a mixed bound.
    const TypeRefMask bound = a.size() == 1 ? a[0] : TypeRefMask::Mixed();
    return c.GetTypeMask(std::make_shared<TString>(bound));
}
TypeRefMask ScalarMask(TypeRefContext& c, Args) {
    return c.GetBooleanTypeMask() | c.GetIntTypeMask() | c.GetDoubleTypeMask() | c.GetStringTypeMask();
}

// One getter per keyword, in the order of `Keywords`.
constexpr std::array<PHPDoc::TypeMaskGetter, Keywords.size()> Getters = {
    IntMask,
    IntMask,
    IntMask,
    IntMask,
    IntMask,
    IntMask,
    IntMask,
    IntMask,
    IntMask,
    NumberMask,
    NumberMask,
    StringMask,
    StringMask,
    StringMask,
    StringMask,
    StringMask,
    StringMask,
    StringMask,
    StringMask,
    StringMask,
    EmptyStringMask,
    BoolMask,
    BoolMask,
    BoolMask,
    BoolMask,
    FloatMask,
    FloatMask,
    ArrayMask,
    ArrayMask,
    ArrayMask,
    ArrayMask,
    ArrayKeyMask,
    ArrayKeyMask,
    ResourceMask,
    NullMask,
    VoidMask,
    VoidMask,
    VoidMask,
    VoidMask,
    CallableMask,
    CallableMask,
    CallableMask,
    CallableMask,
    IterableMask,
    ObjectMask,
    MixedMask,
    MixedMask,
    MixedMask,
    MixedMask,
    StringKindMask<typeref::CallableStringTypeRef>,
    StringKindMask<typeref::ClassStringTypeRef>,
    StringKindMask<typeref::InterfaceStringTypeRef>,
    StringKindMask<typeref::TraitStringTypeRef>,
    StringKindMask<typeref::EnumStringTypeRef>,
    ScalarMask,
};

// Filled once, then only read (a function-local static is initialised once
// for all threads).
const collections::StringDictionary<PHPDoc::TypeMaskGetter>& Table() {
    static const auto table = [] {
        collections::StringDictionary<PHPDoc::TypeMaskGetter> dictionary(text::StringComparison::Ordinal);
        for (std::size_t i = 0; i < Keywords.size(); ++i)
            dictionary.Add(Keywords[i], Getters[i]);
        return dictionary;
    }();
    return table;
}

// The keywords without "callback".
constexpr auto KnownTypeList = [] {
    // One slot fewer than the keywords, which fits only while "callback" is listed exactly once.
    // Without it the last write would pass the end and stop the compile-time evaluation; a second
    // one would leave an empty entry at the end.
    std::array<std::u16string_view, Keywords.size() - 1> list{};
    std::size_t n = 0;
    for (std::u16string_view keyword : Keywords)
        if (keyword != u"callback")
            list[n++] = keyword;
    return list;
}();

} // namespace

std::span<const std::u16string_view> PHPDoc::KnownTypeKeywords() noexcept {
    return Keywords;
}

bool PHPDoc::IsKnownType(std::u16string_view name) noexcept {
    // The shortest keyword, `int`, has three characters, so shorter names can be refused without a
    // lookup.
    if (name.size() <= 2 || name.find(u'\\') != std::u16string_view::npos)
        return false;
    PHPDoc::TypeMaskGetter getter;
    // Only the hit counts here; the getter is fetched but not called, so no context is needed. The
    // suffix test adds refinements that have no table entry, such as `non-empty-literal-string`.
    return Table().TryGetValue(name, getter) || IsStringType(name);
}

std::span<const std::u16string_view> PHPDoc::KnownTypes() noexcept {
    return KnownTypeList;
}

bool PHPDoc::TryGetKnownTypeMask(TypeRefContext& context, std::u16string_view name,
                                 std::span<const TypeRefMask> typeArguments, TypeRefMask& mask) {
    // Short names and names with a namespace never reach the table.
    if (name.size() > 2 && name.find(u'\\') == std::u16string_view::npos) {
        TypeMaskGetter getter;
        if (Table().TryGetValue(name, getter)) {
            const TypeRefMask found = getter(context, typeArguments);
            // A mixed mask is passed through as it is; any other keeps its bits and gains the hint
            // bit.
            mask = found.IsMixed() ? found : TypeRefMask(found.Value | TypeRefMask::IsHintBit);
            return true;
        }
    }
    // Reached by refinements without a table entry; their type arguments have no effect on the
    // mask.
    if (IsStringType(name)) {
        mask = context.GetStringTypeMask();
        return true;
    }
    // Clears the caller's mask, so a value from an earlier lookup cannot be taken for a result.
    mask = TypeRefMask();
    return false;
}

// One pass ranks the candidates: a prefixed tag with the right name ends the search, a plain one
// with that name is kept, and a positional match only fills a gap. For name `a` at index 0 and
// tags naming `b` and then `a`, the first is passed over despite its position and the second is
// found.
const doccomments::ParamTag* PHPDoc::GetParamTag(const doccomments::DocBlock* block, int32_t index,
                                                 std::u16string_view name) {
    if (!block)
        return nullptr;
    const doccomments::ParamTag* found = nullptr;
    int32_t position = 0;
    for (const doccomments::CommonTag* tag = block->Entries(); tag; tag = tag->NextTag()) {
        const auto* param = dynamic_cast<const doccomments::ParamTag*>(tag);
        if (!param)
            continue;
        const std::u16string_view variable = param->VariableName().View();
        if (!name.empty() && !variable.empty() && variable == name) {
            // A tool's own variant («phpstan-param») is the more precise one.
            if (param->Name().View() != u"param")
                return param;
            // Replaces a positional match found earlier, and among several plain tags with this
            // name the last one stays. The loop goes on because a prefixed tag may still follow.
            found = param;
        } else if ((variable.empty() || name.empty()) && position == index && !found) {
            found = param;
        }
        // Counts each parameter tag, named or not, so an unnamed tag's position is its place among
        // all of them.
        ++position;
    }
    return found;
}

const doccomments::VarTag* PHPDoc::GetVarTag(const doccomments::DocBlock* block, std::u16string_view name) {
    // An empty name would otherwise match the first `var` tag that has no variable name.
    if (!block || name.empty())
        return nullptr;
    for (const doccomments::CommonTag* tag = block->Entries(); tag; tag = tag->NextTag())
        if (const auto* var = dynamic_cast<const doccomments::VarTag*>(tag); var && var->VariableName().View() == name)
            return var;
    return nullptr;
}

const doccomments::GlobalTag* PHPDoc::GetGlobalTag(const doccomments::DocBlock* block, std::u16string_view name) {
    if (!block)
        return nullptr;
    // The latest unnamed tag, waiting for its name. A newer unnamed tag replaces it, but a named
    // one, or a `name` tag for another variable, leaves it waiting.
    const doccomments::GlobalTag* pending = nullptr;
    for (const doccomments::CommonTag* tag = block->Entries(); tag; tag = tag->NextTag()) {
        if (const auto* global = dynamic_cast<const doccomments::GlobalTag*>(tag)) {
            if (global->VariableName().IsEmpty())
                pending = global;
            else if (global->VariableName().View() == name)
                return global;
        } else if (const auto* nameTag = dynamic_cast<const doccomments::NameTag*>(tag); nameTag && pending) {
            syntax::VariableNameRef variable;
            if (nameTag->HasVariableName(variable) && variable.Name().View() == name)
                return pending;
        }
    }
    return nullptr;
}

nodes::typeref::QualifiedNameSpec PHPDoc::GetTraitUseSpec(const syntax::ast::TypeDecl& type,
                                                          const syntax::QualifiedName& traitName) {
    const auto* block = doccomments::DocCommentExtensions::GetPHPDoc(&type);
    // The tag's type names are resolved in the naming context of the class, so that they can be
    // compared with the trait's qualified name.
    const syntax::NamingContext& naming = NameUtils::GetNamingContext(&type);
    for (const auto* entry = block ? block->GetEntries() : nullptr; entry; entry = entry->Next()) {
        const auto* use = dynamic_cast<const doccomments::UseTag*>(entry);
        if (!use || use->TypeName().IsEmpty())
            continue;
        // One tag may hold several types; each is resolved by itself and the first that names the
        // trait ends the search.
        for (const std::u16string& member : doccomments::TypeNameParser::Split(use->TypeName().View())) {
            nodes::typeref::QualifiedNameSpec nameSpec = NameUtils::MakeQualifiedNameSpec(member, &naming);
            if (nameSpec.QualifiedName() == traitName)
                return nameSpec;
        }
    }
    return nodes::typeref::QualifiedNameSpec(traitName, nodes::typeref::TypeSpec());
}

bool PHPDoc::IsReservedTypeName(const syntax::QualifiedName& name) noexcept {
    // A qualified or fully qualified name refers to a declared type even if its last part reads
    // like a keyword, so it is ruled out first.
    if (!name.IsSimpleName() || name.IsFullyQualifiedName())
        return false;
    const std::u16string_view text = name.Name().View();
    // `null`, `true` and `false` match in any case, but the last test is exact: `list` passes it,
    // `List` does not.
    return name.IsReservedClassName() || name.IsPrimitiveTypeName() || text::EqualsIgnoreAsciiCase(text, u"null") ||
           text::EqualsIgnoreAsciiCase(text, u"true") || text::EqualsIgnoreAsciiCase(text, u"false") ||
           IsKnownType(text);
}

bool PHPDoc::IsStringType(std::u16string_view name) noexcept {
    // Cutting at the last dash leaves "string" of `non-empty-string` but "int" of `string-int`,
    // which fails. `stringable` has no dash and is compared whole, so it fails too.
    std::size_t dash = name.rfind(u'-');
    return (dash == std::u16string_view::npos ? name : name.substr(dash + 1)) == u"string";
}

} // namespace quorvale::php::controlflow
