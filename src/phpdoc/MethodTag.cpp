/*
 * Reads the text of a method tag into modifiers, return type, name and parameters, building syntax
 * nodes for the parameters and their default values. Parse works from left to right through
 * optional steps; where a step may misread its input, it saves the tokenizer state and restores it
 * if the result does not fit. ParseParam handles one parameter and passes its default text to
 * TryParseInitValue. Names and types are kept with their start positions, from which the span
 * methods answer later, so those are meaningful only after Parse.
 */
#include "phpdoc/MethodTag.h"

#include "phpdoc/ConsumeTypeNameHelper.h"
#include "phpdoc/DocParser.h"
#include "phpdoc/DocTextHelpers.h"
#include "phpdoc/TypeRefFactory.h"
#include "syntax/TranslatedQualifiedName.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/Literals.h"
#include "syntax/ast/TypeRefs.h"
#include "text/Unicode.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

namespace quorvale::php::doccomments {

using namespace syntax::ast;

namespace {

bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}
bool IsAsciiLetter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
bool IsIdentifierStart(char16_t c) {
    return IsAsciiLetter(c) || c == u'_';
}

// [sign] digits, white space around.
bool TryParseInteger(std::u16string_view text, int64_t& value) {
    text = text::TrimWhiteSpace(text);
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    // Rejects empty text and a sign without digits.
    if (i == text.size())
        return false;
    uint64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        if (!IsDigit(text[i]))
            return false;
        const uint64_t digit = static_cast<uint64_t>(text[i] - u'0');
        // Tests before multiplying, so that magnitude * 10 + digit cannot wrap round in 64 bits.
        if (magnitude > (UINT64_MAX - digit) / 10)
            return false;
        magnitude = magnitude * 10 + digit;
    }
    if (negative) {
        if (magnitude > static_cast<uint64_t>(INT64_MAX) + 1)
            return false;
        // The smallest value has a magnitude one above INT64_MAX, which cannot be cast and then
        // negated, so it is written directly.
        value = magnitude == static_cast<uint64_t>(INT64_MAX) + 1 ? INT64_MIN : -static_cast<int64_t>(magnitude);
    } else {
        // A larger number fails here, and TryParseInitValue then tries it as a double:
        // 9223372036854775808 becomes a DoubleLiteral.
        if (magnitude > static_cast<uint64_t>(INT64_MAX))
            return false;
        value = static_cast<int64_t>(magnitude);
    }
    return true;
}

// [sign] digits [. digits] [e [sign] digits], at least one digit before the
// exponent; no hexadecimal, no infinity or NaN words.
bool TryParseDouble(std::u16string_view text, double& value) {
    // The text is checked character by character and copied to a narrow buffer, so strtod sees
    // only the accepted grammar and not the wider set of forms it would take by itself.
    text = text::TrimWhiteSpace(text);
    std::string ascii;
    size_t i = 0;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        ascii.push_back(static_cast<char>(text[i++]));
    size_t digits = 0;
    while (i < text.size() && IsDigit(text[i])) {
        ascii.push_back(static_cast<char>(text[i++]));
        ++digits;
    }
    if (i < text.size() && text[i] == u'.') {
        ascii.push_back('.');
        ++i;
        while (i < text.size() && IsDigit(text[i])) {
            ascii.push_back(static_cast<char>(text[i++]));
            ++digits;
        }
    }
    // Digits on either side of the point count, so ".5" and "5." pass while a lone "." does not.
    if (digits == 0)
        return false;
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        ascii.push_back('e');
        ++i;
        if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
            ascii.push_back(static_cast<char>(text[i++]));
        size_t exponentDigits = 0;
        while (i < text.size() && IsDigit(text[i])) {
            ascii.push_back(static_cast<char>(text[i++]));
            ++exponentDigits;
        }
        if (exponentDigits == 0)
            return false;
    }
    if (i != text.size())
        return false;
    errno = 0;
    char* end = nullptr;
    value = std::strtod(ascii.c_str(), &end);
    // Isfinite turns away values too large for a double, such as "1e999", for which strtod returns
    // infinity.
    return end && *end == '\0' && std::isfinite(value);
}

// «array()» with only blanks inside, any letter case.
bool IsEmptyLongArray(std::u16string_view text) {
    if (text.size() < 7 || !EqualsIgnoreAsciiCase(text.substr(0, 5), u"array"))
        return false;
    size_t i = 5;
    while (i < text.size() && text::IsWhiteSpace(text[i]))
        ++i;
    if (i >= text.size() || text[i] != u'(')
        return false;
    ++i;
    while (i < text.size() && text::IsWhiteSpace(text[i]))
        ++i;
    // Requiring the closing parenthesis to be the last character also keeps the index in range, as
    // the size is compared first.
    return i + 1 == text.size() && text[i] == u')';
}

} // namespace

