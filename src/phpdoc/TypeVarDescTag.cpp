/*
 * Reads a tag's type, variable and optional structured description from the parser, and writes the
 * tag back as text. Parse works in that order, each step starting where the previous one left the
 * tokenizer state; a failed attempt puts the state back so that its text is left for whoever reads
 * next. The structured step depends on the type stored earlier and replaces it with an array or
 * object shape, which may nest through recursion. Types go through the virtual SetTypeName, so a
 * derived tag can store another form than the one written.
 */
#include "phpdoc/TypeVarDescTag.h"

#include "phpdoc/DocParser.h"
#include "phpdoc/DocTextHelpers.h"
#include "text/Unicode.h"
#include "text/Utf.h"

#include <string>

namespace quorvale::php::doccomments {

using text::SharedString;

namespace {

// The shape of a structured description may nest; deeper than this is not
// taken as structure, so hostile comments cannot exhaust the stack.
constexpr int MaxStructuredDepth = 16;

bool ConsumeStructured(DocParser& p, std::u16string& description, bool& hasDescription, std::u16string& shape,
                       int depth);

} // namespace

// The length comes from the stored text, so the span holds only while that text equals the source.
// A start of -1 marks a type without a source position.
syntax::Span TypeVarDescTag::TypeNameSpan() const noexcept {
    const auto& type = TypeName();
    return typeNameStart_ >= 0 && !type.IsNull() ? syntax::Span(typeNameStart_, type.Length())
                                                 : syntax::Span::Invalid();
}

syntax::VariableNameRef TypeVarDescTag::Variable() const {
    if (variableName_.IsNull())
        return syntax::VariableNameRef();
    return syntax::VariableNameRef(VariableNameSpan(), syntax::VariableName(variableName_));
}

syntax::Span TypeVarDescTag::VariableNameSpan() const noexcept {
    // The extra one is for the "$", which the stored name lacks: «$count» starting at 20 gives a
    // span of length 6.
    return variableName_.IsNull() ? syntax::Span::Invalid() : syntax::Span(variableStart_, variableName_.Length() + 1);
}

void TypeVarDescTag::StoreTypes(DocParser& parser, const DocToken& token) {
    typeNameStart_ = parser.GetSpan(token.Span).Start();
    SetTypeName(parser.GetOrAdd(parser.GetSource(token.Span)));
}

// The array test comes first, so «object[]» and «array|object» both give "array". When the result
// is false, `prefix` is left untouched.
bool TypeVarDescTag::CanBeWordPressStructuredType(const SharedString& typeName, std::u16string_view& prefix) {
    if (typeName.IsNull())
        return false;
    const std::u16string_view text = typeName.View();
    if (text.find(u"array") != std::u16string_view::npos || text.find(u"[]") != std::u16string_view::npos) {
        prefix = u"array";
        return true;
    }
    if (text.find(u"object") != std::u16string_view::npos || text::ContainsIgnoreAsciiCase(text, u"stdclass")) {
        prefix = u"object";
        return true;
    }
    return false;
}

void TypeVarDescTag::Parse(DocParser& p) {
    bool optionalMarker = false;
    bool typeStored = false;
    auto& tokenizer = p.Tokenizer;

    // 1. The type.
    {
        const auto p0 = p.TokenizerState;
        DocToken token;
        if (tokenizer.TryReadTypeNames(p.TokenizerState, token)) {
            // In «optional $x int» the first word reads like a type but is only a marker. It stays
            // consumed, and step 2 then looks for the real type after the variable.
            if (HasVariable() && p.GetSource(token.Span) == u"optional") {
                optionalMarker = true;
            } else {
                StoreTypes(p, token);
                typeStored = true;
            }
        } else {
            p.TokenizerState = p0;
        }
    }

    // 2. The variable, and a type written after it.
    if (HasVariable()) {
        p.SkipWhitespace();
        // Saved ahead of the "&" and the dots, so that both go back to the description when no
        // variable follows them.
        const auto p1 = p.TokenizerState;
        // «&$x» and «&...$x» document a by-reference parameter: the "&" is
        // skipped so that the variable is not lost to the description.
        p.TryConsume(u"&");
        if (AllowsVariadic()) {
            const auto beforeDots = p.TokenizerState;
            std::u16string_view dots;
            syntax::Span dotsSpan;
            // The predicate stops after three dots. Fewer than three are no variadic marker, and
            // the state returns to the first of them.
            if (!p.Consume([](char16_t c, int32_t i) { return c == u'.' && i < 3; }, dots, dotsSpan) ||
                dots.size() != 3)
                p.TokenizerState = beforeDots;
        }
        std::u16string_view variable;
        syntax::Span variableSpan;
        if (!p.TryReadVariableName(variable, variableSpan)) {
            p.TokenizerState = p1;
        } else {
            variableName_ = p.GetOrAdd(variable.substr(1));
            variableStart_ = variableSpan.Start();
            // A type after the variable is tried only when none came before it. In «$x
            // (int|string) text» the parenthesis marks the type, whereas in «$x int text» the word
            // stays in the description unless "optional" came first.
            if (!typeStored && text::IsBlank(p.Current())) {
                auto readTypeAfter = [&]() {
                    const auto saved = p.TokenizerState;
                    p.SkipWhitespace();
                    DocToken token;
                    if (tokenizer.TryReadTypeNames(p.TokenizerState, token)) {
                        StoreTypes(p, token);
                        return true;
                    }
                    p.TokenizerState = saved;
                    return false;
                };
                // The lookahead runs on a copy of the state, so the blanks stay unread if no type
                // is taken.
                auto afterBlanks = p.TokenizerState;
                tokenizer.TryReadWhitespace(afterBlanks);
                bool done = false;
                if (p.Lookup(afterBlanks) == u'(')
                    done = readTypeAfter();
                if (!done && optionalMarker)
                    readTypeAfter();
            }
        }
    }

    // 3. The WordPress-style structured description.
    std::u16string_view prefix;
    if (AllowsStructuredType() && CanBeWordPressStructuredType(TypeName(), prefix)) {
        // A tag without a variable may still have a name written before the brace. It is read and
        // dropped, since the structure must start with "{".
        if (!HasVariable()) {
            std::u16string_view variable;
            syntax::Span variableSpan;
            p.TryReadVariableName(variable, variableSpan);
        }
        std::u16string description;
        std::u16string shape;
        if (TryConsumeWordPressStructuredType(p, description, shape)) {
            // The combined type no longer matches a stretch of source, so the start is cleared and
            // TypeNameSpan returns an invalid span.
            typeNameStart_ = -1;
            SetText(p.GetOrAdd(description));
            std::u16string type;
            // With the shape «{a:int}», a plain «array» becomes «array{a:int}», while «string[]»
            // keeps its text and becomes «string[]|array{a:int}».
            if (TypeName().View() == prefix) {
                type.append(prefix).append(shape);
            } else {
                type.append(TypeName().View()).append(u"|").append(prefix).append(shape);
            }
            SetTypeName(p.GetOrAdd(type));
        }
    }
}

bool TypeVarDescTag::TryConsumeWordPressStructuredType(DocParser& p, std::u16string& description,
                                                       std::u16string& shape) {
    bool hasDescription = false;
    description.clear();
    shape.clear();
    return ConsumeStructured(p, description, hasDescription, shape, 0);
}

namespace {

// On success the state stands after the closing brace. On failure it is back where it was on entry
// and the outputs are cleared, so a caller can carry on as if nothing had been tried.
bool ConsumeStructured(DocParser& p, std::u16string& description, bool& hasDescription, std::u16string& shape,
                       int depth) {
    const auto p0 = p.TokenizerState;
    auto fail = [&]() {
        p.TokenizerState = p0;
        description.clear();
        hasDescription = false;
        shape.clear();
        return false;
    };
    // The outermost structure has depth 0, so depths 0 to 15 are accepted. A refused inner
    // structure leaves its entry with the bare type.
    if (depth >= MaxStructuredDepth)
        return fail();
    auto& tokenizer = p.Tokenizer;
    p.SkipWhitespace();
    if (p.Current() != u'{')
        return fail();
    tokenizer.TryConsume(p.TokenizerState, u'{');
    shape = u"{";
    int32_t lineStart = 0;
    bool afterLineBreak = false;
    bool entrySeen = false;
    int32_t indent = -1;
    int32_t counter = 0;
    for (;;) {
        if (!tokenizer.TryRead(p.TokenizerState))
            return fail();
        const auto kind = p.TokenizerState.Kind;
        const syntax::Span token = p.TokenizerState.Span;
        // Skipped without resetting `afterLineBreak`, so a tag behind the comment prefix still
        // counts as the first thing on its line.
        if (kind == DocTokenKind::DocPrefix)
            continue;
        if (kind == DocTokenKind::NewLine) {
            if (hasDescription && !entrySeen)
                description.append(p.GetSource(token));
            lineStart = token.End();
            afterLineBreak = true;
            continue;
        }
        // The first entry fixes the column, measured from the line's start with any prefix
        // included. If a line starts at 100 and its tag at 110, `indent` is 10, and later tags at
        // another column are treated as text.
        if (kind == DocTokenKind::Tag && afterLineBreak && (indent < 0 || token.Start() - lineStart == indent)) {
            // An entry: «@type T $key description».
            indent = token.Start() - lineStart;
            entrySeen = true;
            // A different tag in an entry's place rejects the whole structure, including the
            // entries already read.
            if (p.GetSource(token) != u"@type")
                return fail();
            p.SkipWhitespace();
            std::u16string entryType;
            {
                DocToken typeToken;
                const auto saved = p.TokenizerState;
                if (tokenizer.TryReadTypeNames(p.TokenizerState, typeToken)) {
                    entryType = p.GetSource(typeToken.Span);
                } else {
                    p.TokenizerState = saved;
                    entryType = u"mixed";
                }
            }
            p.SkipWhitespace();
            p.TryConsume(u"...");
            std::u16string_view variable;
            syntax::Span variableSpan;
            std::u16string key;
            bool hasKey = false;
            if (p.TryReadVariableName(variable, variableSpan)) {
                key = variable.substr(1);
                hasKey = true;
            } else if (p.Current() == u'$') {
                std::u16string_view digits;
                syntax::Span digitsSpan;
                p.Consume([](char16_t c, int32_t i) { return i == 0 ? c == u'$' : (c >= u'0' && c <= u'9'); }, digits,
                          digitsSpan);
                key = digits.substr(1);
                hasKey = true;
            }
            std::u16string_view prefix;
            // For «@type array $opts { ... }» the nested structure is read after the key and
            // folded into the type, as in «array{id:int}». Its own description is dropped.
            if (TypeVarDescTag::CanBeWordPressStructuredType(SharedString::Make(entryType), prefix)) {
                std::u16string nestedDescription;
                bool nestedHas = false;
                std::u16string nestedShape;
                if (ConsumeStructured(p, nestedDescription, nestedHas, nestedShape, depth + 1)) {
                    if (entryType == prefix)
                        entryType = std::u16string(prefix) + nestedShape;
                    else
                        entryType += u"|" + std::u16string(prefix) + nestedShape;
                }
            }
            if (hasKey) {
                shape.append(key);
            } else {
                // Only entries without a key advance the counter: «int $a», «string», «bool» give
                // «{a:int,0:string,1:bool}».
                shape.append(text::AsciiToUtf16(std::to_string(counter)));
                ++counter;
            }
            shape.append(u":").append(entryType).append(u",");
            continue;
        }
        afterLineBreak = false;
        std::u16string_view tokenText = p.GetSource(token);
        std::u16string_view trimmed = text::TrimWhiteSpace(tokenText);
        if (trimmed == u"}") {
            // A shape needs an entry: «{@link ...}» or a one-line «{ ... }» is
            // a description, not an empty array shape.
            if (!entrySeen)
                return fail();
            // Each entry appends a comma, so the last one is removed before closing: «{id:int,»
            // becomes «{id:int}».
            while (!shape.empty() && shape.back() == u',')
                shape.pop_back();
            shape.push_back(u'}');
            if (hasDescription)
                description = std::u16string(text::TrimWhiteSpace(description));
            return true;
        }
        // Text before the first entry forms the description; text after an entry is skipped.
        if (!entrySeen) {
            description.append(tokenText);
            hasDescription = true;
        }
    }
}

} // namespace

// Rebuilds the tag from its stored parts, so a structured description appears as its shape. With
// neither type nor variable it falls back to the common form.
std::u16string TypeVarDescTag::ToString() const {
    const bool hasVariableText = HasVariable() && !variableName_.IsNull();
    if (TypeName().IsNull() && !hasVariableText)
        return CommonForm();
    std::u16string result(u"@");
    result.append(Name().View());
    if (!TypeName().IsEmpty())
        result.append(u" ").append(TypeName().View());
    if (hasVariableText)
        result.append(u" $").append(variableName_.View());
    if (!IsWhiteSpaceOnly(Text().View()))
        result.append(u" ").append(TrimEndWhiteSpace(Text().View()));
    return result;
}

// Writes the name and type only, leaving the description out.
std::u16string ExceptionTag::ToString() const {
    std::u16string result(u"@");
    result.append(Name().View()).append(u" ").append(TypeName().View());
    return result;
}

// «Foo» is stored as «callable(Foo $this)». An empty type is stored as missing, not wrapped, so
// checks for a missing type still work.
void ParamClosureThisTag::SetTypeName(SharedString typeName) {
    if (typeName.IsEmpty()) {
        TypeVarDescTag::SetTypeName(SharedString());
        return;
    }
    std::u16string text(u"callable(");
    text.append(typeName.View()).append(u" $this)");
    TypeVarDescTag::SetTypeName(SharedString::Make(text));
}

} // namespace quorvale::php::doccomments
