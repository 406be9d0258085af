/*
 * Turns a PHP type into text that a signature may declare at a given language level. The type
 * arrives as syntax, as text or as a type mask; `FromSyntax`, `TextReader` and `FromMaskTerm` each
 * turn one form into a `Term` tree, and `Write` then decides what the level and the position
 * allow. None passes up through these steps: one member that cannot be converted or written drops
 * the whole type, so no partial union is written in its place. `OverrideSignature` uses both entry
 * points, fills the scope from the declaring type, and leaves a type out where none came back.
 */
#include "codesense/tables/DeclarableType.h"

#include "codesense/parser/NameUtils.h"

#include "syntax/NamingContext.h"
#include "types/nodes/NodeInterfaces.h"
#include "syntax/ast/TypeRefs.h"
#include "text/Unicode.h"
#include "types/TemplateArgumentTypeRef.h"

#include <algorithm>
#include <vector>

namespace quorvale::php::codesense::tables {

using syntax::LanguageFeatures;

namespace {

/// A native type as a small tree, whichever form it came in.
enum class TermKind { Keyword, Class, Nullable, Union, Intersection };

// `Kind` tells which fields count; the others stay empty. `Nullable` keeps its inner type as the
// single member, while `Union` and `Intersection` keep theirs in the order they will be written.
struct Term {
    TermKind Kind = TermKind::Keyword;
    /// Lower case, for `Keyword`.
    std::u16string Keyword;
    /// The full name, for `Class`.
    syntax::QualifiedName Name;
    std::vector<Term> Members;

    // The word must already be lower case, because `Write` and `IsKeyword` compare it exactly.
    static Term Word(std::u16string word) {
        Term t;
        t.Keyword = std::move(word);
        return t;
    }
    /// `?inner`; none when there is no inner type.
    static std::optional<Term> Nullable(std::optional<Term> inner) {
        // Accepting none lets callers wrap a conversion that may have failed without testing it
        // first.
        if (!inner)
            return std::nullopt;
        Term t;
        t.Kind = TermKind::Nullable;
        t.Members.push_back(std::move(*inner));
        return t;
    }
    static Term Class(syntax::QualifiedName name) {
        Term t;
        t.Kind = TermKind::Class;
        t.Name = std::move(name);
        return t;
    }
};

// Tests bits, not magnitude: `level` must contain every bit of `version`. It works as "this
// version or later" as long as a level also carries the bits of the levels before it.
bool AtLeast(LanguageFeatures level, LanguageFeatures version) {
    return (level & version) == version;
}

// Decides between keyword and class in the text form. A word left out of this list is read as a
// class name and then written as one.
bool IsKeyword(std::u16string_view lower) {
    static constexpr std::u16string_view words[] = {u"int",      u"float",  u"string", u"bool", u"array", u"callable",
                                                    u"iterable", u"object", u"mixed",  u"void", u"never", u"null",
                                                    u"false",    u"true",   u"static", u"self", u"parent"};
    return std::find(std::begin(words), std::end(words), lower) != std::end(words);
}

// ---- from syntax ----

std::optional<Term> FromSyntax(const syntax::ast::TypeRef* type, const syntax::NamingContext* naming) {
    using namespace syntax::ast;
    if (!type)
        return std::nullopt;
    if (auto* primitive = dynamic_cast<const PrimitiveTypeRef*>(type))
        return Term::Word(parser::NameUtils::ToLowerAscii(primitive->SimpleName().View()));
    if (auto* reserved = dynamic_cast<const ReservedTypeRef*>(type))
        return Term::Word(parser::NameUtils::ToLowerAscii(reserved->Name().View()));
    if (auto* translated = dynamic_cast<const TranslatedTypeRef*>(type))
        return Term::Class(translated->ClassName());
    if (auto* named = dynamic_cast<const ClassTypeRef*>(type)) {
        // Starts as the name in the source, so a fully qualified name, or any name without a
        // naming context, is passed on as it stands. Otherwise aliases and namespace of the
        // declaring file apply, not those of the file written to.
        syntax::QualifiedName resolved = named->ClassName();
        if (!resolved.IsFullyQualifiedName() && naming)
            syntax::QualifiedName::TryTranslateAlias(named->ClassName(), syntax::AliasKind::Type, naming->Aliases(),
                                                     naming->CurrentNamespace(), resolved);
        return Term::Class(resolved);
    }
    if (auto* nullable = dynamic_cast<const NullableTypeRef*>(type))
        return Term::Nullable(FromSyntax(nullable->TargetType(), naming));
    if (auto* multiple = dynamic_cast<const MultipleTypeRef*>(type)) {
        Term t;
        // Both kinds share `MultipleTypeRef`, so the intersection is recognised by its more
        // specific type and the rest count as unions.
        t.Kind = dynamic_cast<const IntersectionTypeRef*>(type) ? TermKind::Intersection : TermKind::Union;
        for (const TypeRef* member : multiple->MultipleTypes()) {
            std::optional<Term> inner = FromSyntax(member, naming);
            if (!inner)
                return std::nullopt;
            t.Members.push_back(std::move(*inner));
        }
        return t;
    }
    return std::nullopt;
}

// ---- from a native type text (built-in declarations) ----

class TextReader {
public:
    explicit TextReader(std::u16string_view text) : text_(text) {}