// The length comes from the stored type text, which Parse takes unchanged from the source. The
// span is invalid when no type name was recorded.
syntax::Span MethodTag::TypeNameSpan() const noexcept {
    return typeNameStart_ >= 0 && !typeName_.IsNull() ? syntax::Span(typeNameStart_, typeName_.Length())
                                                      : syntax::Span::Invalid();
}

syntax::Span MethodTag::MethodNameSpan() const noexcept {
    return methodNameStart_ >= 0 ? syntax::Span(methodNameStart_, methodName_.Length()) : syntax::Span::Invalid();
}

std::u16string MethodTag::ToString() const {
    std::u16string result(u"@");
    result.append(Name().View()).append(u" ").append(methodName_.View()).append(u"()\n").append(Text().View());
    return result;
}

// Returns null for empty or unrecognised text. The order of tests matters: the keywords must come
// before the constant branch at the end, which would otherwise take "true" as a constant name.
Expression* MethodTag::TryParseInitValue(NodeArena& arena, syntax::Span span, std::u16string_view text) {
    if (text.empty())
        return nullptr;
    if (EqualsIgnoreAsciiCase(text, u"null"))
        return arena.New<NullLiteral>(span.Start());
    if (text == u"[]")
        return ArrayEx::CreateArray(arena, span, {}, true);
    if (text == u"\"\"" || text == u"''")
        return StringLiteral::Create(arena, span, u"");
    if (EqualsIgnoreAsciiCase(text, u"true"))
        return arena.New<BoolLiteral>(span.Start(), true);
    if (EqualsIgnoreAsciiCase(text, u"false"))
        return arena.New<BoolLiteral>(span.Start(), false);
    // The items of a non-empty array are not parsed: "[1, 2]" gives an array node without items
    // whose span still covers the whole text.
    if (text.front() == u'[' && text.back() == u']')
        return ArrayEx::CreateArray(arena, span, {}, true);
    if (IsEmptyLongArray(text))
        return ArrayEx::CreateArray(arena, span, {}, false);
    int64_t integer = 0;
    // Integers go first because the double grammar accepts "5" as well.
    if (TryParseInteger(text, integer))
        return arena.New<LongIntLiteral>(span, integer, Literal::DetermineNumberLiteralFlags(text));
    double real = 0;
    if (TryParseDouble(text, real))
        return arena.New<DoubleLiteral>(span, real, Literal::DetermineNumberLiteralFlags(text));
    // The size test keeps a single quote character from serving as both opening and closing quote.
    // The content between the quotes is passed on as written, with no escapes resolved here.
    if (text.size() >= 2 && (text.front() == u'"' || text.front() == u'\'') && text.back() == text.front())
        return StringLiteral::Create(arena, span, text.substr(1, text.size() - 2));
    // Tested after string literals, so that a quoted "a::b" stays a string. For "Foo::BAR"
    // starting at 10, the class span is 10 to 13 and the constant starts at 10 + 3 + 2 = 15.
    if (const size_t colons = text.find(u"::"); colons != std::u16string_view::npos) {
        const auto className = text.substr(0, colons);
        const auto constant = text.substr(colons + 2);
        auto* target = arena.New<ClassTypeRef>(syntax::Span(span.Start(), static_cast<int32_t>(colons)),
                                               syntax::QualifiedName::Parse(className, false));
        return arena.New<DirectClassConstUse>(
            span, target, syntax::VariableName(constant),
            syntax::Span(span.Start() + static_cast<int32_t>(colons) + 2, static_cast<int32_t>(constant.size())));
    }
    if (IsIdentifierStart(text.front()))
        return arena.New<GlobalConstUse>(
            span, syntax::TranslatedQualifiedName(syntax::QualifiedName::Parse(text, false), span));
    return nullptr;
}

