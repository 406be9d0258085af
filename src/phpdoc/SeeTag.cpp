#include "phpdoc/SeeTag.h"

#include "phpdoc/DocParser.h"
#include "text/Unicode.h"

namespace quorvale::php::doccomments {

syntax::Span SeeTag::TextSpan() const noexcept {
    return textStart_ >= 0 && !Text().IsNull() ? syntax::Span(textStart_, Text().Length()) : syntax::Span::Invalid();
}

std::u16string SeeTag::ToString() const {
    std::u16string result(u"@");
    result.append(Name().View()).append(u" ").append(Text().View());
    while (!result.empty() && text::IsWhiteSpace(result.back()))
        result.pop_back();
    return result;
}

void SeeTag::Parse(DocParser& parser) {
    parser.SkipWhitespace();
    textStart_ = parser.CurrentEnd();
}

bool SeeTag::ParseSee(std::u16string_view text, int32_t offset, std::u16string& description, syntax::Span& urlSpan,
                      syntax::QualifiedNameRef& className, syntax::NameRef& memberName,
                      syntax::QualifiedNameRef& functionName, syntax::QualifiedNameRef& name) {
    description.clear();
    urlSpan = syntax::Span::Invalid();
    className = syntax::QualifiedNameRef();
    memberName = syntax::NameRef();
    functionName = syntax::QualifiedNameRef();
    name = syntax::QualifiedNameRef();

    DocTokenizerState start;
    start.AtLineStart = false;
    auto parser = DocParser::Create(text, offset, start);
    auto& p = *parser;
    p.SkipWhitespace();
    const auto p0 = p.TokenizerState;

    syntax::QualifiedName qualified;
    syntax::Span qualifiedSpan;
    auto readMember = [&]() {
        std::u16string_view identifier;
        syntax::Span identifierSpan;
        if (p.TryReadIdentifier(identifier, identifierSpan))
            memberName = syntax::NameRef(identifierSpan, syntax::Name(identifier));
        else
            memberName = syntax::NameRef(syntax::Span(p.CurrentEnd(), 0), syntax::Name::EmptyBaseName());
    };

    if (p.TryReadWord(u"function")) {
        p.SkipWhitespace();
        if (!p.TryReadFQN(qualified, qualifiedSpan))
            return false;
        if (p.TryConsume(u"::")) {
            className = syntax::QualifiedNameRef(qualifiedSpan, qualified);
            std::u16string_view identifier;
            syntax::Span identifierSpan;
            if (p.TryReadIdentifier(identifier, identifierSpan))
                memberName = syntax::NameRef(identifierSpan, syntax::Name(identifier));
        } else {
            functionName = syntax::QualifiedNameRef(qualifiedSpan, qualified);
        }
        p.TryConsume(u"()");
        p.SkipWhitespace();
    } else if (p.TryReadWord(u"class")) {
        p.SkipWhitespace();
        if (!p.TryReadFQN(qualified, qualifiedSpan))
            return false;
        className = syntax::QualifiedNameRef(qualifiedSpan, qualified);
    } else {
        std::u16string_view word;
        syntax::Span wordSpan;
        if (!p.TryReadWord(word, wordSpan))
            return false;
        const size_t scheme = word.find(u"://");
        if ((scheme != std::u16string_view::npos && scheme >= 1) || word.find(u'.') != std::u16string_view::npos) {
            urlSpan = wordSpan;
        } else {
            p.TokenizerState = p0;
            if (!p.TryReadFQN(qualified, qualifiedSpan))
                return false;
            if (p.TryConsume(u"::")) {
                className = syntax::QualifiedNameRef(qualifiedSpan, qualified);
                readMember();
                p.TryConsume(u"()");
            } else if (p.TryConsume(u"()")) {
                functionName = syntax::QualifiedNameRef(qualifiedSpan, qualified);
            } else {
                name = syntax::QualifiedNameRef(qualifiedSpan, qualified);
            }
        }
    }
    p.SkipWhitespace();
    syntax::Span rest;
    description = std::u16string(text::TrimWhiteSpace(p.ReadAllText(rest)));
    return true;
}

syntax::NameRef MethodRefTag::FunctionName() const {
    return syntax::NameRef(syntax::Span(referencedStart_, referenced_.Length()), syntax::Name(referenced_.View()));
}

std::u16string MethodRefTag::ToString() const {
    std::u16string result(u"@");
    result.append(Name().View()).append(u" ").append(referenced_.View()).append(u" ").append(Text().View());
    return result;
}

void MethodRefTag::Parse(DocParser& parser) {
    std::u16string_view word;
    syntax::Span span;
    if (parser.TryReadWord(word, span)) {
        referenced_ = text::SharedString::Make(word);
        referencedStart_ = span.Start();
    } else {
        referenced_ = text::SharedString::EmptyString();
        referencedStart_ = this->Span().Start();
    }
}

} // namespace quorvale::php::doccomments
