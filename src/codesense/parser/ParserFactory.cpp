/*
 * Turns a caret offset in a PHP document into a node record that says which name, type, path, tag
 * or string lies there and which span it covers. FindNodeAt picks the token at the caret, tries
 * include paths, quoted type names and a lone dollar sign on the raw text, then hands comments and
 * PHPDoc to their own finders and other tokens to the caret grammar, with fallbacks for completion
 * and string literals. Results go through Make, which pairs the fields with a context full of
 * plain pointers and an owner that keeps the file's unit, scope and arena alive. A null result
 * means nothing was recognised.
 */
#include "codesense/parser/ParserFactory.h"

#include "codesense/parser/FindScopeVisitor.h"
#include "codesense/parser/Language.h"
#include "codesense/parser/NodeInfo.h"
#include "codesense/parser/Parser.h"
#include "codesense/parser/QualifiedNameExtension.h"
#include "nodes/GlobalCodeNode.h"
#include "nodes/RoutineFactory.h"
#include "phpdoc/DefaultTypeNameFactory.h"
#include "phpdoc/DocBlock.h"
#include "phpdoc/MethodTag.h"
#include "phpdoc/SeeTag.h"
#include "phpdoc/SimpleTags.h"
#include "phpdoc/TypeAliasTag.h"
#include "phpdoc/TypeNameParserMethods.h"
#include "phpdoc/TypeVarDescTag.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/NodeArena.h"
#include "syntax/ast/Statements.h"
#include "syntax/ast/TypeRefs.h"
#include "syntax/lexer/TokensBuffer.h"
#include "text/Exceptions.h"
#include "text/Unicode.h"

namespace quorvale::php::codesense::parser {

namespace ast = syntax::ast;
using implementation::NodeInfo;
using implementation::RecognizedNode;
using Kind = languageserver::protocol::NodeKind;
using syntax::QualifiedName;
using syntax::Span;
using syntax::TokenCategory;
using syntax::Tokens;

namespace {

// Given to a name whose written form does not settle its kind, such as a bare word after "@see",
// and also to an empty word where a name could still be typed.
constexpr Kind FunctionTypeConstant = static_cast<Kind>(56);
// Given to a member written after "::" when the text does not show its kind: ResolveSymbolByName
// uses it for "Foo::bar" but Kind::Method for "Foo::bar()".
constexpr Kind AnyMember = static_cast<Kind>(554);

/// What a result keeps alive: the file's unit, the routines and naming
/// context of the scope, and the recognition's synthetic nodes.
struct Recognition {
    // Members are destroyed in reverse order, so the unit is released last, after the scope and
    // the arena. Keep it first: the scope carries declarations found under the file's root.
    std::shared_ptr<const void> Unit;
    FindScopeVisitor::Scope Scope;
    ast::NodeArena Arena;
};

std::shared_ptr<const ICodeSenseNodeInfo> Make(const CodeSenseContext& context, NodeInfo::Fields fields,
                                               std::shared_ptr<const void> owner) {
    // The context is a set of plain pointers, so the owner passed here must be the object that
    // keeps their targets alive. A shared_ptr to Recognition converts to the untyped owner and
    // still destroys the right type.
    return std::make_shared<NodeInfo>(context, std::move(fields), std::move(owner));
}

std::u16string_view Slice(std::u16string_view text, Span span) {
    // An invalid span, a negative start or a start past the text gives an empty view, and a length
    // that runs too far is cut: on 10 characters, start 8 with length 5 gives the last 2. Callers
    // can pass token spans without checking bounds, but must cope with an empty view.
    if (!span.IsValid() || span.Start() < 0 || static_cast<std::size_t>(span.Start()) > text.size())
        return {};
    return text.substr(static_cast<std::size_t>(span.Start()),
                       std::min<std::size_t>(static_cast<std::size_t>(span.Length()),
                                             text.size() - static_cast<std::size_t>(span.Start())));
}

NodeInfo::Fields Element(std::u16string name, Span span, Kind kind, NodeUsage usage) {
    // TypeName and NameSpan stay at their defaults; callers that know the owning class or a
    // narrower last segment set them afterwards.
    NodeInfo::Fields fields;
    fields.ElementName = std::move(name);
    fields.ElementSpan = span;
    fields.NodeKind = kind;
    fields.Usage = usage;
    return fields;
}

/// The span of the text after the last backslash of a name written at `span`.
Span LastSegment(std::u16string_view written, Span span) {
    // For "A\Bc" written at 10 with length 4, the backslash is at index 1, so skip is 2 and the
    // result starts at 12 with length 2. A name without a backslash, or an invalid span, comes
    // back unchanged.
    const std::size_t slash = written.rfind(u'\\');
    if (slash == std::u16string_view::npos || !span.IsValid())
        return span;
    const auto skip = static_cast<int32_t>(slash + 1);
    return Span(span.Start() + skip, std::max(0, span.Length() - skip));
}

bool IsComment(TokenCategory category) noexcept {
    return category == TokenCategory::Comment || category == TokenCategory::LineComment;
}

bool IsAsciiNamePart(std::u16string_view part) noexcept {
    // An empty part or one that starts with a digit is no name. IsSingleQuotedTypeName lets an
    // empty last segment through by itself, before it calls this.
    if (part.empty() || (part.front() >= u'0' && part.front() <= u'9'))
        return false;
    for (char16_t c : part)
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_'))
            return false;
    return true;
}

/// The ASCII punctuation characters (connector, dash, open, close and other).
bool IsPunctuation(char16_t c) noexcept {
    // Symbols such as $, +, <, =, >, ^, | and ~ are not in the list, so they do not end the word
    // that FindNodeAtComment reads after "#".
    switch (c) {
    case u'!':
    case u'"':
    case u'#':
    case u'%':
    case u'&':
    case u'\'':
    case u'(':
    case u')':
    case u'*':
    case u',':
    case u'-':
    case u'.':
    case u'/':
    case u':':
    case u';':
    case u'?':
    case u'@':
    case u'[':
    case u'\\':
    case u']':
    case u'_':
    case u'{':
    case u'}':
        return true;
    default:
        return false;
    }
}

bool IsLineBreak(char16_t c) noexcept {
    // The Unicode line and paragraph separators count too; FindPhpDocKeyword stops its backward
    // scan at any of these four.
    return c == u'\r' || c == u'\n' || c == u'\u2028' || c == u'\u2029';
}

/// Receives the elements of a PHPDoc type expression; the first element at
/// the caret becomes the result.
class TypeNameVisitor final : public doccomments::DefaultTypeNameFactory<int, int> {
public:
    // The typeStart is the document offset of the type text, because the parser reports spans
    // relative to that text while the caret offset counts from the start of the document.
    TypeNameVisitor(const CodeSenseContext& context, int32_t typeStart, int32_t offset, int32_t flags)
        : context_(context), typeStart_(typeStart), offset_(offset), flags_(flags) {}