// Reads type, "...", "&", variable and default, in that order. Each part is optional, so a node
// comes back even when nothing was found, and the caller must sort out that case. The parser's
// Nodes must not be null.
FormalParam* MethodTag::ParseParam(DocParser& p, int32_t start) {
    auto& tokenizer = p.Tokenizer;
    TypeRef* type = nullptr;
    {
        const auto saved = p.TokenizerState;
        p.SkipWhitespace();
        DocToken token;
        if (tokenizer.TryReadTypeNames(p.TokenizerState, token))
            type = TypeRefFactory::FromToken(p, token);
        else
            p.TokenizerState = saved;
    }
    p.SkipWhitespace();
    uint8_t flags = 0;
    std::u16string_view run;
    syntax::Span runSpan;
    // The predicate takes up to four dots so that exactly three can be told from a longer run;
    // only three mark the parameter as variadic.
    if (p.Consume([](char16_t c, int32_t i) { return c == u'.' && i < 4; }, run, runSpan) && run.size() == 3) {
        flags |= FormalParam::IsVariadic;
        p.SkipWhitespace();
    }
    if (p.TryConsume(u"&"))
        flags |= FormalParam::IsByRef;
    std::u16string_view variable;
    syntax::Span variableSpan;
    syntax::VariableName name(text::SharedString::EmptyString());
    syntax::Span nameSpan(0, 0);
    if (p.TryReadVariableName(variable, variableSpan)) {
        // The name is stored without its "$", while nameSpan still includes it.
        name = syntax::VariableName(p.GetOrAdd(variable.substr(1)));
        nameSpan = variableSpan;
    }
    p.SkipWhitespace();
    Expression* defaultValue = nullptr;
    if (p.TryConsume(u"=")) {
        p.SkipWhitespace();
        std::u16string_view value;
        syntax::Span valueSpan;
        // A bracketed value is tried first, because the reading below would stop at the comma in
        // "[1, 2]".
        bool read = p.TryConsumeEnclosed(u'[', u']', value, valueSpan);
        if (!read) {
            // Up to the next "," or ")" outside parentheses, so that «array()»
            // and call-like defaults keep their own closing parenthesis.
            int32_t depth = 0;
            read = p.Consume(
                [&depth](char16_t c, int32_t) {
                    // For "array(), $b" the depth rises to 1 and returns to 0, and the comma then
                    // ends the value as "array()". The count carries over between calls through
                    // the captured reference.
                    if (c == u'(') {
                        ++depth;
                    } else if (c == u')') {
                        if (depth == 0)
                            return false;
                        --depth;
                    } else if (c == u',' && depth == 0) {
                        return false;
                    }
                    return true;
                },
                value, valueSpan);
        }
        if (read)
            defaultValue = TryParseInitValue(*p.Nodes, valueSpan, value);
    }
    const int32_t end = p.CurrentEnd();
    // Taking the larger bound keeps the span from having a negative length when nothing was read.
    const syntax::Span span = syntax::Span::FromBounds(start, std::max(start, end));
    syntax::VariableNameRef nameRef(nameSpan, name);
    if (span == nameSpan && !type && flags == 0 && !defaultValue)
        return p.Nodes->New<FormalParam>(span, name);
    return p.Nodes->New<FormalParamEx>(span, nameRef, type, flags, defaultValue, syntax::PhpMemberAttributes{},
                                       nullptr);
}

