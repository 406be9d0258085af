/*
 * Works out the text that replaces one found occurrence when its element gets a new name.
 * `GenerateRename` checks the occurrence and the name, then picks a generator by kind. The
 * generators refuse names that do not fit the kind and use the syntax node to decide how much of
 * the written text survives: namespaces, a "$", quotes or a class part before "::". The written
 * text comes from the file's source when that is kept, and is otherwise rebuilt from the parsed
 * name. No file is changed here, and refusals are thrown as exceptions.
 */
#include "refactoring/NodeReferenceExtensions.h"

#include "codesense/compose/ComposeClassNameCompletion.h"
#include "codesense/compose/ComposeTokens.h"
#include "nodes/AstHelpers.h"
#include "parser/CodeSourceUnit.h"
#include "refactoring/helpers/AstUtils.h"
#include "refactoring/helpers/NameUtils.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/Literals.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/ast/Statements.h"
#include "syntax/ast/TypeRefs.h"
#include "text/Exceptions.h"
#include "text/NotImplementedException.h"
#include "text/Utf.h"

#include <cxxabi.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace quorvale::php::refactoring {

using namespace syntax::ast;
using helpers::NameUtils;
using syntax::QualifiedName;
using syntax::Span;

namespace {

// 1983 is 2047 - 64, so the mask drops the bit 64 and all bits from 2048 up before the kind is
// compared: a kind of 72 (64 + 8) is handled as 8.
constexpr int32_t RenameKindMask = 1983;

std::string Utf8(std::u16string_view text) {
    return ::quorvale::text::Utf16ToUtf8(text);
}

[[noreturn]] void RefuseName(std::u16string_view name) {
    throw ArgumentException({}, "The specified name '" + Utf8(name) + "' is not a valid identifier.");
}

// Counts the no-break space U+00A0 besides the ASCII blanks, so a name pasted with one at its end
// is still trimmed.
bool IsBlank(char16_t c) noexcept {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == u'\u00A0';
}

// The result is a view into the same text and lives no longer than it. A text of blanks alone
// becomes empty, which is how `GenerateRename` notices a blank name.
std::u16string_view Trim(std::u16string_view text) noexcept {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

/// A word the newest PHP reads as a keyword, not as a plain name.
bool IsKeyword(std::u16string_view name) {
    return !codesense::compose::ComposeTokens::IsPlainName(name);
}

/// The source text of `span` in the unit that holds `element`; none when
/// the unit keeps no text. `hold` keeps the text alive for the view.
std::optional<std::u16string_view> SourceOf(const LangElement* element, Span span,
                                            std::shared_ptr<const std::u16string>& hold) {
    if (!element || !span.IsValid())
        return std::nullopt;
    const auto* unit = dynamic_cast<const syntax::CodeSourceUnit*>(element->ContainingSourceUnit());
    if (!unit)
        return std::nullopt;
    hold = unit->CodeText();
    if (!hold)
        return std::nullopt;
    // Spans include the unit's position shift, while its text is indexed from zero: with a shift
    // of 100, a span starting at 105 begins at index 5. The 64-bit sums cannot overflow, and a
    // span reaching outside the kept text gives none, where `substr` would throw or cut it short.
    const int64_t start = static_cast<int64_t>(span.Start()) - unit->PositionShift();
    if (start < 0 || start + span.Length() > static_cast<int64_t>(hold->size()))
        return std::nullopt;
    return std::u16string_view(*hold).substr(static_cast<std::size_t>(start), static_cast<std::size_t>(span.Length()));
}

/// The occurrence's own text in its file.
std::optional<std::u16string_view> SourceOf(const NodeReference& reference,
                                            std::shared_ptr<const std::u16string>& hold) {
    if (!reference.File())
        return std::nullopt;
    // The file's root is asked for the unit, because the occurrence's own element may have been
    // made for a name found in text and need not belong to the file's tree.
    return SourceOf(&reference.File()->Root(), reference.Span(), hold);
}

/// `written` with the part after its last "\" replaced.
std::u16string ReplaceBase(std::u16string_view written, std::u16string_view newName) {
    // With the new name C, "\A\B" becomes "\A\C" and a plain "B" becomes "C".
    const std::size_t slash = written.rfind(u'\\');
    std::u16string text(slash == std::u16string_view::npos ? std::u16string_view() : written.substr(0, slash + 1));
    text += newName;
    return text;
}

/// The occurrence's written name (namespaces and leading "\" kept) with its
/// base name replaced; `written` when the file keeps no text.
std::u16string WrittenWithBase(const NodeReference& reference, const QualifiedName& written,
                               std::u16string_view newName) {
    std::shared_ptr<const std::u16string> hold;
    if (std::optional<std::u16string_view> text = SourceOf(reference, hold))
        return ReplaceBase(*text, newName);
    return ReplaceBase(NodeReferenceExtensions::ToString(written), newName);
}

// Counterpart of `WrittenWithBase` for occurrences that do not spell the renamed name: the text
// comes back unchanged, so putting it in place alters nothing.
std::u16string WrittenAsIs(const NodeReference& reference, const QualifiedName& written) {
    std::shared_ptr<const std::u16string> hold;
    if (std::optional<std::u16string_view> text = SourceOf(reference, hold))
        return std::u16string(*text);
    return NodeReferenceExtensions::ToString(written);
}

/// How a literal's text is written back.
struct LiteralForm {
    /// A part of an interpolated string (or of a heredoc): its quotes lie
    /// outside its span, so a replacement is written without any.
    bool Bare = false;
    /// Inside double quotes, a heredoc or backquotes, where "\" escapes.
    bool Escapes = false;
    /// The white space the part's span holds around its text: a heredoc
    /// line's indentation and line end, which the closing marker needs.
    std::u16string Before, After;
};

// Looks at the source first and at the tree second: a literal that shows its own quotes needs no
// more, and any other is a bare part only when an interpolated string encloses it.
LiteralForm FormOf(const StringLiteral& literal) {
    LiteralForm form;
    std::shared_ptr<const std::u16string> hold;
    std::optional<std::u16string_view> source = SourceOf(&literal, literal.Span(), hold);
    // A span that starts with a quote takes in the quotes, so the default form applies and
    // `Quoted` writes them again. A quoted literal has at least two characters.
    if (source && source->size() > 1 && ((*source)[0] == u'\'' || (*source)[0] == u'"'))
        return form;
    const LangElement* parent = literal.ContainingElement();
    // A `ConcatEx` may stand between the part and the string around it, so that one level is
    // stepped over.
    if (NodeCast<ConcatEx>(parent))
        parent = parent->ContainingElement();
    auto* wrapper = NodeCast<StringEncapsedExpression>(parent);
    if (!wrapper)
        return form;
    form.Bare = true;
    if (source) {
        const std::size_t first = source->find_first_not_of(u" \t\r\n");
        const std::size_t last = source->find_last_not_of(u" \t\r\n");
        // For a part spanning two spaces, "Foo" and a line end, `Before` gets the spaces and
        // `After` the line end. `last + 1` is valid because a first non-blank character implies a
        // last one.
        if (first != std::u16string_view::npos) {
            form.Before = std::u16string(source->substr(0, first));
            form.After = std::u16string(source->substr(last + 1));
        }
    }
    form.Escapes = wrapper->OpenToken() == syntax::Tokens::T_DOUBLE_QUOTES ||
                   wrapper->OpenToken() == syntax::Tokens::T_BACKQUOTE || NodeCast<HereDocExpression>(wrapper);
    return form;
}

/// `text` written where the literal stands: between its quote characters,
/// or single quotes with `single`; a part of an interpolated string gets the
/// text alone, its backslashes doubled where they escape.
std::u16string Quoted(const StringLiteral& literal, std::u16string_view text, bool single) {
    const LiteralForm form = FormOf(literal);
    if (form.Bare) {
        std::u16string bare = form.Before;
        for (char16_t c : text) {
            // Where "\" escapes, A\B has to be written A\\B, or the backslash could join the next
            // letter into an escape such as \n.
            if (c == u'\\' && form.Escapes)
                bare.push_back(u'\\');
            bare.push_back(c);
        }
        bare += form.After;
        return bare;
    }
    // The literal's own quote is kept unless the caller asks for single ones. Single quotes also
    // serve when the literal's quote character is not known.
    const char16_t quote = single ? u'\'' : nodes::AstHelpers::StringQuoteCharacter(&literal).value_or(u'\'');
    std::u16string quoted(1, quote);
    quoted += text;
    quoted.push_back(quote);
    return quoted;
}

/// A variable or property name as the occurrence writes it: between the
/// quotes of a string, with its "$" when the span holds one.
std::u16string VariableText(const NodeReference& reference, std::u16string_view name) {
    // A name held in a string is written without "$", whatever the reference's flags say.
    if (auto* literal = dynamic_cast<const StringLiteral*>(reference.Element()))
        return Quoted(*literal, name, false);
    std::u16string text = reference.IncludesDollar() ? u"$" : u"";
    text += name;
    return text;
}

// `TextOf` may return a view into `holder`, which ends with this call, so the text is copied out.
std::u16string LiteralValue(const StringLiteral& literal) {
    std::u16string holder;
    return std::u16string(helpers::AstUtils::TextOf(literal, holder));
}

// Keeps the namespaces and the fully qualified mark: A\B with the new name C gives A\C. A name
// without a namespace array gets the empty one in its place.
QualifiedName WithBase(const QualifiedName& name, std::u16string_view newName) {
    return QualifiedName(syntax::Name(newName), name.NamespacesArray() ? name.NamespacesArray()
                                                                         : syntax::Name::EmptyNames(),
                         name.IsFullyQualifiedName());
}

// Gives the node's class for error messages, without its namespaces:
// "quorvale::php::syntax::ast::ClassTypeRef" becomes "ClassTypeRef". The demangler allocates its
// result with malloc, hence `std::free` as the deleter. When demangling fails, the mangled name is
// used.
std::string ClassNameOf(const LangElement& element) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(typeid(element).name(), nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && demangled ? demangled.get() : typeid(element).name();
    const std::size_t last = name.rfind("::");
    return last == std::string::npos ? name : name.substr(last + 2);
}

// Called before `IsIdentifier`, which refuses the same two characters but with a message that does
// not say which one was wrong.
void RefuseSpecialCharacters(std::u16string_view name) {
    if (name.find(u'$') != std::u16string_view::npos)
        throw ArgumentException("newname", "Not allowed character: '$'.");
    if (name.find(u':') != std::u16string_view::npos)
        throw ArgumentException("newname", "Not allowed character: ':'.");
}

// Compares with case, as PHP does for variables: `_GET` is a superglobal, `_get` an ordinary name.
bool IsSuperglobal(std::u16string_view name) noexcept {
    static constexpr std::array<std::u16string_view, 9> names{u"GLOBALS", u"_SERVER", u"_GET",     u"_POST",
                                                              u"_FILES",  u"_COOKIE", u"_SESSION", u"_REQUEST",
                                                              u"_ENV"};
    for (std::u16string_view known : names)
        if (known == name)
            return true;
    return false;
}

/// The method name an occurrence is written with: its text without quotes,
/// "$" or a class part before "::".
std::optional<std::u16string> OccurrenceName(const NodeReference& reference) {
    std::shared_ptr<const std::u16string> hold;
    std::optional<std::u16string_view> text = SourceOf(reference, hold);
    if (!text)
        return std::nullopt;
    std::u16string_view name = *text;
    // The outer marks go first and the class part last: a quoted 'Foo::bar' becomes Foo::bar and
    // then bar. The loops also cope with a text made of such marks alone, which ends up empty.
    while (!name.empty() && (name.front() == u'\'' || name.front() == u'"' || name.front() == u'$'))
        name.remove_prefix(1);
    while (!name.empty() && (name.back() == u'\'' || name.back() == u'"'))
        name.remove_suffix(1);
    if (const std::size_t colons = name.rfind(u"::"); colons != std::u16string_view::npos)
        name.remove_prefix(colons + 2);
    return std::u16string(name);
}

} // namespace

// Checks the characters only; keywords are tested apart, since some kinds allow them. Every unit
// from 0x80 up passes, because PHP takes any non-ASCII byte in a name, so "é" is valid while "1a"
// and the empty name are not.
bool NodeReferenceExtensions::IsIdentifier(std::u16string_view name) noexcept {
    if (name.empty() || (name.front() >= u'0' && name.front() <= u'9'))
        return false;
    for (char16_t c : name) {
        const bool valid = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
                           c == u'_' || c >= 0x80;
        if (!valid)
            return false;
    }
    return true;
}

// Ignores case, as PHP does for method names, so `__CALLSTATIC` matches `__callStatic`.
bool NodeReferenceExtensions::IsMagicMethodName(std::u16string_view name) noexcept {
    static constexpr std::array<std::u16string_view, 15> names{
        u"__construct", u"__destruct", u"__clone",  u"__tostring",   u"__sleep",
        u"__wakeup",    u"__get",      u"__set",    u"__call",       u"__invoke",
        u"__callStatic", u"__unset",   u"__isset",  u"__serialize",  u"__unserialize"};
    for (std::u16string_view known : names)
        if (NameUtils::EqualsIgnoringCase(known, name))
            return true;
    return false;
}

std::u16string NodeReferenceExtensions::ToString(const QualifiedName& name) {
    std::u16string text = name.IsFullyQualifiedName() ? u"\\" : u"";
    text += name.ToString();
    return text;
}

// Checks what all kinds share and leaves the finer rules to the generators. The result is empty
// only where `GenerateFunction` finds nothing to replace.
std::optional<std::u16string> NodeReferenceExtensions::GenerateRename(const NodeReference& reference, NodeKind kind,
                                                                      std::u16string_view newName) {
    // A default-made reference has no file and is refused here, before a generator tries to read
    // its text.
    if (reference.Span().Length() < 0 || !reference.File())
        throw ArgumentException("node", "Not a valid node.");
    if (!reference.Element())
        throw ArgumentNullException("Element");
    // The search runs over the untrimmed name, so a plain space is refused even at the ends, while
    // tabs and line ends there are trimmed off below. A "\" is refused because only the base name
    // is replaced; the namespaces come from the occurrence.
    if (Trim(newName).empty() || newName.find_first_of(u" \\-") != std::u16string_view::npos)
        throw ArgumentException("newname", "newname");
    const std::u16string_view name = Trim(newName);
    // 520, 514 and 544 are 8, 2 and 32 with 512 added: the member forms of functions, variables
    // and constants, which follow other naming rules than the plain ones.
    switch (static_cast<int32_t>(kind) & RenameKindMask) {
    case 1:
    case 2:
        return GenerateVariable(reference, name);
    case 4:
        // The new name is not used; the occurrence stays `$this`.
        return std::u16string(u"$this");
    case 8:
        return GenerateFunction(reference, name);
    case 520:
        return GenerateFunction(reference, name, true);
    case 16:
        return GenerateTypeName(reference, name);
    case 32:
        return GenerateGlobalConstant(reference, name);
    case 514:
        return GenerateField(reference, name);
    case 544:
        return GenerateClassConstant(reference, name);
    case 128:
        if (!IsIdentifier(name) || IsKeyword(name))
            RefuseName(name);
        return std::u16string(name);
    case 1056:
        throw ArgumentException("kind", "Magic constants cannot be renamed.");
    case 256:
        throw ArgumentException("kind", "Keywords constants cannot be renamed.");
    default:
        // The message shows the kind as it was passed in, with the bits that the mask removes.
        throw NotImplementedException("Cannot rename element of type " + ClassNameOf(*reference.Element()) + " as " +
                                      std::to_string(static_cast<int32_t>(kind)) + ".");
    }
}

// Takes the name in the forms a user may type. Quotes come off before the "$", so '$total' with
// its quotes ends as total. Only one "$" is removed, so `$$a` leaves `$a`, which is refused.
// `VariableText` puts the "$" back where the span holds one.
std::u16string NodeReferenceExtensions::GenerateVariable(const NodeReference& reference, std::u16string_view newName) {
    std::u16string_view name = newName;
    if (name.size() >= 2 && name.front() == u'\'' && name.back() == u'\'')
        name = name.substr(1, name.size() - 2);
    if (name.size() >= 2 && name.front() == u'"' && name.back() == u'"')
        name = name.substr(1, name.size() - 2);
    if (!name.empty() && name.front() == u'$')
        name.remove_prefix(1);
    if (name.empty())
        throw ArgumentException({}, "New name cannot be empty.");
    // `$a.b` would be a concatenation, `$this` and the superglobals other variables.
    if (!IsIdentifier(name) || name == u"this" || IsSuperglobal(name))
        RefuseName(name);
    return VariableText(reference, name);
}

// A property may be called `this` or `_GET`, so the identifier rule is enough here, unlike for
// variables.
std::u16string NodeReferenceExtensions::GenerateField(const NodeReference& reference, std::u16string_view newName) {
    std::u16string_view name = newName;
    if (!name.empty() && name.front() == u'$')
        name.remove_prefix(1);
    if (!IsIdentifier(name))
        RefuseName(name);
    return VariableText(reference, name);
}

// Keywords other than `class` are accepted, because PHP allows them as names of class constants.
std::u16string NodeReferenceExtensions::GenerateClassConstant(const NodeReference& reference,
                                                              std::u16string_view newName) {
    RefuseSpecialCharacters(newName);
    // `C::class` names the class, never a constant.
    if (!IsIdentifier(newName) || NameUtils::EqualsIgnoringCase(newName, u"class"))
        RefuseName(newName);
    // A string may name the constant together with its class, as in 'Foo::BAR'; the class part has
    // to stay.
    if (auto* literal = dynamic_cast<const StringLiteral*>(reference.Element()))
        return ReplaceFQNName(*literal, newName);
    return std::u16string(newName);
}

// The element is checked before the name, so a constant that cannot be renamed is reported as such
// even when the new name is also bad.
std::u16string NodeReferenceExtensions::GenerateGlobalConstant(const NodeReference& reference,
                                                               std::u16string_view newName) {
    const LangElement* element = reference.Element();
    // `__LINE__` and the like are searched as constants; PHP gives them their values.
    if (NodeCast<PseudoConstUse>(element))
        throw ArgumentException("kind", "Magic constants cannot be renamed.");
    // `null` and `false` of a type are the language's own.
    if (NodeCast<PrimitiveTypeRef>(element))
        throw NotImplementedException("Cannot rename element of type PrimitiveTypeRef as 32.");
    RefuseSpecialCharacters(newName);
    if (!IsIdentifier(newName) || IsKeyword(newName))
        RefuseName(newName);
    if (auto* literal = dynamic_cast<const StringLiteral*>(element))
        return ReplaceFQNName(*literal, newName);
    if (auto* use = NodeCast<GlobalConstUse>(element)) {
        const QualifiedName& written = use->FullName().UntranslatedName();
        // The occurrence spells another name, so its text stays as it is. Otherwise just the part
        // after the last "\" changes: `\A\OLD` becomes `\A\NEW`.
        if (reference.IsWrittenDifferently())
            return WrittenAsIs(reference, written);
        return WrittenWithBase(reference, written, newName);
    }
    if (const SimpleUse* item = reference.UseItem())
        return ReplaceSimpleUse(reference, *item, newName);
    return std::u16string(newName);
}

// Keywords are refused for functions but accepted for methods, as PHP allows `$x->list()`. Methods
// then go through the magic name check, which functions skip.
std::optional<std::u16string> NodeReferenceExtensions::GenerateFunction(const NodeReference& reference,
                                                                        std::u16string_view newName, bool isMethod) {
    if (!IsIdentifier(newName) || (!isMethod && IsKeyword(newName)))
        RefuseName(newName);
    // PHP calls these by their names; another name changes what runs.
    if (isMethod) {
        // The old name is read from the source, because the reference does not carry it. When the
        // file keeps no text, the new name alone is checked.
        std::optional<std::u16string> old = OccurrenceName(reference);
        if (IsMagicMethodName(newName) || (old && IsMagicMethodName(*old)))
            throw ArgumentException("kind", "Magic methods cannot be renamed.");
    }
    // Comes after the name checks, so a bad name is refused even at an occurrence that would get
    // no new text.
    if (reference.IsWrittenDifferently())
        return std::nullopt;
    const LangElement* element = reference.Element();
    if (auto* literal = dynamic_cast<const StringLiteral*>(element))
        return ReplaceFQNName(*literal, newName);
    // A plain function call may be written with namespaces, which have to survive. Method names
    // have none and fall through to the bare new name at the end.
    if (auto* call = NodeCast<DirectFcnCall>(element); call && !call->IsMemberOf() && !isMethod)
        return WrittenWithBase(reference, call->FullName().UntranslatedName(), newName);
    if (const SimpleUse* item = reference.UseItem()) {
        // In `use function A\f as g`, the span of `g` gives the new name alone, while the span of
        // `A\f` gives `A\` followed by the new name.
        if (item->HasSeparateAlias() && reference.Span() == item->Alias().Span())
            return std::u16string(newName);
        return WrittenWithBase(reference, item->Name().QualifiedName(), newName);
    }
    return std::u16string(newName);
}

// Goes from the most specific node to the least: the wrapper around a translated name, the
// reference inside it, a declaration, a use item and last a string. An element that fits none of
// them is reported as not implemented.
std::u16string NodeReferenceExtensions::GenerateTypeName(const NodeReference& reference, std::u16string_view newName) {
    if (!IsIdentifier(newName) || IsKeyword(newName) ||
        codesense::compose::ComposeClassNameCompletion::IsReservedTypeName(newName))
        RefuseName(newName);
    const LangElement* element = reference.Element();
    if (auto* translated = NodeCast<TranslatedTypeRef>(element)) {
        if (reference.IsWrittenDifferently())
            return WrittenAsIs(reference, translated->AsWritten() && translated->AsWritten()->QualifiedName()
                                              ? *translated->AsWritten()->QualifiedName()
                                              : translated->ClassName());
        // From here on the reference as written is examined, so that the reserved and class cases
        // below also apply to a translated name.
        element = translated->AsWritten() ? translated->AsWritten() : element;
    }
    // A reserved type reference does not spell the class's name, so its text is given back
    // unchanged and the new name is not used.
    if (auto* reserved = NodeCast<ReservedTypeRef>(element)) {
        std::shared_ptr<const std::u16string> hold;
        if (std::optional<std::u16string_view> text = SourceOf(reference, hold))
            return std::u16string(*text);
        return reserved->ToString();
    }
    if (auto* type = NodeCast<ClassTypeRef>(element)) {
        if (reference.IsWrittenDifferently())
            return WrittenAsIs(reference, type->ClassName());
        return WrittenWithBase(reference, type->ClassName(), newName);
    }
    // PHP declares a type by its base name alone, so no namespace has to be kept.
    if (NodeCast<TypeDecl>(element))
        return std::u16string(newName);
    if (const SimpleUse* item = reference.UseItem())
        return ReplaceSimpleUse(reference, *item, newName);
    if (auto* literal = dynamic_cast<const StringLiteral*>(element))
        return ReplaceTypeName(*literal, newName);
    throw NotImplementedException("Cannot rename element of type " + ClassNameOf(*element) + " as 16.");
}

// The span tells which half of the item was found. In `use A\B as C` with the new name N, the span
// of `A\B` gives `A\N` and the span of `C` gives N. The name is tested first, so an alias that
// shares its span is treated as the name.
std::u16string NodeReferenceExtensions::ReplaceSimpleUse(const NodeReference& reference, const SimpleUse& item,
                                                         std::u16string_view newName) {
    if (reference.Span() == item.Name().Span())
        return WrittenWithBase(reference, item.Name().QualifiedName(), newName);
    if (reference.Span() == item.Alias().Span()) {
        // The alias is a name of its own here, and uses in the file rely on it, so it is kept.
        if (reference.IsWrittenDifferently())
            return std::u16string(item.Alias().Name().View());
        return std::u16string(newName);
    }
    throw InvalidOperationException("The occurrence is not in the use item.");
}

// Handles three shapes of text. With "::" all up to the colons stays, so Foo::bar with baz gives
// Foo::baz. With "\" the namespaces stay, so A\f with g gives A\g. A plain name is replaced whole
// and keeps its own quotes.
std::u16string NodeReferenceExtensions::ReplaceFQNName(const StringLiteral& literal, std::u16string_view newName) {
    const std::u16string value = LiteralValue(literal);
    if (const std::size_t colons = value.find(u"::"); colons != std::u16string::npos) {
        std::u16string text = value.substr(0, colons + 2);
        text += newName;
        return Quoted(literal, text, true);
    }
    if (value.find(u'\\') != std::u16string::npos)
        return Quoted(literal, ToString(WithBase(QualifiedName::Parse(value, false), newName)), true);
    return Quoted(literal, newName, false);
}

// Replaces the class in front of "::" and keeps what follows: A\B::run with the new name C gives
// A\C::run.
std::u16string NodeReferenceExtensions::ReplaceTypeName(const StringLiteral& literal, std::u16string_view newName) {
    const std::u16string value = LiteralValue(literal);
    const std::size_t colons = value.find(u"::");
    const std::u16string_view typePart =
        colons == std::u16string::npos ? std::u16string_view(value) : std::u16string_view(value).substr(0, colons);
    // `rest` still starts with the colons, so it can be appended as it is.
    const std::u16string_view rest =
        colons == std::u16string::npos ? std::u16string_view() : std::u16string_view(value).substr(colons);
    const QualifiedName replaced = WithBase(QualifiedName::Parse(typePart, false), newName);
    // Only a bare class name keeps the literal's own quotes. A text with a namespace, a leading
    // "\" or a member part goes through the single-quoted form below.
    if (replaced.Namespaces().empty() && !replaced.IsFullyQualifiedName() && rest.empty())
        return Quoted(literal, newName, false);
    std::u16string text = ToString(replaced);
    text += rest;
    return Quoted(literal, text, true);
}

} // namespace quorvale::php::refactoring