    int Type(int, Span span, std::u16string_view name, doccomments::TypeNameArray<int>) const override {
        // The returned int carries nothing; the visitor works only through result_, which
        // OfferTypeName fills.
        OfferTypeName(span, name);
        return 0;
    }

    int Literal(int, Span span, std::u16string_view text) const override {
        // Quoted strings and numbers are literals that name no symbol, and nothing is examined
        // once an element has been found. What remains of interest has the form "Class::MEMBER".
        if (result_ || text.empty() || text.front() == u'\'' || text.front() == u'"' ||
            (text.front() >= u'0' && text.front() <= u'9'))
            return 0;
        const std::size_t colons = text.find(u"::");
        // A literal without "::", or one that starts with it, has no class part to resolve.
        if (colons == std::u16string_view::npos || colons == 0)
            return 0;
        const std::u16string_view classPart = text.substr(0, colons);
        // With the type text at 20 and "Foo::BAR" at its start, colons is 3 and the member begins
        // at 20 + 0 + 3 + 2 = 25. A caret before 25 is tested against "Foo" alone.
        const int32_t memberStart = typeStart_ + span.Start() + static_cast<int32_t>(colons) + 2;
        if (offset_ < memberStart) {
            OfferTypeName(Span(span.Start(), static_cast<int32_t>(colons)), classPart);
            return 0;
        }
        const std::u16string_view member = text.substr(colons + 2);
        if (member.empty())
            return 0;
        NodeInfo::Fields fields =
            Element(std::u16string(member), Span(memberStart, static_cast<int32_t>(member.size())), Kind::ClassConstant,
                    NodeUsage::PhpDoc);
        // The class part is translated with the naming context of the scope, so the constant is
        // tied to the class that the written name refers to there, not to its bare spelling.
        fields.TypeName =
            QualifiedNameExtension::Translate(QualifiedName::Parse(classPart, false), context_.Naming, false);
        result_ = std::move(fields);
        return 0;
    }

    std::optional<NodeInfo::Fields>& Result() const noexcept { return result_; }

private:
    void OfferTypeName(Span span, std::u16string_view name) const {
        // The first element at the caret wins; later callbacks from the same parse must not
        // replace it.
        if (result_)
            return;
        const Span at(typeStart_ + span.Start(), span.Length());
        if (!ParserFactory::IsAt(offset_, at, flags_))
            return;
        NodeInfo::Fields fields = Element(Language::QualifiedNameString(QualifiedName::Parse(name, false), false), at,
                                          Kind::Type, NodeUsage::PhpDoc);
        // ElementSpan covers the whole written name, while NameSpan marks just the part after the
        // last backslash.
        fields.NameSpan = LastSegment(name, at);
        result_ = std::move(fields);
    }

