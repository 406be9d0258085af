#include "phpdoc/TypeAliasTag.h"

#include "phpdoc/DocParser.h"
#include "phpdoc/DocTextHelpers.h"
#include "text/Unicode.h"

#include <atomic>

namespace quorvale::php::doccomments {

using text::SharedString;

namespace {

std::atomic<TraceTag::ExpressionParser> expressionParser{nullptr};

} // namespace

syntax::NameRef TypeAliasTag::Identifier() const {
    if (identifierName_.IsEmpty())
        return syntax::NameRef();
    return syntax::NameRef(syntax::Span(identifierStart_, identifierName_.Length()), syntax::Name(identifierName_));
}

void TypeAliasTag::StoreIdentifier(syntax::Span span, std::u16string_view text) {
    identifierName_ = SharedString::Make(text);
    identifierStart_ = span.Start();
}

bool TypeAliasTag::IsImportType(SharedString& importedType, SharedString& importedFrom) const {
    importedType = SharedString();
    importedFrom = SharedString();
    return false;
}

std::u16string TemplateTag::ToString() const {
    std::u16string result(u"@");
    result.append(Name().View());
    if (!IdentifierName().IsEmpty())
        result.append(u" ").append(IdentifierName().View());
    if (!TypeName().IsEmpty())
        result.append(u" of ").append(TypeName().View());
    if (!IsWhiteSpaceOnly(Text().View()))
        result.append(u" ").append(Text().View());
    return result;
}

void TemplateTag::Parse(DocParser& p) {
    std::u16string_view word;
    syntax::Span span;
    if (!p.TryReadWord(word, span))
        return;
    StoreIdentifier(span, word);
    const auto outer = p.TokenizerState;
    if (!p.TryReadWord(u"of"))
        return;
    const auto inner = p.TokenizerState;
    p.SkipWhitespace();
    DocToken token;
    if (p.Tokenizer.TryReadTypeNames(p.TokenizerState, token)) {
        StoreTypes(p, token);
        return;
    }
    p.TokenizerState = inner;
    p.TokenizerState = outer;
}

TypeTag::TypeTag(std::u16string_view name, std::u16string_view typeText) {
    SetName(SharedString::Make(u"type"));
    StoreIdentifier(syntax::Span(0, 0), name);
    SetTypeName(SharedString::Make(typeText));
}

std::u16string TypeTag::ToString() const {
    std::u16string result(u"@");
    result.append(Name().View());
    if (!IdentifierName().IsEmpty())
        result.append(u" ").append(IdentifierName().View());
    if (!TypeName().IsEmpty())
        result.append(u" ").append(TypeName().View());
    if (!IsWhiteSpaceOnly(Text().View()))
        result.append(u" ").append(Text().View());
    return result;
}

void TypeTag::Parse(DocParser& p) {
    std::u16string_view identifier;
    syntax::Span span;
    if (!p.TryReadIdentifier(identifier, span))
        return;
    StoreIdentifier(span, identifier);
    const auto position = p.TokenizerState;
    const bool b1 = p.SkipWhitespace();
    const bool e = p.TryConsume(u"=");
    const bool b2 = p.SkipWhitespace();
    if (!b1 && !e && !b2) {
        p.TokenizerState = position;
        return;
    }
    const auto beforeType = p.TokenizerState;
    p.SkipWhitespace();
    DocToken token;
    if (p.Tokenizer.TryReadTypeNames(p.TokenizerState, token)) {
        StoreTypes(p, token);
        return;
    }
    p.TokenizerState = beforeType;
    p.TokenizerState = position;
}

syntax::Span TypeImportTag::ImportedTypeSpan() const noexcept {
    return importedTypeStart_ >= 0 ? syntax::Span(importedTypeStart_, importedType_.Length()) : syntax::Span::Invalid();
}

syntax::Span TypeImportTag::ImportedFromSpan() const noexcept {
    return importedFromStart_ >= 0 ? syntax::Span(importedFromStart_, importedFrom_.Length()) : syntax::Span::Invalid();
}

bool TypeImportTag::IsImportType(SharedString& importedType, SharedString& importedFrom) const {
    importedType = importedType_;
    importedFrom = importedFrom_;
    return !importedType_.IsNull() && !importedFrom_.IsNull();
}

std::u16string TypeImportTag::ToString() const {
    std::u16string result(u"@");
    result.append(Name().View());
    if (!IdentifierName().IsEmpty())
        result.append(u" ").append(IdentifierName().View());
    if (!IsWhiteSpaceOnly(Text().View()))
        result.append(u" ").append(Text().View());
    return result;
}

void TypeImportTag::Parse(DocParser& p) {
    std::u16string_view word;
    syntax::Span span;
    if (!p.TryReadWord(word, span))
        return;
    StoreIdentifier(span, word);
    importedType_ = IdentifierName();
    importedTypeStart_ = span.Start();
    const auto position = p.TokenizerState;
    if (!p.TryReadWord(u"from"))
        return;
    if (!text::IsBlank(p.Current())) {
        p.TokenizerState = position;
        return;
    }
    const auto beforeType = p.TokenizerState;
    p.SkipWhitespace();
    DocToken token;
    if (!p.Tokenizer.TryReadTypeNames(p.TokenizerState, token)) {
        p.TokenizerState = beforeType;
        p.TokenizerState = position;
        return;
    }
    importedFrom_ = p.GetOrAdd(p.GetSource(token.Span));
    importedFromStart_ = p.GetSpan(token.Span).Start();
    if (!text::IsBlank(p.Current()))
        return;
    if (!p.TryReadWord(u"as"))
        return;
    std::u16string_view alias;
    syntax::Span aliasSpan;
    if (p.TryReadWord(alias, aliasSpan))
        StoreIdentifier(aliasSpan, alias);
}

void TraceTag::SetExpressionParser(ExpressionParser parser) noexcept {
    expressionParser.store(parser, std::memory_order_release);
}

void TraceTag::Parse(DocParser& p) {
    p.SkipWhitespace();
    std::u16string_view run;
    syntax::Span span;
    if (!p.Consume([](char16_t c, int32_t) { return !text::IsWhiteSpace(c); }, run, span))
        return;
    const auto parse = expressionParser.load(std::memory_order_acquire);
    if (!parse || !p.Nodes)
        return;
    std::u16string code(run);
    code.push_back(u';');
    expression_ = parse(*p.Nodes, code, span.Start());
}

} // namespace quorvale::php::doccomments