void MethodTag::Parse(DocParser& p) {
    auto& tokenizer = p.Tokenizer;
    // 1. Modifiers.
    for (;;) {
        // Only the first "static" is a modifier. In "static static make()" the second one is left
        // for the return type step, which sets ReturnsStatic.
        if (!(flags_ & Static) && p.TryReadWord(u"static"))
            flags_ |= Static;
        else if (p.TryReadWord(u"public"))
            flags_ |= Public;
        else if (p.TryReadWord(u"private"))
            flags_ |= Private;
        else if (p.TryReadWord(u"protected"))
            flags_ |= Protected;
        else
            break;
    }
    // Sets the flag only; no type name is recorded for "$this".
    if (p.TryReadWord(u"$this"))
        flags_ |= ReturnsStatic;

    // 2. The return type, unless the type is the name itself.
    {
        const auto saved = p.TokenizerState;
        p.SkipWhitespace();
        DocToken token;
        bool read = tokenizer.TryReadTypeNames(p.TokenizerState, token);
        // A "(" directly after the type means the reader has swallowed the method name. For
        // "foo()" the state is restored and "foo" is read again as the name further down.
        if (read && p.Current() == u'(') {
            // «Foo &bar()» measures as the intersection «Foo &bar»; the part
            // before the last "&" is then the type and "&" marks a reference.
            read = false;
            const auto typeText = p.GetSource(token.Span);
            // The last "&" is the one next to the name: in "A&B &bar()" the type is "A&B".
            const size_t amp = typeText.rfind(u'&');
            if (amp != std::u16string_view::npos && amp > 0) {
                auto prefix = typeText.substr(0, amp);
                while (!prefix.empty() && text::IsBlank(prefix.back()))
                    prefix.remove_suffix(1);
                const auto measured = ConsumeTypeNameHelper::Measure(prefix);
                // The part before "&" must be one type from its first to its last character; that
                // is why trailing blanks were removed before measuring. Otherwise the whole
                // reading is dropped.
                if (measured && measured->Start() == 0 && measured->Length() == static_cast<int32_t>(prefix.size())) {
                    token.Span = syntax::Span(token.Span.Start(), measured->Length());
                    p.TokenizerState.Kind = DocTokenKind::Text;
                    // Moves the position back to the end of the shortened type. For "Foo &bar()"
                    // that is right after "Foo", so the by-reference step finds the "&".
                    p.TokenizerState.Span = token.Span;
                    p.TokenizerState.AtLineStart = false;
                    read = true;
                }
            }
        }
        if (!read) {
            p.TokenizerState = saved;
        } else {
            typeNameStart_ = p.GetSpan(token.Span).Start();
            typeName_ = p.GetOrAdd(p.GetSource(token.Span));
            if (typeName_.View() == u"static")
                flags_ |= ReturnsStatic;
        }
    }

    // 3. By reference.
    p.SkipWhitespace();
    if (p.TryConsume(u"&"))
        flags_ |= ReturnsReference;

    // 4. «name()» written as one word: the name, and nothing more is read.
    bool nameWithParentheses = false;
    {
        const auto saved = p.TokenizerState;
        std::u16string_view word;
        syntax::Span wordSpan;
        // A list with content does not match: in "foo(int $a)" the word is "foo(int", so the state
        // is restored and the list is read below. On a match parameters_ is left unset.
        if (p.TryReadWord(word, wordSpan) && word.size() >= 2 && word.ends_with(u"()")) {
            methodName_ = p.GetOrAdd(word.substr(0, word.size() - 2));
            methodNameStart_ = wordSpan.Start();
            nameWithParentheses = true;
        } else {
            p.TokenizerState = saved;
        }
    }

    // 5. and 6. The name and its parameter list.
    if (!nameWithParentheses) {
        p.SkipWhitespace();
        // Holds the end of the last part that was accepted, and the state is set to it at the end
        // of this block.
        auto position = p.TokenizerState;
        std::u16string_view identifier;
        syntax::Span identifierSpan;
        if (!p.Consume([](char16_t c, int32_t i) { return IsIdentifierStart(c) || (i > 0 && IsDigit(c)); }, identifier,
                       identifierSpan)) {
            p.TokenizerState = position;
        } else {
            methodName_ = p.GetOrAdd(identifier);
            methodNameStart_ = identifierSpan.Start();
            // From here on, a list that fails to close returns the reader to just after the name,
            // so its text is not consumed.
            position = p.TokenizerState;
            if (p.Current() == u'(') {
                tokenizer.TryConsume(p.TokenizerState, u'(');
                std::vector<FormalParam*> parameters;
                bool closed = false;
                // Parameters can only be built with an arena. Without one the list is not read and
                // is treated like an unclosed one.
                if (p.Nodes) {
                    for (;;) {
                        parameters.push_back(ParseParam(p, p.GetSpan(p.TokenizerState.Span).Start()));
                        if (p.Current() == u')') {
                            tokenizer.TryConsume(p.TokenizerState, u')');
                            closed = true;
                            break;
                        }
                        // Anything other than "," or ")" after a parameter ends the loop with
                        // closed still false.
                        if (p.Current() != u',')
                            break;
                        tokenizer.TryConsume(p.TokenizerState, u',');
                    }
                }
                if (closed) {
                    position = p.TokenizerState;
                    // «()» reads one parameter without a name; it is no parameter.
                    if (parameters.size() == 1 && parameters[0]->Name().View().empty() && !parameters[0]->TypeHint() &&
                        !parameters[0]->DefaultValue() && parameters[0]->ParamFlags() == 0)
                        parameters.clear();
                    parameters_ = std::move(parameters);
                } else {
                    // An unclosed list still leaves an empty parameter list, whereas a name with
                    // no "(" after it leaves parameters_ unset.
                    parameters_.emplace();
                }
            }
            p.TokenizerState = position;
        }
    }

    // 7. A trailing "static".
    if (!(flags_ & Static) && p.TryReadWord(u"static"))
        flags_ |= Static;
}

} // namespace quorvale::php::doccomments