    const CodeSenseContext& context_;
    int32_t typeStart_;
    int32_t offset_;
    int32_t flags_;
    // Mutable because the factory callbacks are const, yet have to record what they find.
    mutable std::optional<NodeInfo::Fields> result_;
};

/// The type text at `start` parsed for the element at the caret; null when
/// the caret is on no element of it.
std::shared_ptr<const ICodeSenseNodeInfo> TypeAt(const CodeSenseContext& context, std::u16string_view typeText,
                                                 int32_t start, int32_t offset, int32_t flags,
                                                 const std::shared_ptr<const void>& owner) {
    TypeNameVisitor visitor(context, start, offset, flags);
    int result = 0;
    // The context argument and the parse result are dummies, since the answer is read from the
    // visitor. It is moved out right after, while the visitor still exists.
    doccomments::TypeNameParserMethods<int, int>::Parse(typeText, &visitor, 0, result);
    if (!visitor.Result())
        return nullptr;
    return Make(context, std::move(*visitor.Result()), owner);
}

/// The span of a tag's name without its "@", read on over name characters
/// and backslashes.
Span AnnotationName(std::u16string_view text, Span nameSpan) {
    // The span includes the "@", so a length below 2 leaves no name at all.
    if (!nameSpan.IsValid() || nameSpan.Length() < 2)
        return Span::Invalid();
    // Reading goes on from the end of the parsed tag name. For "@ORM\Column" at 5 with a parsed
    // span of length 4, end moves from 9 to 16, and the result starts at 6 with length 16 - 5 - 1
    // = 10.
    auto end = static_cast<std::size_t>(nameSpan.End());
    while (end < text.size() && (text::IsLetter(text[end]) || text::IsDecimalDigit(text[end]) || text[end] == u'_' ||
                                 text[end] == u'-' || text[end] == u'\\'))
        ++end;
    return Span(nameSpan.Start() + 1, static_cast<int32_t>(end) - nameSpan.Start() - 1);
}

constexpr bool IsNameCharacter(char16_t c) noexcept {
    // These are accepted beside letters and digits, so that "Foo::bar()" is picked up as one word
    // and split later by ResolveSymbolByName.
    return c == u'_' || c == u'(' || c == u')' || c == u':';
}

} // namespace

bool ParserFactory::IsAt(int32_t position, Span span, int32_t flags) noexcept {
    if (!span.IsValid())
        return false;
    // The span is half open, and its end counts only with AfterElement. For start 10 and length 3,
    // positions 10 to 12 match under any flags and 13 needs the flag. An empty span therefore
    // matches only with the flag, at its own position.
    return (span.Start() <= position && position < span.End()) ||
           (position == span.End() && (flags & RecognitionFlags::AfterElement) != 0);
}

std::optional<ast::PseudoConstUse::Types> ParserFactory::IsPseudoConstant(const QualifiedName& name) {
    // A qualified name can't be one of these constants, so only a single unqualified segment is
    // compared.
    if (!name.IsSimpleName())
        return std::nullopt;
    using Types = ast::PseudoConstUse::Types;
    for (Types type : {Types::Line, Types::File, Types::Class, Types::Trait, Types::Function, Types::Method,
                       Types::Property, Types::Namespace, Types::Dir})
        if (ast::PseudoConstUse::TypeToDefaultString(type) == name.Name().View())
            return type;
    return std::nullopt;
}

// Decides from the token alone whether the caret grammar or a comment finder is worth trying.
// FindNodeAt asks it after the checks for paths, quoted type names and dollar signs, which work on
// tokens that are refused here.
bool ParserFactory::CanMatch(std::u16string_view text, const TokenInfo& token, int32_t flags) {
    switch (token.Category) {
    case TokenCategory::Comment:
        // Among block comments only PHPDoc has a finder.
        return token.Token == Tokens::T_DOC_COMMENT;
    case TokenCategory::LineComment:
        return true;
    case TokenCategory::Number:
    case TokenCategory::ScriptTags:
    case TokenCategory::Html:
        return false;
    case TokenCategory::String: {
        if (token.Token == Tokens::T_VARIABLE || token.Token == Tokens::T_DOLLAR ||
            token.Token == Tokens::T_NS_SEPARATOR)
            return true;
        // An empty single-quoted literal or a lone opening quote passes. FindNodeAt admits the
        // remaining T_CONSTANT_ENCAPSED_STRING tokens through a test of its own.
        const std::u16string_view written = Slice(text, token.Span);
        return written == u"''" || written == u"'";
    }
    default:
        // A semicolon names nothing, but in completion mode the caret in front of it can be where
        // a new element is typed.
        return token.Token != Tokens::T_INLINE_HTML && token.Token != Tokens::T_OPEN_TAG &&
               (token.Token != Tokens::T_SEMI || (flags & RecognitionFlags::Completion) != 0);
    }
}

bool ParserFactory::IsDollarInDoubleQuotedString(std::u16string_view text, int32_t offset, const TokenInfo& token) {
    if ((token.Token != Tokens::T_CONSTANT_ENCAPSED_STRING && token.Token != Tokens::T_ENCAPSED_AND_WHITESPACE) ||
        token.Span.Length() <= 0)
        return false;
    // The character of interest is the one just typed, left of the caret. For "a$" in double
    // quotes starting at 10, a caret at 13 looks at 12 and finds the dollar sign.
    const int32_t before = offset - 1;
    if (before < token.Span.Start() || before >= token.Span.End() || before < 0 ||
        static_cast<std::size_t>(before) >= text.size())
        return false;
    // A token that opens with a single quote is refused, because PHP does not interpolate
    // variables there.
    return text[static_cast<std::size_t>(before)] == u'$' &&
           text[static_cast<std::size_t>(token.Span.Start())] != u'\'';
}

std::optional<ParserFactory::QuotedTypeName>
ParserFactory::IsSingleQuotedTypeName(std::u16string_view text, const TokenInfo& token, int32_t offset) {
    if (token.Category != TokenCategory::String ||
        (token.Token != Tokens::T_CONSTANT_ENCAPSED_STRING && token.Token != Tokens::T_ENCAPSED_AND_WHITESPACE))
        return std::nullopt;
    const std::u16string_view written = Slice(text, token.Span);
    // Literals of 8 characters or fewer, quotes included, are turned down before any splitting.
    if (written.size() <= 8 || written.front() != u'\'')
        return std::nullopt;
    // The name is taken up to the caret and then on over letters, so text further right is
    // ignored. With '\A\B\C\Dx' and the caret after D, end goes from 9 to 10 and the candidate is
    // \A\B\C\Dx without the quotes.
    std::size_t end = static_cast<std::size_t>(std::max(1, offset - token.Span.Start()));
    while (end < written.size() && text::IsLetter(written[end]))
        ++end;
    // The caret can lie beyond the token, in which case the loop above never runs and end has to
    // be brought back.
    end = std::min(end, written.size());
    const std::u16string_view candidate = written.substr(1, end - 1);
    const std::size_t last = candidate.rfind(u'\\');
    if (last == std::u16string_view::npos)
        return std::nullopt;
    std::vector<syntax::Name> parts;
    std::u16string_view rest = candidate.substr(0, last);
    while (!rest.empty()) {
        const std::size_t slash = rest.find(u'\\');
        const std::u16string_view part = rest.substr(0, slash);
        // Empty parts are skipped, which covers a leading backslash as well as doubled, escaped
        // ones.
        if (!part.empty()) {
            if (!IsAsciiNamePart(part))
                return std::nullopt;
            parts.emplace_back(part);
        }
        rest = slash == std::u16string_view::npos ? std::u16string_view() : rest.substr(slash + 1);
    }
    const std::u16string_view name = candidate.substr(last + 1);
    // At least three namespace parts are required, so that ordinary strings containing a backslash
    // are not taken for types. The last segment may be empty, as it is right after a backslash has
    // been typed.
    if ((!name.empty() && !IsAsciiNamePart(name)) || parts.size() < 3)
        return std::nullopt;
    // The span starts after the opening quote and covers the candidate as written, including
    // skipped duplicate backslashes; the name itself is marked as fully qualified.
    return QuotedTypeName{QualifiedName(syntax::Name(name), std::move(parts), true),
                          Span(token.Span.Start() + 1, static_cast<int32_t>(candidate.size()))};
}

std::shared_ptr<const ICodeSenseNodeInfo> ParserFactory::IsFilePath(const nodes::GlobalCodeNode& file,
                                                                    TokensBuffer& tokens, std::u16string_view text,
                                                                    int32_t index, int32_t offset, int32_t flags) {
    const TokenInfo token = Parser::ReadToken(tokens, index);
    if (token.Token != Tokens::T_CONSTANT_ENCAPSED_STRING)
        return nullptr;
    // From here the tokens before the string are read right to left, so each chain of consume
    // calls lists the source in reverse order.
    int32_t at = index - 1;
    auto consume = [&](Tokens kind, std::u16string_view exact = {}) {
        // Whitespace is skipped before the kind is tested, so at may move even when consume fails.
        // The token itself is stepped over only on success.
        while (Parser::ReadToken(tokens, at).Category == TokenCategory::WhiteSpace)
            --at;
        const TokenInfo before = Parser::ReadToken(tokens, at);
        if (before.Token != kind || (!exact.empty() && Slice(text, before.Span) != exact))
            return false;
        --at;
        return true;
    };
    std::optional<std::u16string> base;
    if (consume(Tokens::T_DOT)) {
        // Remembered so that each alternative starts again directly before the dot, whatever the
        // failed one before it did to at.
        const int32_t afterDot = at;
        if (consume(Tokens::T_DIR)) {
            base = u".";
        } else if (at = afterDot; consume(Tokens::T_FILE)) {
            const text::SharedString fileName = file.FileName();
            const std::u16string_view path = fileName.View();
            const std::size_t slash = path.find_last_of(u"/\\");
            // A string joined to __FILE__ continues the file name itself, so the base keeps the
            // last path segment: for /src/a.php it is "./a.php".
            base = u"./" + std::u16string(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
        } else if (at = afterDot; consume(Tokens::T_RPAREN)) {
            const bool ofFile = consume(Tokens::T_FILE);
            const bool ofDir = !ofFile && consume(Tokens::T_DIR);
            // Read backwards, this matches dirname(__FILE__), which is the file's own directory
            // ".", and dirname(__DIR__), which is one level up, "..".
            if ((ofFile || ofDir) && consume(Tokens::T_LPAREN) && consume(Tokens::T_STRING, u"dirname"))
                base = ofFile ? u"." : u"..";
        }
    } else {
        // The result is ignored on purpose, because include 'x' and include('x') are both valid
        // PHP.
        consume(Tokens::T_LPAREN);
        if (consume(Tokens::T_INCLUDE) || consume(Tokens::T_INCLUDE_ONCE) || consume(Tokens::T_REQUIRE) ||
            consume(Tokens::T_REQUIRE_ONCE)) {
            // A method named like the keyword is no include.
            while (Parser::ReadToken(tokens, at).Category == TokenCategory::WhiteSpace)
                --at;
            const Tokens before = Parser::ReadToken(tokens, at).Token;
            if (before != Tokens::T_DOUBLE_COLON && before != Tokens::T_OBJECT_OPERATOR &&
                before != Tokens::T_NULLSAFE_OBJECT_OPERATOR)
                base = u"~include";
        }
    }
    if (!base)
        return nullptr;
    return TryMatchFilePath(file, tokens, text, index, offset, flags, std::move(*base));
}

std::shared_ptr<const ICodeSenseNodeInfo> ParserFactory::TryMatchFilePath(const nodes::GlobalCodeNode& file,
                                                                          TokensBuffer& tokens,
                                                                          std::u16string_view text, int32_t index,
                                                                          int32_t offset, int32_t flags,
                                                                          std::u16string base) {
    const TokenInfo token = Parser::ReadToken(tokens, index);
    // Checked here as well, so the method does not rely on its caller having looked at the token.
    if (token.Token != Tokens::T_CONSTANT_ENCAPSED_STRING)
        return nullptr;
    const std::u16string_view written = Slice(text, token.Span);
    const int32_t contentStart = token.Span.Start() + 1;
    int32_t contentEnd = token.Span.End();
    // The closing quote is left out only if there is one: an unterminated literal keeps its last
    // character, and a lone quote, with size 1, has empty content.
    if (written.size() >= 2 && written.back() == written.front())
        --contentEnd;
    std::u16string path = std::move(base);
    Span span(contentStart, std::max(0, contentEnd - contentStart));
    int32_t segmentStart = contentStart;
    // The loop runs one step past the content, so that the end acts as a separator and the last
    // segment is added too.
    for (int32_t i = contentStart; i <= contentEnd; ++i) {
        int32_t separator = -1;
        if (i == contentEnd)
            separator = contentEnd;
        else if (text[static_cast<std::size_t>(i)] == u'/')
            separator = i;
        else if (text[static_cast<std::size_t>(i)] == u'\\' && i + 1 < contentEnd &&
                 text[static_cast<std::size_t>(i + 1)] == u'\\')
            separator = ++i;
        if (separator < 0)
            continue;
        std::u16string_view segment = Slice(text, Span(segmentStart, separator - segmentStart));
        while (!segment.empty() && (segment.front() == u'/' || segment.front() == u'\\'))
            segment.remove_prefix(1);
        while (!segment.empty() && (segment.back() == u'/' || segment.back() == u'\\'))
            segment.remove_suffix(1);
        path = path.empty() ? std::u16string(segment) : path + u"/" + std::u16string(segment);
        // In completion the path stops at the segment holding the caret, and the span shrinks to
        // it. For 'lib/a.php' with the quote at 10 and the caret at 13, the slash at 14 ends the
        // loop: base "~include" gives "~include/lib", with a span of start 11 and length 3.
        if ((flags & RecognitionFlags::Completion) != 0 && separator >= offset) {
            span = Span(segmentStart, static_cast<int32_t>(segment.size()));
            break;
        }
        segmentStart = separator + 1;
    }

    auto recognition = std::make_shared<Recognition>();
    recognition->Unit = file.LifetimeOwner();
    // A path needs no scope search, so the routine is made for the file's root and the context's
    // type and property declarations are left unset.
    recognition->Scope.Routine = controlflow::analysis::RoutineFactory::CreateRoutine(file.Root());
    CodeSenseContext context;
    context.File = &file;
    context.Routine = recognition->Scope.Routine.get();
    context.Tokens = &tokens;
    context.Position = offset;
    context.Offset = offset;
    return Make(context, Element(std::move(path), span, Kind::Path, NodeUsage::FilePath), std::move(recognition));
}

std::shared_ptr<const ICodeSenseNodeInfo> ParserFactory::FindNodeAtComment(const CodeSenseContext& context,
                                                                           std::u16string_view text,
                                                                           const TokenInfo& token, int32_t offset,
                                                                           std::shared_ptr<const void> owner) {
    const std::u16string_view comment = Slice(text, token.Span);
    // Only comments that open with "#" are looked at; those with "//" give null.
    if (comment.empty() || comment.front() != u'#')
        return nullptr;
    std::size_t end = 1;
    // The word runs up to whitespace or punctuation, with the "#" as its first character, so end
    // is at least 1.
    while (end < comment.size() && !text::IsWhiteSpace(comment[end]) && !IsPunctuation(comment[end]))
        ++end;
    // For "#region x" at 40, end is 7 and carets up to 47 still belong to the word. Further right
    // is plain comment text.
    if (offset > token.Span.Start() + static_cast<int32_t>(end))
        return nullptr;
    return Make(context,
                Element(std::u16string(comment.substr(0, end)), Span(token.Span.Start(), static_cast<int32_t>(end)),
                        Kind::Keyword, NodeUsage::Keyword | NodeUsage::Expression),
                std::move(owner));
}

Span ParserFactory::FindPhpDocKeyword(std::u16string_view text, int32_t index) {
    // The index must be at least 1, because the tag sign needs a character before it that can be
    // examined.
    if (index < 1 || static_cast<std::size_t>(index) >= text.size())
        return Span::Invalid();
    auto at = static_cast<std::size_t>(index);
    // Walks left from the caret to the "@". Any character that can't be part of a tag name shows
    // that the caret is not on one.
    while (at >= 1 && text[at] != u'@') {
        const char16_t c = text[at];
        if (!text::IsLetter(c) && c != u'_' && c != u'-')
            return Span::Invalid();
        --at;
    }
    // Also covers the walk reaching index 0, and so guards the access to text[at - 1] below.
    if (at < 1 || text[at] != u'@')
        return Span::Invalid();
    // Outside an inline "{@...}" tag, the sign has to be the first thing on its line apart from
    // blanks, stars and slashes. This keeps the "@" of a mail address in running text from
    // counting as a tag.
    if (text[at - 1] != u'{') {
        for (std::size_t i = at; i-- > 0 && !IsLineBreak(text[i]);)
            if (!text::IsWhiteSpace(text[i]) && text[i] != u'*' && text[i] != u'/')
                return Span::Invalid();
    }
    auto end = static_cast<std::size_t>(index);
    // With the caret on the sign itself, the forward scan has to begin behind it, or it would stop
    // at once.
    if (text[end] == u'@')
        ++end;
    while (end < text.size() && (text::IsLetter(text[end]) || text[end] == u'_'))
        ++end;
    return Span(static_cast<int32_t>(at), static_cast<int32_t>(end - at));
}

std::shared_ptr<const ICodeSenseNodeInfo> ParserFactory::ResolveSymbolByName(const CodeSenseContext& context,
                                                                             std::u16string_view word,
                                                                             int32_t wordStart, int32_t caretInWord,
                                                                             std::shared_ptr<const void> owner) {
    // No word yet, as with the caret on the blank after "@see": an empty element of zero length at
    // the caret lets something be offered there.
    if (word.empty())
        return Make(
            context,
            Element(std::u16string(), Span(wordStart + caretInWord, 0), FunctionTypeConstant, NodeUsage::PhpDoc),
            std::move(owner));
    bool call = false;
    bool type = false;
    if (const std::size_t paren = word.find(u'('); paren != std::u16string_view::npos) {
        // The caret on or behind the parenthesis is no longer on a name. Otherwise everything from
        // the parenthesis on is dropped and only the fact of a call is kept.
        if (caretInWord >= static_cast<int32_t>(paren))
            return nullptr;
        word = word.substr(0, paren);
        call = true;
    }
    if (const std::size_t colons = word.find(u"::"); colons != std::u16string_view::npos) {
        const auto at = static_cast<int32_t>(colons);
        // Between the two colons the caret belongs to neither side.
        if (caretInWord == at + 1)
            return nullptr;
        // For "Foo::bar()" at is 3, so carets from 5 up to the parenthesis at 8 pick "bar" as a
        // method of Foo, with its span starting at wordStart + 5. Carets 0 to 3 pick "Foo" as a
        // type.
        if (caretInWord >= at + 2) {
            const std::u16string_view member = word.substr(colons + 2);
            NodeInfo::Fields fields =
                Element(std::u16string(member), Span(wordStart + at + 2, static_cast<int32_t>(member.size())),
                        call ? Kind::Method : AnyMember, NodeUsage::PhpDoc);
            fields.TypeName = QualifiedName::Parse(word.substr(0, colons), false);
            return Make(context, std::move(fields), std::move(owner));
        }
        word = word.substr(0, colons);
        type = true;
    }
    return Make(context,
                Element(std::u16string(word), Span(wordStart, static_cast<int32_t>(word.size())),
                        type ? Kind::Type : FunctionTypeConstant, NodeUsage::PhpDoc),
                std::move(owner));
}

std::shared_ptr<const ICodeSenseNodeInfo> ParserFactory::FindSymbolAfterPhpDocSee(const CodeSenseContext& context,
                                                                                  std::u16string_view text,
                                                                                  int32_t textStart, int32_t index,
                                                                                  std::shared_ptr<const void> owner) {
    // The index is relative to the comment text, and textStart turns the spans back into document
    // offsets. A caret at the very end of the text gives null.
    if (text.data() == nullptr || index < 0 || static_cast<std::size_t>(index) >= text.size())
        return nullptr;
    auto isName = [](char16_t c) { return text::IsLetter(c) || text::IsDecimalDigit(c) || IsNameCharacter(c); };
    auto start = static_cast<std::size_t>(index);
    auto end = start;
    // On a blank the word stays empty, with start and end both at the caret; elsewhere it grows to
    // both sides over name characters.
    if (text[start] != u' ') {
        while (start > 0 && isName(text[start - 1]))
            --start;
        while (end < text.size() && isName(text[end]))
            ++end;
    }
    // "@see" and one to four blanks or quotes before the word: the nearest "@"
    // of the seven characters before it, else the eighth character back.
    std::size_t piece = start >= 8 ? start - 8 : 0;
    // Starting at the nearest sign cuts off what precedes it, such as "* " or "{", which the
    // trimming below would not remove. With four blanks the sign is exactly eight back and is met
    // by the default; with five it is out of reach and the comparison fails.
    for (std::size_t i = start; i-- > 0 && start - i <= 7;)
        if (text[i] == u'@') {
            piece = i;
            break;
        }
    std::u16string_view lead = text.substr(piece, start - piece);
    auto trimmed = [](char16_t c) { return c == u' ' || c == u'\'' || c == u'\t'; };
    while (!lead.empty() && trimmed(lead.front()))
        lead.remove_prefix(1);
    while (!lead.empty() && trimmed(lead.back()))
        lead.remove_suffix(1);
    if (!text::EqualsIgnoreAsciiCase(lead, u"@see"))
        return nullptr;
    return ResolveSymbolByName(context, text.substr(start, end - start), textStart + static_cast<int32_t>(start),
                               index - static_cast<int32_t>(start), std::move(owner));
}

std::shared_ptr<const ICodeSenseNodeInfo> ParserFactory::FindNodeAtPhpDoc(const CodeSenseContext& context,
                                                                          std::u16string_view text,
                                                                          const doccomments::DocBlock& docBlock,
                                                                          int32_t offset, int32_t flags,
                                                                          std::shared_ptr<const void> owner) {
    if (text.data() == nullptr)
        throw ArgumentNullException("text");
    const Span block = docBlock.Span();
    // The end of the block is allowed, so a caret directly behind the comment is still accepted.
    if (offset < block.Start() || offset > block.End())
        throw ArgumentOutOfRangeException("offset");
    // Copies the owner on each call, since several returns below, and the last fallback, need it.
    auto make = [&](NodeInfo::Fields fields) { return Make(context, std::move(fields), owner); };
    for (const doccomments::CommonTag* tag = docBlock.Entries(); tag; tag = tag->NextTag()) {
        // The end of a tag counts whatever the caller's flags are, so the caret can reach a tag it
        // merely touches; the parts inside a tag are then tested with the real flags. A tag
        // without a hit passes the search on to the next one.
        if (!IsAt(offset, tag->Span(), RecognitionFlags::AfterElement))
            continue;
        if (auto* typed = dynamic_cast<const doccomments::TypeVarDescTag*>(tag)) {
            const std::u16string_view typeText = typed->TypeName().View();
            const Span typeSpan = typed->TypeNameSpan();
            // Returning here, even with null, ends the search: a caret inside the type text is not
            // tried as a keyword afterwards.
            if (!typeText.empty() && IsAt(offset, typeSpan, flags))
                return TypeAt(context, typeText, typeSpan.Start(), offset, flags, owner);
            // A variable name inside the tag has no record of its own, and null also keeps the
            // fallbacks below from running.
            if (IsAt(offset, typed->VariableNameSpan(), flags))
                return nullptr;
            // This and the import tag are tested inside the branch for typed tags because both
            // casts matter only after that one has succeeded. The template's identifier is a
            // declaration, not a reference.
            if (auto* templateTag = dynamic_cast<const doccomments::TemplateTag*>(tag)) {
                const syntax::NameRef identifier = templateTag->Identifier();
                if (!identifier.Name().View().empty() && IsAt(offset, identifier.Span(), flags))
                    return make(Element(std::u16string(identifier.Name().View()), identifier.Span(), Kind::Type,
                                        NodeUsage::PhpDoc | NodeUsage::Declaration));
            }
            if (auto* import = dynamic_cast<const doccomments::TypeImportTag*>(tag))
                if (IsAt(offset, import->ImportedFromSpan(), flags))
                    return TypeAt(context, import->ImportedFrom().View(), import->ImportedFromSpan().Start(), offset,
                                  flags, owner);
            continue;
        }
        if (auto* provider = dynamic_cast<const doccomments::DataProviderTag*>(tag)) {
            const syntax::NameRef method = provider->FunctionName();
            if (IsAt(offset, method.Span(), flags)) {
                NodeInfo::Fields fields =
                    Element(std::u16string(method.Name().View()), method.Span(), Kind::Method, NodeUsage::PhpDoc);
                // The provider is named without a class, so it is looked up in the type that
                // encloses the caret, if there is one.
                if (context.TypeDecl)
                    fields.TypeName = Language::FullName(context.TypeDecl);
                return make(std::move(fields));
            }
            continue;
        }
        if (auto* method = dynamic_cast<const doccomments::MethodTag*>(tag)) {
            if (!method->TypeName().IsEmpty() && IsAt(offset, method->TypeNameSpan(), flags))
                return TypeAt(context, method->TypeName().View(), method->TypeNameSpan().Start(), offset, flags, owner);
            if (method->Parameters())
                for (const ast::FormalParam* parameter : *method->Parameters()) {
                    const ast::TypeRef* hint = parameter ? parameter->TypeHint() : nullptr;
                    // Parameter hints come as syntax nodes and not as type text, so the written
                    // source is sliced instead of going through TypeAt.
                    if (hint && IsAt(offset, hint->Span(), flags))
                        return make(Element(std::u16string(Slice(text, hint->Span())), hint->Span(), Kind::Type,
                                            NodeUsage::PhpDoc));
                }
            continue;
        }
        if (auto* see = dynamic_cast<const doccomments::SeeTag*>(tag)) {
            const Span textSpan = see->TextSpan();
            if (!IsAt(offset, textSpan, flags))
                continue;
            std::u16string description;
            Span url = Span::Invalid();
            syntax::QualifiedNameRef className, functionName, name;
            syntax::NameRef member;
            // The text is parsed again with its document offset, so that the spans it returns can
            // be compared with the caret directly.
            doccomments::SeeTag::ParseSee(Slice(text, textSpan), textSpan.Start(), description, url, className, member,
                                          functionName, name);
            if (className.HasValue() && IsAt(offset, className.Span(), flags)) {
                const std::u16string written = Language::QualifiedNameString(className.QualifiedName(), false);
                NodeInfo::Fields fields = Element(written, className.Span(), Kind::Type, NodeUsage::PhpDoc);
                fields.NameSpan = LastSegment(Slice(text, className.Span()), className.Span());
                return make(std::move(fields));
            }
            // A reference without "://" is treated as a file path; one with a scheme gets no path
            // record.
            if (url.IsValid() && IsAt(offset, url, flags) && Slice(text, url).find(u"://") == std::u16string_view::npos)
                return make(Element(std::u16string(Slice(text, url)), url, Kind::Path, NodeUsage::FilePath));
            if (functionName.HasValue() && IsAt(offset, functionName.Span(), flags)) {
                const QualifiedName& function = functionName.QualifiedName();
                NodeInfo::Fields fields = Element(Language::QualifiedNameString(function, false), functionName.Span(),
                                                  Kind::Function, NodeUsage::PhpDoc);
                // An unqualified function name is taken for a method if the enclosing type itself
                // declares one of that name. The comparison ignores case, as PHP does for method
                // names, and inherited methods are not searched.
                if (function.IsSimpleName() && context.TypeDecl)
                    for (const ast::TypeMemberDecl* declared : context.TypeDecl->Members())
                        if (auto* m = dynamic_cast<const ast::MethodDecl*>(declared);
                            m && text::EqualsIgnoreCase(m->Name().View(), function.Name().View())) {
                            fields.NodeKind = Kind::Method;
                            fields.TypeName = Language::FullName(context.TypeDecl);
                            break;
                        }
                fields.NameSpan = LastSegment(Slice(text, functionName.Span()), functionName.Span());
                return make(std::move(fields));
            }
            if (member.Span().IsValid() && IsAt(offset, member.Span(), flags)) {
                std::u16string_view memberName = member.Name().View();
                Kind kind = AnyMember;
                // A leading dollar sign marks a property. It is removed from the name, but the
                // element's span still covers it.
                if (!memberName.empty() && memberName.front() == u'$') {
                    memberName.remove_prefix(1);
                    kind = Kind::Field;
                }
                NodeInfo::Fields fields = Element(std::u16string(memberName), member.Span(), kind, NodeUsage::PhpDoc);
                fields.TypeName = className.QualifiedName();
                return make(std::move(fields));
            }
            if (name.HasValue() && IsAt(offset, name.Span(), flags)) {
                NodeInfo::Fields fields = Element(Language::QualifiedNameString(name.QualifiedName(), false),
                                                  name.Span(), FunctionTypeConstant, NodeUsage::PhpDoc);
                fields.NameSpan = LastSegment(Slice(text, name.Span()), name.Span());
                return make(std::move(fields));
            }
            continue;
        }
        if (dynamic_cast<const doccomments::UnknownTag*>(tag)) {
            // Tag names stop at a backslash; an annotation class ("@ORM\Column")
            // is read on from the document text.
            const Span written = AnnotationName(text, tag->NameSpan());
            const std::u16string_view tagName = Slice(text, written);
            // The span is widened by one to the left, so that a caret on the "@" counts as well.
            // Names without a backslash are left to the keyword search after the loop.
            if (tagName.empty() || !IsAt(offset, Span(written.Start() - 1, written.Length() + 1), flags) ||
                text::EqualsIgnoreCase(tagName, u"DataProvider"))
                continue;
            if (tagName.find(u'\\') != std::u16string_view::npos) {
                NodeInfo::Fields fields =
                    Element(Language::QualifiedNameString(QualifiedName::Parse(tagName, false), false), written,
                            Kind::Type, NodeUsage::PhpDoc);
                const auto slash = static_cast<int32_t>(tagName.rfind(u'\\'));
                fields.NameSpan = Span(written.Start() + slash, written.Length() - slash);
                return make(std::move(fields));
            }
        }
    }
    const std::u16string_view comment = Slice(text, block);
    const int32_t relative = offset - block.Start();
    // With AfterElement the caret stands behind the last character of the keyword, so the
    // character to its left is looked up.
    const Span keyword =
        FindPhpDocKeyword(comment, (flags & RecognitionFlags::AfterElement) != 0 ? relative - 1 : relative);
    // The keyword span is relative to the comment, so the block's start is added for the element.
    if (keyword.IsValid())
        return make(Element(std::u16string(comment.substr(static_cast<std::size_t>(keyword.Start()),
                                                          static_cast<std::size_t>(keyword.Length()))),
                            Span(block.Start() + keyword.Start(), keyword.Length()), Kind::Keyword, NodeUsage::PhpDoc));
    // Last resort for a "@see" in places that no tag above accounted for, such as inline in a
    // description.
    return FindSymbolAfterPhpDocSee(context, comment, block.Start(), relative, owner);
}

// Two places are passed in: position selects the enclosing scope in the syntax tree, while offset
// selects the token and is what spans are compared with. The optional work counters are added to,
// not reset.
std::shared_ptr<const ICodeSenseNodeInfo> ParserFactory::FindNodeAt(const nodes::GlobalCodeNode* file, int32_t position,
                                                                    TokensBuffer& tokens, int32_t offset, int32_t flags,
                                                                    RecognitionWork* work) {
    if (!file)
        throw ArgumentNullException("file");
    if (offset < 0)
        throw ArgumentOutOfRangeException("start");
    tokens.GetTokens(Span(offset, 0));
    int32_t index = tokens.FindTokenIndex(offset);
    if (index < 0)
        return nullptr;
    // Passed in as backing for the text view, so it has to stay in scope as long as text and its
    // slices are used.
    std::u16string storage;
    const std::u16string_view text = tokens.SnapshotText(storage);
    TokenInfo token = Parser::ReadToken(tokens, index);

    // A caret at the very start of a token may mean the token before it.
    if ((flags & RecognitionFlags::AfterElement) != 0 && index > 0 && token.Span.Start() == offset) {
        const TokenInfo previous = Parser::ReadToken(tokens, index - 1);
        const TokenCategory category = token.Category;
        // With "$ab;" and the caret at 3, the semicolon starts there but the variable just before
        // it is meant, so the search moves back one token. Blanks behind a comment are an
        // exception: the caret there has already left the comment.
        const bool back =
            IsComment(category) || (category == TokenCategory::WhiteSpace && !IsComment(previous.Category)) ||
            category == TokenCategory::Operator || category == TokenCategory::Delimiter ||
            category == TokenCategory::StringCode ||
            (token.Token == Tokens::T_DOUBLE_QUOTES && previous.Token == Tokens::T_ENCAPSED_AND_WHITESPACE) ||
            Parser::IsIdentifier(previous.Token) || previous.Token == Tokens::T_VARIABLE ||
            previous.Token == Tokens::T_DOLLAR;
        if (back) {
            --index;
            token = previous;
        }
    }
    // Tested after the step back, so a caret directly behind a name, with a blank following, still
    // finds the name.
    if ((flags & RecognitionFlags::NotOnBlank) != 0 && token.Token == Tokens::T_WHITESPACE)
        return nullptr;

    // Has to come before the general string handling, which would report an include path as a mere
    // literal.
    if (auto path = IsFilePath(*file, tokens, text, index, offset, flags))
        return path;

    const std::optional<QuotedTypeName> quoted = IsSingleQuotedTypeName(text, token, offset);
    const bool dollar = !quoted && IsDollarInDoubleQuotedString(text, offset, token);
    // Constant strings go on even if CanMatch refuses them, because the last fallback reports them
    // as string literals.
    if (!quoted && !dollar && !CanMatch(text, token, flags) && token.Token != Tokens::T_CONSTANT_ENCAPSED_STRING)
        return nullptr;

    // The scope is stored in the shared object before the context takes pointers from it, so those
    // pointers stay valid for as long as the result holds the owner.
    auto recognition = std::make_shared<Recognition>();
    recognition->Unit = file->LifetimeOwner();
    recognition->Scope = FindScopeVisitor::FindScope(&file->Root(), position);
    const FindScopeVisitor::Scope& scope = recognition->Scope;
    CodeSenseContext context;
    context.File = file;
    context.Routine = scope.Routine.get();
    context.TypeDecl = scope.TypeDecl;
    context.PropertyDecl = scope.PropertyDecl;
    context.HookedProperty = scope.HookedProperty;
    // A plain pointer to the caller's buffer, which Recognition does not own; the buffer has to
    // outlive any use of it through the result's context.
    context.Tokens = &tokens;
    context.Naming = scope.Naming;
    context.Position = position;
    context.Offset = offset;

    if (quoted) {
        // A class name in a string does not depend on the class around it, so the enclosing type
        // is removed from the context.
        context.TypeDecl = nullptr;
        NodeInfo::Fields fields = Element(quoted->Name.ToString(), quoted->Span, Kind::Type, NodeUsage::Use);
        // The last segment closes the quoted span, so NameSpan is its final characters: a name
        // ending in "Dx" gets the last 2, and an empty one gets a zero-length span at the end.
        const auto base = static_cast<int32_t>(quoted->Name.Name().View().size());
        fields.NameSpan = Span(quoted->Span.End() - base, base);
        return Make(context, std::move(fields), std::move(recognition));
    }
    // The name is still empty and the span covers just the dollar sign left of the caret.
    if (dollar)
        return Make(context, Element(std::u16string(), Span(offset - 1, 1), Kind::Variable, NodeUsage::Variable),
                    std::move(recognition));
    if (token.Token == Tokens::T_DOC_COMMENT) {
        doccomments::DocBlock block(token.Span, Slice(text, token.Span));
        return FindNodeAtPhpDoc(context, text, block, offset, flags, std::move(recognition));
    }
    if (token.Category == TokenCategory::LineComment)
        return FindNodeAtComment(context, text, token, offset, std::move(recognition));

    {
        Language language(offset, flags, context);
        // Nodes made during recognition go into the recognition's arena and not the parser's,
        // because the result may refer to them after the parser is gone.
        Parser parser(tokens, language.Rules(), language.Context(), recognition->Arena, offset, flags);
        int32_t at = index;
        RuleValue value;
        Span span = Span::Invalid();
        const bool matched = parser.TryParse(Language::StartSymbol, at, value, span);
        // Counted before the outcome is examined, so that failed parses are included.
        if (work) {
            work->Evaluations += parser.Evaluations();
            work->TokenReads += parser.TokenReads();
        }
        if (matched) {
            // A match with a null value is a definite answer that there is nothing here, and the
            // fallbacks below are not tried.
            if (IsNull(value))
                return nullptr;
            auto* const* node = std::get_if<RecognizedNode*>(&value);
            if (!node || !*node)
                throw InvalidOperationException("The caret grammar's start symbol gave no recognition record.");
            // The record's own context is used in place of the local one, so whatever context the
            // rules recorded for the node reaches the result.
            return Make((*node)->Context, std::move((*node)->Fields), std::move(recognition));
        }
    }
    const bool inString =
        token.Token == Tokens::T_ENCAPSED_AND_WHITESPACE || token.Token == Tokens::T_CONSTANT_ENCAPSED_STRING;
    // Completion needs an answer even where the grammar found none: an empty element at the caret,
    // with a hint whether keywords or expressions fit there. Inside string text this would be
    // misleading, so strings go on to the next test.
    if ((flags & RecognitionFlags::Completion) != 0 && !inString)
        return Make(context,
                    Element(std::u16string(), Span(offset, 0), Kind::Unknown,
                            context.IsInTypeDeclaration() ? NodeUsage::Keyword : NodeUsage::Expression),
                    std::move(recognition));
    if (token.Token == Tokens::T_CONSTANT_ENCAPSED_STRING && token.Span.Length() >= 2) {
        const std::u16string_view written = Slice(text, token.Span);
        // The name drops the first and last characters while the span keeps them: 'abc' has length
        // 5 and yields a name of 3 characters.
        return Make(context,
                    Element(std::u16string(written.substr(1, written.size() - 2)), token.Span, Kind::Unknown,
                            NodeUsage::StringLiteral),
                    std::move(recognition));
    }
    return nullptr;
}

} // namespace quorvale::php::codesense::parser