    // The whole text must be used up. For "int $x" the union ends after "int", `at_` stops before
    // "$", and the result is none instead of a misleading `int`.
    std::optional<Term> Read() {
        std::optional<Term> t = Union();
        Skip();
        return t && at_ == text_.size() ? t : std::nullopt;
    }

private:
    void Skip() {
        while (at_ < text_.size() && text::IsWhiteSpace(text_[at_]))
            ++at_;
    }
    // Skips white space before it compares, so "A | B" reads like "A|B". On a mismatch the space
    // stays skipped but the character is not consumed.
    bool Take(char16_t c) {
        Skip();
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    // Reads one level of precedence: parts of the next tighter level, joined by `separator`. A
    // lone part is returned unwrapped, so "int" becomes a plain keyword and not a union of one. A
    // separator with nothing readable after it, as in "int|", gives none.
    std::optional<Term> Combined(TermKind kind, char16_t separator, std::optional<Term> (TextReader::*part)()) {
        std::optional<Term> first = (this->*part)();
        if (!first)
            return std::nullopt;
        if (!Take(separator))
            return first;
        Term t;
        t.Kind = kind;
        t.Members.push_back(std::move(*first));
        do {
            std::optional<Term> next = (this->*part)();
            if (!next)
                return std::nullopt;
            t.Members.push_back(std::move(*next));
        } while (Take(separator));
        return t;
    }
    // "|" binds looser than "&", hence union over intersection over atom. "(A&B)|null" enters the
    // parentheses through `Atom`, reads A&B there, then takes "|" and "null": a union of an
    // intersection and a keyword.
    std::optional<Term> Union() { return Combined(TermKind::Union, u'|', &TextReader::Intersection); }
    std::optional<Term> Intersection() { return Combined(TermKind::Intersection, u'&', &TextReader::Atom); }
    std::optional<Term> Atom() {
        if (Take(u'(')) {
            std::optional<Term> inner = Union();
            return inner && Take(u')') ? inner : std::nullopt;
        }
        // The mark covers just the next atom. "?A|B" therefore becomes a union with a nullable
        // member, which `Write` turns down, as PHP does.
        if (Take(u'?'))
            return Term::Nullable(Atom());
        Skip();
        const std::size_t start = at_;
        while (at_ < text_.size() &&
               (text_[at_] == u'\\' || text_[at_] == u'_' || text_[at_] >= 0x80 ||
                (text_[at_] >= u'0' && text_[at_] <= u'9') || (text_[at_] >= u'a' && text_[at_] <= u'z') ||
                (text_[at_] >= u'A' && text_[at_] <= u'Z')))
            ++at_;
        // Nothing readable here: the end of the text or a stray symbol. Returning none also ends
        // the recursion on input such as "?" or "(".
        if (at_ == start)
            return std::nullopt;
        const std::u16string_view word = text_.substr(start, at_ - start);
        if (const std::u16string lower = parser::NameUtils::ToLowerAscii(word); IsKeyword(lower))
            return Term::Word(lower);
        // Built-in declarations name classes by their full names.
        return Term::Class(syntax::QualifiedName::Parse(word, true));
    }

    std::u16string_view text_;
    std::size_t at_ = 0;
};

// ---- from a mask ----

/// The declarable word of a primitive type code; empty for none.
std::u16string_view PrimitiveWord(nodes::typeref::PhpTypeCode code) {
    using nodes::typeref::PhpTypeCode;
    switch (code) {
    case PhpTypeCode::Null:
        return u"null";
    case PhpTypeCode::Bool:
        return u"bool";
    case PhpTypeCode::Int:
        return u"int";
    case PhpTypeCode::Float:
        return u"float";
    case PhpTypeCode::String:
        return u"string";
    case PhpTypeCode::Array:
        return u"array";
    case PhpTypeCode::Object:
        return u"object";
    case PhpTypeCode::Callable:
        return u"callable";
    case PhpTypeCode::Never:
        return u"never";
    default:
        return {};
    }
}

// Maps each type in the mask to its declarable form and combines them. `depth` counts template
// bounds followed so far: the mask itself is 0, and a bound reached at depth 5 becomes `mixed`, so
// bounds that refer back to themselves cannot recurse forever.
std::optional<Term> FromMaskTerm(const controlflow::typeref::TypeRefContext& table, nodes::typeref::TypeRefMask mask,
                                 int32_t depth) {
    using nodes::typeref::PhpTypeCode;
    using nodes::typeref::TypeRefKind;
    if (mask.IsMixed() || depth > 4)
        return Term::Word(u"mixed");
    // No type bits means nothing is known about the type, which differs from `mixed`: the caller
    // gets none.
    if (!mask.HasTypeBits())
        return std::nullopt;
    std::vector<Term> members;
    // Different documented types can share one native word, and PHP rejects a union that repeats a
    // type. A plain array and an array with known keys both arrive as `array` and are kept once.
    auto add = [&](Term t) {
        const bool seen = std::any_of(members.begin(), members.end(), [&](const Term& m) {
            return m.Kind == t.Kind && m.Keyword == t.Keyword && m.Name == t.Name;
        });
        if (!seen)
            members.push_back(std::move(t));
    };
    for (const nodes::typeref::ITypeRef& type : table.GetTypes(mask)) {
        switch (type.Kind()) {
        case TypeRefKind::Class:
        case TypeRefKind::GenericClass:
            add(Term::Class(type.QualifiedName()));
            break;
        case TypeRefKind::StructuredObject:
            add(Term::Word(u"object"));
            break;
        case TypeRefKind::Array:
        case TypeRefKind::ArrayWithKeys:
            add(Term::Word(u"array"));
            break;
        case TypeRefKind::Lambda:
            add(Term::Word(u"callable"));
            break;
        case TypeRefKind::TemplateArgument: {
            const auto* argument = type.As<controlflow::typeref::TemplateArgumentTypeRef>();
            std::optional<Term> bound =
                argument ? FromMaskTerm(table, argument->Bound(), depth + 1) : std::optional<Term>();
            if (!bound)
                return std::nullopt;
            // A union bound is spread into the outer list, since `Write` accepts no union inside
            // another. A template bound to int|string, together with null, gives three members:
            // int, string and null.
            if (bound->Kind == TermKind::Union)
                for (Term& m : bound->Members)
                    add(std::move(m));
            else
                add(std::move(*bound));
            break;
        }
        case TypeRefKind::Primitive: {
            // `mixed` already covers the other members and may not stand in a union, so it
            // replaces everything collected so far.
            if (type.TypeCode() == PhpTypeCode::Mixed)
                return Term::Word(u"mixed");
            const std::u16string_view word = PrimitiveWord(type.TypeCode());
            if (word.empty()) // resources have no declarable form
                return std::nullopt;
            add(Term::Word(std::u16string(word)));
            break;
        }
        default: // the string kinds: literal, class, callable strings
            add(Term::Word(u"string"));
            break;
        }
    }
    if (members.empty())
        return std::nullopt;
    if (members.size() == 1)
        return std::move(members.front());
    auto null = std::find_if(members.begin(), members.end(), [](const Term& m) { return m.Keyword == u"null"; });
    // A pair with null is written as `?T`, which PHP accepts from 7.1, while `T|null` needs 8.0.
    // The order does not matter: {null, int} and {int, null} both leave int in front after the
    // erase. With three members null stays in the union.
    if (members.size() == 2 && null != members.end()) {
        members.erase(null);
        return Term::Nullable(std::move(members.front()));
    }
    Term t;
    t.Kind = TermKind::Union;
    t.Members = std::move(members);
    return t;
}

// ---- writing ----

enum class Position { Alone, InUnion, InIntersection };

/// The members written one by one and joined by `separator`; none as soon
/// as one of them has no declarable form.
template <class WriteMember>
std::optional<std::u16string> Join(const Term& t, char16_t separator, WriteMember&& write) {
    std::u16string text;
    for (const Term& member : t.Members) {
        std::optional<std::u16string> part = write(member);
        if (!part)
            return std::nullopt;
        if (!text.empty())
            text += separator;
        text += *part;
    }
    return text;
}

// Applies PHP's rules for one term. `position` says what encloses it, because the same word can be
// legal alone and illegal in a union, or the reverse.
std::optional<std::u16string> Write(const Term& t, bool isReturn, Position position, const DeclarableTypeScope& scope) {
    const LanguageFeatures level = scope.Level;
    switch (t.Kind) {
    case TermKind::Class:
        return DeclarableType::ClassName(t.Name, scope.Target);
    case TermKind::Keyword: {
        const std::u16string& w = t.Keyword;
        // Intersections are made of class types, so no keyword is accepted here, not even `self`.
        if (position == Position::InIntersection)
            return std::nullopt;
        // Written as the declaring class, because in an override `self` would name the overriding
        // class and so change the type. `parent` below shifts in the same way.
        if (w == u"self")
            return scope.Self ? std::optional(DeclarableType::ClassName(*scope.Self, scope.Target)) : std::nullopt;
        if (w == u"parent")
            return scope.Parent ? std::optional(DeclarableType::ClassName(*scope.Parent, scope.Target)) : std::nullopt;
        // Words without a branch below, such as `array` and `callable`, pass at every level.
        // `null` and `false` depend on position: in a union they need 8.0, alone 8.2.
        bool ok = true;
        if (w == u"int" || w == u"float" || w == u"string" || w == u"bool")
            ok = AtLeast(level, LanguageFeatures::PhpLevel70);
        else if (w == u"iterable")
            ok = AtLeast(level, LanguageFeatures::PhpLevel71);
        else if (w == u"object")
            ok = AtLeast(level, LanguageFeatures::PhpLevel72);
        else if (w == u"mixed")
            ok = AtLeast(level, LanguageFeatures::PhpLevel80) && position == Position::Alone;
        else if (w == u"void")
            ok = AtLeast(level, LanguageFeatures::PhpLevel71) && isReturn && position == Position::Alone;
        else if (w == u"never")
            ok = AtLeast(level, LanguageFeatures::PhpLevel81) && isReturn && position == Position::Alone;
        else if (w == u"static")
            ok = AtLeast(level, LanguageFeatures::PhpLevel80) && isReturn;
        else if (w == u"null" || w == u"false")
            ok = position == Position::InUnion ? AtLeast(level, LanguageFeatures::PhpLevel80)
                                               : AtLeast(level, LanguageFeatures::PhpLevel82);
        else if (w == u"true")
            ok = AtLeast(level, LanguageFeatures::PhpLevel82);
        return ok ? std::optional(w) : std::nullopt;
    }
    case TermKind::Nullable: {
        // `?` cannot be part of a union or an intersection, so it must be the outermost term.
        if (position != Position::Alone || !AtLeast(level, LanguageFeatures::PhpLevel71) || t.Members.size() != 1)
            return std::nullopt;
        const Term& inner = t.Members.front();
        if (inner.Kind != TermKind::Class && inner.Kind != TermKind::Keyword)
            return std::nullopt;
        // PHP refuses "?" before these words: `mixed` and `null` already include null, and `void`
        // and `never` admit no value. The remaining words still go through their own level checks
        // below.
        if (inner.Kind == TermKind::Keyword &&
            (inner.Keyword == u"mixed" || inner.Keyword == u"null" || inner.Keyword == u"void" ||
             inner.Keyword == u"never" || inner.Keyword == u"false" || inner.Keyword == u"true"))
            return std::nullopt;
        std::optional<std::u16string> text = Write(inner, isReturn, Position::Alone, scope);
        return text ? std::optional(u"?" + *text) : std::nullopt;
    }
    case TermKind::Union:
        // Requiring the outermost position also rejects a nullable or nested union, such as the
        // term read from "A|(B|C)".
        if (position != Position::Alone || !AtLeast(level, LanguageFeatures::PhpLevel80))
            return std::nullopt;
        return Join(t, u'|', [&](const Term& member) -> std::optional<std::u16string> {
            if (member.Kind != TermKind::Intersection)
                return Write(member, isReturn, Position::InUnion, scope);
            // An intersection within a union needs 8.2, one version more than an intersection
            // alone, and must be put in parentheses: `(A&B)|null`.
            if (!AtLeast(level, LanguageFeatures::PhpLevel82))
                return std::nullopt;
            std::optional<std::u16string> part = Write(member, isReturn, Position::InUnion, scope);
            return part ? std::optional(u"(" + *part + u")") : std::nullopt;
        });
    case TermKind::Intersection:
        if (position == Position::InIntersection || !AtLeast(level, LanguageFeatures::PhpLevel81))
            return std::nullopt;
        return Join(t, u'&', [&](const Term& member) -> std::optional<std::u16string> {
            if (member.Kind != TermKind::Class)
                return std::nullopt;
            return Write(member, isReturn, Position::InIntersection, scope);
        });
    }
    return std::nullopt;
}

} // namespace

std::optional<std::u16string> DeclarableType::FromNative(const nodes::TypeHintValue& hint, bool isReturn,
                                                         const DeclarableTypeScope& scope) {
    std::optional<Term> term;
    // Syntax wins over text, because it comes with the naming context needed to resolve its class
    // names.
    if (hint.TypeHint())
        term = FromSyntax(hint.TypeHint(), hint.NamingContext());
    else if (!hint.TypeText().IsEmpty())
        term = TextReader(hint.TypeText().View()).Read();
    if (!term)
        return std::nullopt;
    return Write(*term, isReturn, Position::Alone, scope);
}

std::optional<std::u16string> DeclarableType::FromMask(const controlflow::typeref::TypeRefContext& table,
                                                       nodes::typeref::TypeRefMask mask,
                                                       const DeclarableTypeScope& scope) {
    std::optional<Term> term = FromMaskTerm(table, mask, 0);
    if (!term)
        return std::nullopt;
    // Written as a parameter type, so a documented `never` gives none.
    return Write(*term, false, Position::Alone, scope);
}

// Shortens a name only after checking what the short form would mean in the target file. With `use
// App\Foo` there, App\Foo is written "Foo" and Lib\Foo is written "\Lib\Foo".
std::u16string DeclarableType::ClassName(const syntax::QualifiedName& name, const syntax::NamingContext* target) {
    const syntax::AliasTable* aliases = target ? target->Aliases() : nullptr;
    if (aliases) {
        // Looks up the class's own last name segment, so a class imported under a different alias
        // is not shortened through that alias. Aliases come before the namespace, as in PHP's own
        // resolution.
        auto alias = aliases->find(syntax::Alias(name.Name(), syntax::AliasKind::Type));
        if (alias != aliases->end()) {
            // The simple name means the alias's target there, nothing else.
            if (alias->second == name)
                return name.Name().Value().ToU16String();
            return u"\\" + name.ToString();
        }
    }
    std::span<const syntax::Name> parts = name.Namespaces();
    // Stays empty for global code or a missing target, so there a class without a namespace keeps
    // its simple name. Within namespace App the same class needs the leading "\".
    std::span<const syntax::Name> current;
    if (target && target->CurrentNamespace())
        current = target->CurrentNamespace()->Namespaces();
    // The sizes must be compared first: `std::equal` is given no end for `current` and would read
    // past it.
    if (parts.size() == current.size() && std::equal(parts.begin(), parts.end(), current.begin()))
        return name.Name().Value().ToU16String();
    return u"\\" + name.ToString();
}

std::u16string DeclarableType::OverrideSignature(const nodes::IFunctionNode& function, const syntax::NamingContext* target,
                                                 syntax::LanguageFeatures level) {
    DeclarableTypeScope scope;
    scope.Target = target;
    scope.Level = level;
    // A function outside a type leaves `Self` and `Parent` unset, and a parameter or return type
    // that uses those words is then omitted.
    if (const nodes::tables::ITableTypeMember* member = function.AsTypeMember()) {
        if (const nodes::tables::ITableType* owner = member->MemberOf()) {
            scope.Self = owner->QualifiedName();
            if (owner->BaseClassName().HasValue())
                scope.Parent = owner->BaseClassName().QualifiedName();
        }
    }
    const bool documentedOnly = function.AsFromDocComment() != nullptr;

    // A parent returning by reference needs an override that does too.
    std::u16string text(function.ReturnsByRef() ? u"&" : u"");
    text.append(function.Name().View());
    text += u'(';
    // Tracks whether a parameter has been written. The index cannot tell, since nameless
    // parameters are skipped and must not leave a comma behind.
    bool first = true;
    for (int32_t index = 0, count = function.ParamsCount(); index < count; ++index) {
        const text::SharedString name = function.GetParameterName(index);
        if (name.IsEmpty())
            continue;
        if (!first)
            text += u", ";
        first = false;
        std::optional<std::u16string> type = DeclarableType::FromNative(
            function.GetParameterType(index, nodes::TypeHintSources::TypeHint), false, scope);
        // A method with a real signature does not get its documented type as a substitute, even
        // when its native type could not be written.
        if (!type && documentedOnly) {
            // The mask has meaning only together with the table it was made with, so the same
            // table goes to both calls.
            controlflow::typeref::TypeRefContext table;
            type = DeclarableType::FromMask(table, function.GetExpectedParamType(table, index, nullptr), scope);
        }
        if (type)
            text.append(*type).append(u" ");
        // PHP fixes this order: type, "&", "...", then the name, as in `int &...$ids`.
        if (function.IsParamByRef(index))
            text += u'&';
        if (function.IsParamVariadic(index))
            text += u"...";
        text.append(u"$").append(name.View());
        // An optional parameter must stay optional; a default that reflection
        // could not show ("<default>") is written as null, like an empty one.
        if (const text::SharedString value = function.GetParameterInitValue(index); !value.IsNull())
            text.append(u" = ").append(value.IsEmpty() || value.View() == u"<default>" ? std::u16string_view(u"null")
                                                                                       : value.View());
    }
    text += u')';
    // Read with `isReturn` set, which admits `void`, `never` and `static`. There is no documented
    // fallback here, so a doc-comment method without a native return type gets no ": type".
    if (std::optional<std::u16string> result =
            DeclarableType::FromNative(function.GetReturnType(nodes::TypeHintSources::TypeHint), true, scope))
        text.append(u": ").append(*result);
    return text;
}

} // namespace quorvale::php::codesense::tables
