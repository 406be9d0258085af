/*
 * Turns doc-comment text into Markdown for the editor, writes declared PHP types as PHPDoc type
 * text, and tells whether an offset sits on a type inside a doc block. The Markdown path goes
 * through the parsed text token by token and asks the scheme check before a link may keep its
 * target. The type path calls itself for the parts of unions and intersections and for nullable
 * types, and adds the null part last. Nothing is kept between calls, so their order does not
 * matter.
 */
#include "services/PHPDocUtils.h"

#include "phpdoc/DocBlockTextParser.h"
#include "phpdoc/TypeAliasTag.h"
#include "phpdoc/TypeVarDescTag.h"
#include "nodes/StringExtension.h"
#include "syntax/ast/LangElement.h"
#include "syntax/NamingContext.h"
#include "syntax/ast/TypeRefs.h"
#include "text/Unicode.h"
#include "types/NameUtils.h"

namespace quorvale::languageserver::utils {

namespace {

namespace php = quorvale::php;
using php::doccomments::DocBlockTextTokenKind;
using namespace php::syntax::ast;

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool IsAsciiLetterOrDigit(char16_t c) { return IsAsciiLetter(c) || (c >= u'0' && c <= u'9'); }

// A null pointer gives false, because a dynamic_cast of null yields null.
bool IsNullType(const TypeRef* type) {
    const auto* primitive = dynamic_cast<const PrimitiveTypeRef*>(type);
    return primitive && primitive->Type() == PrimitiveTypeRef::PrimitiveType::Null;
}

} // namespace

std::u16string_view PHPDocUtils::UriScheme(std::u16string_view uri) {
    if (uri.empty() || !IsAsciiLetter(uri[0]))
        return {};
    for (std::size_t i = 1; i < uri.size(); ++i) {
        const char16_t c = uri[i];
        if (c == u':')
            return uri.substr(0, i);
        // A character outside the scheme alphabet before the first colon means there is no scheme:
        // "a/b:c" stops at the slash and counts as relative.
        if (!IsAsciiLetterOrDigit(c) && c != u'+' && c != u'-' && c != u'.')
            return {};
    }
    return {};
}

bool PHPDocUtils::IsSafeLinkTarget(std::u16string_view target) {
    const std::u16string_view scheme = UriScheme(target);
    // Without a scheme the target is relative to the document's own place.
    if (scheme.empty())
        return true;
    // Schemes compare without regard to ASCII case, so "HTTPS" passes. Anything else is refused,
    // also the "C" that "C:/x" yields.
    for (std::u16string_view allowed : {u"http", u"https", u"file", u"phpmanual"})
        if (quorvale::text::EqualsIgnoreAsciiCase(scheme, allowed))
            return true;
    return false;
}

std::u16string PHPDocUtils::DocCommentTextToMarkdown(std::u16string_view text) {
    if (::php::kestrune::language::nodes::StringExtension::IsBlank(text))
        return {};
    std::u16string out;
    out.reserve(text.size() + 16);
    for (const php::doccomments::DocBlockTextToken& token : php::doccomments::DocBlockTextParser::Parse(text)) {
        // A token without text reads as empty, so the cases below can append `value` without
        // testing it.
        const std::u16string_view value = token.Text ? std::u16string_view(*token.Text) : std::u16string_view();
        switch (token.Kind) {
        case DocBlockTextTokenKind::HorizontalRule:
            out.append(u"\r\n---\r\n\r\n");
            break;
        case DocBlockTextTokenKind::ListItem:
            out.append(value).append(u"\r\n");
            break;
        case DocBlockTextTokenKind::InlineCode:
        case DocBlockTextTokenKind::See:
            out.append(u"`").append(value).append(u"`");
            break;
        // The line breaks around the code keep both fences on lines of their own; without a
        // language the opening fence stays bare.
        case DocBlockTextTokenKind::CodeBlock:
            out.append(u"```").append(token.CodeLanguage.value_or(u"")).append(u"\r\n");
            out.append(value).append(u"\r\n```\r\n");
            break;
        case DocBlockTextTokenKind::Link:
            // A refused or absent target drops the link markup but keeps the words.
            if (token.Target && IsSafeLinkTarget(*token.Target))
                out.append(u"[").append(value).append(u"](").append(*token.Target).append(u")");
            else
                out.append(value);
            break;
        case DocBlockTextTokenKind::BoldStart:
        case DocBlockTextTokenKind::BoldEnd:
            out.append(u"**");
            break;
        case DocBlockTextTokenKind::ItalicStart:
        case DocBlockTextTokenKind::ItalicEnd:
            out.append(u"__");
            break;
        default:
            out.append(value);
            break;
        }
    }
    return out;
}

// `nullable` is applied once, to the finished text: a union of int and string with it set gives
// "int|string|null".
std::u16string PHPDocUtils::ToPHPDocTypeName(const TypeRef* typeRef, bool nullable,
                                             const php::syntax::NamingContext* naming, bool fullyQualified) {
    if (!typeRef)
        return {};
    std::u16string result;
    bool namesNull = false;
    if (const auto* multiple = dynamic_cast<const MultipleTypeRef*>(typeRef)) {
        const std::u16string_view separator = dynamic_cast<const IntersectionTypeRef*>(typeRef) ? u"&" : u"|";
        for (const TypeRef* part : multiple->MultipleTypes()) {
            // Parts are written without `nullable`, and a null among them is only noted, so
            // int|null with `nullable` set stays "int|null".
            namesNull = namesNull || IsNullType(part);
            std::u16string text = ToPHPDocTypeName(part, false, naming, fullyQualified);
            if (text.empty())
                continue;
            // The separator goes in only after earlier text, so a part that has no PHPDoc form
            // leaves no stray "|" or "&".
            if (!result.empty())
                result.append(separator);
            result.append(text);
        }
    } else if (const auto* nullableType = dynamic_cast<const NullableTypeRef*>(typeRef)) {
        // Passing true replaces the caller's flag, so ?Foo becomes "Foo|null" whether or not
        // `nullable` was set as well.
        return ToPHPDocTypeName(nullableType->TargetType(), true, naming, fullyQualified);
    } else if (dynamic_cast<const ClassTypeRef*>(typeRef) || dynamic_cast<const TranslatedTypeRef*>(typeRef)) {
        const std::optional<php::syntax::QualifiedName> name = typeRef->QualifiedName();
        if (!name)
            return {};
        // App\Foo becomes "\App\Foo" inside a namespace. With no naming context, or outside a
        // namespace, it is written without the leading backslash.
        if (fullyQualified)
            result = naming && naming->CurrentNamespace() ? u"\\" + name->ToString() : name->ToString();
        else
            result = php::controlflow::NameUtils::ToShortString(*name, php::syntax::AliasKind::Type, naming);
    } else if (dynamic_cast<const PrimitiveTypeRef*>(typeRef)) {
        // The type null with `nullable` set must stay "null" and not become "null|null".
        namesNull = IsNullType(typeRef);
        result = typeRef->ToString();
    } else {
        return {};
    }
    // A type that already names null needs no second one.
    if (nullable && !namesNull && !result.empty())
        result.append(u"|null");
    return result;
}

bool PHPDocUtils::IsInTypeName(const php::ast::docblock::IDocBlock* docBlock, int32_t offset) {
    if (!docBlock || offset < 0)
        return false;
    // The whole-block test applies only when the block is also a tree element; otherwise the
    // entries alone decide.
    if (const auto* element = dynamic_cast<const LangElement*>(docBlock)) {
        const php::syntax::Span span = element->Span();
        if (!span.IsValid() || offset < span.Start() || offset > span.End())
            return false;
    }
    for (const php::ast::docblock::IDocEntry* entry = docBlock->GetEntries(); entry; entry = entry->Next()) {
        const php::syntax::Span span = entry->Span();
        if (!span.IsValid() || offset < span.Start() || offset > span.End())
            continue;
        // Starts out invalid, so an entry that is neither an import nor a typed tag ends in false.
        php::syntax::Span type = php::syntax::Span::Invalid();
        // An import reads like a typed tag; its type is the one it imports.
        if (const auto* import = dynamic_cast<const php::doccomments::TypeImportTag*>(entry))
            type = import->ImportedTypeSpan();
        else if (const auto* typed = dynamic_cast<const php::doccomments::TypeVarDescTag*>(entry))
            type = typed->TypeNameSpan();
        // The first entry that holds the offset settles the answer; later entries are not tried,
        // even when the offset lies on a shared border.
        return type.IsValid() && offset >= type.Start() && offset <= type.End();
    }
    return false;
}

} // namespace quorvale::languageserver::utils
