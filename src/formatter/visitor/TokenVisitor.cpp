/*
 * Walks a PHP syntax tree and hands its tokens, in source order, to the composer as a code, a text
 * and a span. The tree says which tokens must exist. Where a token buffer is present, each lookup
 * searches a narrow window between neighbouring nodes for the token's real place, and a token not
 * found there mostly goes out with an invalid span or one derived from its node. Since the order
 * of the calls is the output, the statements of a visit method can't be swapped freely. Dummy
 * elements pushed on the context around headers and bodies tell whoever reads the scopes where a
 * token sits. The lookups share a position hint, and made-up texts go to a run-wide buffer because
 * the composer keeps views.
 */
#include "formatter/visitor/TokenVisitor.h"
#include "formatter/visitor/VisitorSpans.h"

#include "formatter/helpers/SpanUtils.h"
#include "formatter/helpers/TokenFacts.h"
#include "syntax/TokenTable.h"
#include "syntax/TokensExtension.h"
#include "syntax/ast/AstExtensions.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/Literals.h"
#include "syntax/ast/Statements.h"
#include "syntax/ast/TypeRefs.h"
#include "syntax/lexer/TokensBuffer.h"
#include "text/EnumFlags.h"
#include "text/ReadOnlyTextSnap.h"
#include "text/TextSnap.h"

namespace quorvale::php::formatter::visitor {

using namespace syntax::ast;
using helpers::SpanUtils;
using namespace spans;
using syntax::PhpMemberAttributes;
using syntax::Span;
using syntax::Tokens;

namespace {

bool Has(PhpMemberAttributes flags, PhpMemberAttributes bit) {
    return ::quorvale::text::HasAnyFlag(flags, bit);
}

} // namespace

// The inputs of VisitRoutineDecl, which functions, methods, property hooks, closures and arrow
// functions share. The pointers are borrowed from the tree for the length of one call. The
// defaults mean "not there", so a caller sets just the parts its construct has.
struct TokenVisitor::RoutineParts {
    LangElement* Declaration = nullptr;
    // May stay invalid: VisitRoutineDecl then spans from the declaration's start to the end of the
    // return type, else of the last captured variable, else of the signature.
    Span HeaderSpan = Span::Invalid();
    const syntax::ast::Signature* Signature = nullptr;
    LangElement* Body = nullptr;
    std::u16string_view Name;
    // Invalid for closures, which makes the signature the end of the window in which modifiers,
    // keyword and "&" are looked up.
    Span NameSpan = Span::Invalid();
    TypeRef* ReturnType = nullptr;
    PhpMemberAttributes Modifiers = PhpMemberAttributes::Public;
    // When false, Modifiers is ignored. Plain functions leave it so, and their default Public is
    // not handed over.
    bool ConsumeModifiersToo = false;
    NodeArray<FormalParam> UseList;
    // False for a hook written without parentheses, so that no "(" and ")" are made up for it.
    // Signature may still be set then and is read for the by-reference flag.
    bool VisitTheSignature = true;
    // END stands for "no keyword", as for property hooks, which start with their name.
    Tokens Keyword = Tokens::END;
    // Picks which of the two dummy header elements is pushed as the scope: the function one when
    // true, the method one when false.
    bool FunctionHeader = false;
};

// Takes borrowed pointers; just the composer is required. Without a token buffer the lookups find
// nothing, and tokens are placed from node spans or handed over with invalid spans.
TokenVisitor::TokenVisitor(TreeContext* context, ITokenComposer* composer, codesense::parser::TokensBuffer* tokens,
                           helpers::RunTextBuffer* texts)
    : TreeContextVisitor(context), composer_(composer), buffer_(tokens), texts_(texts) {
    if (!composer)
        throw ArgumentNullException("composer");
    // With no shared buffer the visitor makes its own, and texts stored there go away with the
    // visitor. A composer that keeps views of them must be done before that.
    if (!texts_) {
        ownTexts_ = std::make_unique<helpers::RunTextBuffer>();
        texts_ = ownTexts_.get();
    }
    if (buffer_) {
        all_ = buffer_->AllTokens();
        const auto& snapshot = buffer_->Snapshot();
        // A TextSnap's text is viewed in place. A ReadOnlyTextSnap yields a temporary string, so
        // it is copied into the run buffer before a view of it is kept. With another kind of
        // snapshot source_ stays empty, and SourceText then gives back empty texts that send
        // callers to their fallbacks.
        if (auto* plain = dynamic_cast<const text::snapshot::TextSnap*>(snapshot.get()))
            source_ = plain->Text();
        else if (auto* packed = dynamic_cast<const text::snapshot::ReadOnlyTextSnap*>(snapshot.get()))
            source_ = Store(packed->Text().ToString());
    }
}

// Empty both for a code the table does not know and for one that has no fixed text.
// VisitQualifiedName relies on this to fall back to the source text.
std::u16string_view TokenVisitor::Canonical(Tokens code) noexcept {
    const auto* entry = syntax::detail::FindTokenEntry(code);
    return entry && entry->text ? std::u16string_view(entry->text) : std::u16string_view();
}

// A span that runs past the end gives an empty text, not a clipped one: with 10 characters of
// source, start 8 and length 3 end at 11 and yield nothing. Callers read empty as "not available".
std::u16string_view TokenVisitor::SourceText(Span span) const {
    if (!span.IsValid() || SpanUtils::End(span) > static_cast<int64_t>(source_.size()))
        return {};
    return source_.substr(static_cast<std::size_t>(span.Start()), static_cast<std::size_t>(span.Length()));
}

// Returns the run of neighbouring tokens that touch the search window. With tokens at [0,2), [2,3)
// and [3,6), a search of [2,4) skips the first, as it ends at 2, and returns the other two, though
// the last one sticks out past 4. A token may also begin before the window, which is why some
// callers check Start() again. The method is const but moves hint_.
std::span<const codesense::parser::TokenInfo> TokenVisitor::Overlapping(Span search) const {
    if (!buffer_ || !search.IsValid() || all_.empty())
        return {};
    const int64_t start = search.Start();
    const int64_t end = SpanUtils::End(search);
    // Visits mostly move forward through the source, so the search starts at the last result. A
    // hint that lies outside the token list falls back to index 0.
    std::size_t first = hint_ < all_.size() ? hint_ : 0;
    // The walk below can only go forward. A window that starts before the hinted token needs a
    // fresh index from the buffer.
    if (all_[first].Span.Start() > start) {
        first = static_cast<std::size_t>(buffer_->FindTokenIndex(search.Start()));
    } else {
        // Walks past at most eight tokens that end at or before the window, then asks the buffer
        // for the index, so that a far jump does not cost a step for each token in between.
        for (int steps = 0; first + 1 < all_.size() && all_[first].Span.End() <= start; ++first)
            if (++steps > 8) {
                first = static_cast<std::size_t>(buffer_->FindTokenIndex(search.Start()));
                break;
            }
    }
    hint_ = first;
    // True when the window starts at or after the end of the token that was found, as behind the
    // last token of the file.
    if (all_[first].Span.End() <= start)
        return {};
    std::size_t last = first;
    while (last < all_.size() && all_[last].Span.Start() < end)
        ++last;
    return all_.subspan(first, last - first);
}

// Returns the first token in the window with this code, so the window must start late enough to
// skip equal tokens of an earlier part. On a miss the code is kept and the span is invalid: test
// Span.IsValid(), not the code.
SourceToken TokenVisitor::Lookup(Tokens code, Span search) const {
    if (buffer_ && search.IsValid())
        for (const auto& token : Overlapping(search))
            if (token.Token == code)
                return {code, token.Span};
    return {code, Span::Invalid()};
}

// Hands the token over even if the lookup missed, then with an invalid span: use it for tokens the
// syntax demands. The result lets a caller start its next window behind this token.
SourceToken TokenVisitor::ProcessToken(Tokens code, Span search) {
    SourceToken token = Lookup(code, search);
    Hand(token.Code, Canonical(code), token.Span);
    return token;
}

// For tokens whose text the caller fixes itself instead of taking it from the token table.
SourceToken TokenVisitor::ProcessToken(Tokens code, std::u16string_view text, Span search) {
    SourceToken token = Lookup(code, search);
    Hand(token.Code, text, token.Span);
    return token;
}

void TokenVisitor::ConsumeToken(SourceToken token) {
    Hand(token.Code, Canonical(token.Code), token.Span);
}

// The counterpart of ProcessToken for tokens the syntax merely allows, such as a trailing comma:
// on a miss nothing is handed over. The window runs from the previous node to the offset bound.
// Without a token buffer the answer is false.
bool TokenVisitor::ProcessOptionalToken(Tokens code, Span previous, int64_t bound) {
    Span search = Gap(previous, bound);
    SourceToken token = Lookup(code, search);
    if (!token.Span.IsValid())
        return false;
    ConsumeToken(token);
    return true;
}

// Gives the token's text as written but without blanks, tabs and line breaks: "( int )" becomes
// "(int)". Text without such characters is returned as a view of the source. The shortened form is
// built in a local string and must be stored, or the returned view would dangle.
std::u16string_view TokenVisitor::GetTokenText(Span search, Tokens code, std::u16string_view fallback) {
    SourceToken token = Lookup(code, search);
    std::u16string_view text = SourceText(token.Span);
    if (!token.Span.IsValid() || text.empty())
        return fallback;
    if (text.find_first_of(u" \t\r\n") == std::u16string_view::npos)
        return text;
    std::u16string stripped;
    for (char16_t c : text)
        if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n')
            stripped.push_back(c);
    return Store(stripped);
}

// A name that is spelled like a keyword goes out with that keyword's code. The result of
// TryGetKeyword is not checked, so T_STRING holds for ordinary names as long as a miss leaves the
// code untouched.
void TokenVisitor::ConsumeNameToken(std::u16string_view name, Span span) {
    Tokens code = Tokens::T_STRING;
    helpers::TokenFacts::TryGetKeyword(name, code);
    Hand(code, name, span);
}

// With withDollar the name "a" is handed over as "$a", a new text that needs a place in the run
// buffer. Without it the view passed in is handed on, so it must itself live for the whole run.
void TokenVisitor::VisitVariableName(std::u16string_view name, Span span, bool withDollar, bool isVarName) {
    if (withDollar)
        Hand(Tokens::T_VARIABLE, Store(u"$", name), span);
    else
        Hand(isVarName ? Tokens::T_STRING_VARNAME : Tokens::T_STRING, name, span);
}

// Takes the first token in the window whatever its code, since an argument name may be a keyword,
// as in f(array: 1). The window must therefore begin at the name.
void TokenVisitor::ConsumeArgName(Span search, std::u16string_view name) {
    if (buffer_ && search.IsValid())
        for (const auto& token : Overlapping(search)) {
            Hand(token.Token, name, token.Span);
            return;
        }
    Hand(Tokens::T_STRING, name, Span::Invalid());
}

// PHP's lexer has two codes for "&", depending on what follows it. Either one is accepted here,
// and the code found is the one handed over. On a miss the "not followed" code goes out with an
// invalid span.
void TokenVisitor::ConsumeAmpersand(Span search) {
    if (buffer_ && search.IsValid())
        for (const auto& token : Overlapping(search))
            if (token.Token == Tokens::T_AMPERSAND_FOLLOWED_BY_VAR_OR_VARARG ||
                token.Token == Tokens::T_AMPERSAND_NOT_FOLLOWED_BY_VAR_OR_VARARG) {
                Hand(token.Token, u"&", token.Span);
                return;
            }
    Hand(Tokens::T_AMPERSAND_NOT_FOLLOWED_BY_VAR_OR_VARARG, u"&", Span::Invalid());
}

// Hands over the target and "->" or "?->"; the member's name is left to the caller. Without a
// target there is no operator either.
void TokenVisitor::VisitIsMemberOf(Expression* target, bool nullsafe, Span nameSpan) {
    if (!target)
        return;
    VisitElement(target);
    ProcessToken(nullsafe ? Tokens::T_NULLSAFE_OBJECT_OPERATOR : Tokens::T_OBJECT_OPERATOR,
                 Gap(SpanOf(target), nameSpan));
}

// Gives a body without braces the same "inside a block" scope that a braced one has.
// VisitBlockStmt pushes that scope itself, so wrapping a block here too would nest it twice.
void TokenVisitor::VisitBody(LangElement* body) {
    if (!body)
        return;
    if (NodeCast<BlockStmt>(body) || NodeCast<GlobalCode>(body)) {
        VisitElement(body);
        return;
    }
    DummyInsideBlockStmt inside(body);
    PushScope scope(Context(), &inside);
    VisitElement(body);
}

void TokenVisitor::VisitAttributesOf(LangElement& element) {
    TreeVisitor::VisitAttributes(element);
}

// With a buffer the name is replayed token by token as it is written, minus whitespace and
// comments. Without one it is rebuilt from its parts, at positions counted from the span's start.
void TokenVisitor::VisitQualifiedName(const syntax::QualifiedName& name, Span span, bool noTrailingSeparator) {
    auto parts = name.Namespaces();
    if (buffer_ && span.IsValid()) {
        bool any = false;
        for (const auto& token : Overlapping(span)) {
            // Set before the whitespace test on purpose: as soon as any token overlaps the span,
            // the source counts as having supplied the name, and the rebuild below must not repeat
            // it.
            any = true;
            if (token.Token == Tokens::T_WHITESPACE || token.Token == Tokens::T_COMMENT ||
                token.Token == Tokens::T_DOC_COMMENT)
                continue;
            // Keywords inside a qualified name are plain name parts, so they go out as T_STRING
            // with the spelling of the source.
            if (token.Token == Tokens::T_STRING || helpers::TokenFacts::IsKeywordCode(token.Token) ||
                token.Category == syntax::TokenCategory::Keyword || token.Category == syntax::TokenCategory::Identifier)
                Hand(Tokens::T_STRING, SourceText(token.Span), token.Span);
            else
                Hand(token.Token, Canonical(token.Token).empty() ? SourceText(token.Span) : Canonical(token.Token),
                     token.Span);
        }
        if (any)
            return;
    }
    // Without the buffer the tokens come from the name itself, placed from the span's start.
    int64_t at = span.IsValid() ? span.Start() : -1;
    // Returns the next piece's span and moves on by its length. For "\A\B" at offset 10 the pieces
    // land at 10, 11, 12 and 13. This assumes that the name has no blanks inside. With an unknown
    // start the pieces get invalid spans.
    auto place = [&](int64_t length) {
        Span placed = at < 0 ? Span::Invalid() : At(at, length);
        if (at >= 0)
            at += length;
        return placed;
    };
    // Reserved class names get no leading separator even when the name counts as fully qualified.
    if (name.IsFullyQualifiedName() && !name.IsReservedClassName())
        Hand(Tokens::T_NS_SEPARATOR, u"\\", place(1));
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            Hand(Tokens::T_NS_SEPARATOR, u"\\", place(1));
        Hand(Tokens::T_STRING, parts[i].View(), place(static_cast<int64_t>(parts[i].View().size())));
    }
    if (!parts.empty() && !noTrailingSeparator)
        Hand(Tokens::T_NS_SEPARATOR, u"\\", place(1));
    // The base name may be empty, as when the whole name sits in the namespace parts; then nothing
    // more is due.
    std::u16string_view base = name.Name().View();
    if (base.empty())
        return;
    Tokens code = Tokens::T_STRING;
    // "throw" stays a T_STRING here, while other base names that match a keyword take the
    // keyword's code.
    if (base != u"throw")
        helpers::TokenFacts::TryGetKeyword(base, code);
    Hand(code, base, place(static_cast<int64_t>(base.size())));
}

// Hands over the modifiers that flags contains and returns how many there were. With tokens in the
// window, those decide both order and presence, so an unwritten "public" is not added. Without
// them the table decides. Flags 9 (8 + 1) written as "static private" go out in that order from
// the source, but as "private", "static" from the table.
int32_t TokenVisitor::ConsumeModifiers(LangElement& element, PhpMemberAttributes flags, Span search) {
    struct Entry {
        Tokens Code;
        bool Present;
    };
    auto bits = static_cast<int32_t>(flags);
    // Public has no bit of its own: it is the absence of bits 1 and 2. For members, parameters and
    // trait aliases that absence is turned into a T_PUBLIC entry. Other elements, such as classes
    // and closures, must not get one.
    bool implicitPublic = (NodeCast<MethodDecl>(&element) || NodeCast<TypeMemberDecl>(&element) ||
                           NodeCast<FormalParam>(&element) || NodeCast<TraitsUse::TraitAdaptationAlias>(&element)) &&
                          (bits & 3) == 0;
    const Entry table[] = {
        {Tokens::T_PUBLIC, implicitPublic},
        {Tokens::T_PRIVATE, (bits & 1) != 0},
        {Tokens::T_PROTECTED, (bits & 2) != 0},
        {Tokens::T_PUBLIC_SET, (bits & 0x1000) != 0},
        {Tokens::T_PRIVATE_SET, (bits & 0x2000) != 0},
        {Tokens::T_PROTECTED_SET, (bits & 0x4000) != 0},
        {Tokens::T_STATIC, (bits & 8) != 0},
        {Tokens::T_ABSTRACT, (bits & 0x20) != 0},
        {Tokens::T_FINAL, (bits & 0x40) != 0},
        {Tokens::T_READONLY, (bits & 4) != 0},
    };
    auto inTable = [&](Tokens code) {
        for (const Entry& entry : table)
            if (entry.Present && entry.Code == code)
                return true;
        return false;
    };
    int32_t count = 0;
    if (buffer_ && search.IsValid()) {
        auto tokens = Overlapping(search);
        // Once the window has tokens, the count is final even at 0. VisitModifiers depends on that
        // to notice "var". Falling through to the table would make up modifiers the source lacks.
        if (!tokens.empty()) {
            for (const auto& token : tokens)
                if (inTable(token.Token)) {
                    ConsumeToken({token.Token, token.Span});
                    ++count;
                }
            return count;
        }
    }
    for (const Entry& entry : table)
        if (entry.Present) {
            ConsumeToken({entry.Code, Span::Invalid()});
            ++count;
        }
    return count;
}

// A count of 0 is read as the old "var" spelling: in "var $a;" the window has a token, but none
// that matches the implicit public entry. In "static $a;" the count is 1 and no "var" is handed
// over.
void TokenVisitor::VisitModifiers(LangElement& element, PhpMemberAttributes flags, Span search) {
    if (ConsumeModifiers(element, flags, search) == 0)
        ProcessToken(Tokens::T_VAR, search);
}

// Hands over the parentheses and arguments of a call. The commas between arguments are required
// tokens, the one after the last argument is optional.
void TokenVisitor::VisitCallSignature(const CallSignature& signature) {
    Span span = signature.Span();
    Hand(Tokens::T_LPAREN, u"(", First(span));
    auto parameters = signature.Parameters();
    if (signature.IsCallableConvert()) {
        Hand(Tokens::T_ELLIPSIS, u"...", Lookup(Tokens::T_ELLIPSIS, span).Span);
    } else {
        // The tree keeps a trailing "," as an empty last argument. The source's
        // comma is handed over where it is written; none is made up.
        std::size_t count = parameters.size();
        // For f(1, 2,) the list has three entries and count drops to 2: one comma goes out between
        // the arguments, and the loop never reaches the empty entry. The check after the loop then
        // looks for the written trailing comma.
        while (count > 0 && !parameters[count - 1].Expression())
            --count;
        for (std::size_t i = 0; i < count; ++i) {
            if (i > 0)
                ProcessToken(Tokens::T_COMMA, Gap(parameters[i - 1].Span(), parameters[i].Span()));
            // The visit method wants a non-const reference, so it is given a copy and the
            // signature stays untouched.
            ActualParam copy = parameters[i];
            VisitActualParam(copy);
        }
        if (count > 0 && count < parameters.size())
            ProcessOptionalToken(Tokens::T_COMMA, parameters[count - 1].Span(), EndOf(span));
    }
    Hand(Tokens::T_RPAREN, u")", Last(span));
}

// Parts go out in source order: name and ":" for a named argument, "..." for a spread, then the
// value. The windows end where the value starts, so a ":" or "..." inside the value is not picked
// up.
void TokenVisitor::VisitActualParam(ActualParam& x) {
    int64_t p = x.Start();
    Span e = SpanOf(x.Expression());
    if (auto name = x.Name()) {
        ConsumeArgName(Gap(p, e), name->Name().Value().View());
        ProcessToken(Tokens::T_COLON, Gap(p, e));
    }
    if (x.IsSpread())
        ProcessToken(Tokens::T_ELLIPSIS, Gap(p, e));
    VisitElement(x.Expression());
}

// Parameters that are null or have an empty name are skipped. last remembers the previous
// parameter really visited, so a skipped one leaves no stray comma, and the trailing comma is
// searched from the right place.
void TokenVisitor::VisitSignature(const Signature& signature) {
    Span span = signature.Span;
    Hand(Tokens::T_LPAREN, u"(", First(span));
    FormalParam* last = nullptr;
    for (FormalParam* parameter : signature.Parameters) {
        if (!parameter || parameter->Name().Value().IsEmpty())
            continue;
        if (last)
            ProcessToken(Tokens::T_COMMA, Gap(SpanOf(last), SpanOf(parameter)));
        VisitElement(parameter);
        last = parameter;
    }
    if (last)
        ProcessOptionalToken(Tokens::T_COMMA, SpanOf(last), EndOf(span));
    Hand(Tokens::T_RPAREN, u")", Last(span));
}

// Hands over a routine in source order: attributes, modifiers, keyword, "&", name, signature,
// captured variables, return type, "=>", body. All but the attributes and the body lie within the
// header scope.
void TokenVisitor::VisitRoutineDecl(const RoutineParts& parts) {
    LangElement& declaration = *parts.Declaration;
    Span whole = declaration.Span();
    Span signatureSpan = parts.Signature ? parts.Signature->Span : Span::Invalid();
    Span header = parts.HeaderSpan;
    // The latest part of the header that has a position sets its end: return type, then last
    // captured variable, then signature. A negative offset means "no position".
    if (!header.IsValid()) {
        int64_t end = EndOf(SpanOf(parts.ReturnType));
        if (end < 0 && !parts.UseList.empty())
            end = EndOf(SpanOf(parts.UseList.back()));
        if (end < 0)
            end = EndOf(signatureSpan);
        header = Gap(StartOf(whole), end);
    }
    VisitAttributesOf(declaration);
    {
        // Both dummies are declared before the scope because the context holds a pointer to one of
        // them; being older, they are destroyed after the scope is popped.
        DummyFunctionDeclHeader functionHeader(&declaration, header);
        DummyMethodDeclHeader methodHeader(&declaration, header);
        PushScope scope(Context(), parts.FunctionHeader ? static_cast<DummyElement*>(&functionHeader)
                                                        : static_cast<DummyElement*>(&methodHeader));
        // Modifiers, keyword and the by-reference "&" all stand before the name, or before the
        // signature in a closure. One window serves the three lookups, as each goes by token code.
        Span h = Gap(StartOf(whole), parts.NameSpan.IsValid() ? parts.NameSpan : signatureSpan);
        if (parts.ConsumeModifiersToo)
            ConsumeModifiers(declaration, parts.Modifiers, h);
        if (parts.Keyword != Tokens::END)
            ProcessToken(parts.Keyword, h);
        if (parts.Signature && parts.Signature->ReturnsByReference)
            ProcessToken(Tokens::T_AMPERSAND_NOT_FOLLOWED_BY_VAR_OR_VARARG, u"&", h);
        if (!parts.Name.empty())
            ConsumeNameToken(parts.Name, parts.NameSpan);
        if (parts.VisitTheSignature && parts.Signature)
            VisitSignature(*parts.Signature);
        Span bodySpan = SpanOf(parts.Body);
        if (!parts.UseList.empty()) {
            // The capture list ends before the return type, else before the body, else within the
            // declaration. Without that limit a miss could match a parenthesis of the body.
            int64_t end = StartOf(SpanOf(parts.ReturnType));
            if (end < 0)
                end = StartOf(bodySpan);
            if (end < 0)
                end = EndOf(whole);
            Span u = Gap(signatureSpan, end);
            ProcessToken(Tokens::T_USE, u);
            ProcessToken(Tokens::T_LPAREN, u);
            VisitElementList(parts.UseList, Tokens::T_COMMA);
            ProcessToken(Tokens::T_RPAREN, Gap(SpanOf(parts.UseList.back()), EndOf(u)));
        }
        if (parts.ReturnType) {
            int64_t end = StartOf(bodySpan);
            // The ":" is searched behind the capture list if there is one, because it follows that
            // list and not the parameters.
            Span after = !parts.UseList.empty() ? SpanOf(parts.UseList.back()) : signatureSpan;
            ProcessToken(Tokens::T_COLON, Gap(after, end >= 0 ? end : EndOf(whole)));
            VisitElement(parts.ReturnType);
        }
        // An expression body needs "=>", which still belongs to the header. The body itself is
        // visited after the header scope is closed.
        if (parts.Body && parts.Body->AsExpression())
            ProcessToken(Tokens::T_DOUBLE_ARROW, Gap(header, bodySpan));
    }
    // A routine without a body, such as an abstract method, ends in ";", placed on the
    // declaration's last character.
    if (parts.Body)
        VisitElement(parts.Body);
    else
        Hand(Tokens::T_SEMI, u";", Last(whole));
}

// ---- statements ----

void TokenVisitor::VisitGlobalCode(GlobalCode& x) {
    for (Statement* statement : x.Statements())
        VisitElement(statement);
    // What follows "__halt_compiler();" is data, not PHP: it comes back as
    // it is, unless the tree held it (as inline HTML) after the statement.
    auto size = static_cast<int64_t>(source_.size());
    // All three tests are needed: a halt statement was seen, nothing was handed over since, and
    // text is left. With the statement ending at 30 of 40 characters, [30,40) goes out as inline
    // HTML. Had the tree held that text, the last handed end would no longer be 30 and the data
    // would not be repeated.
    if (haltEnd_ >= 0 && LastHandedEnd() == haltEnd_ && haltEnd_ < size)
        Hand(Tokens::T_INLINE_HTML, source_.substr(static_cast<std::size_t>(haltEnd_)),
             SpanUtils::FromBounds(haltEnd_, size));
    // The end marker lies at the highest 32-bit offset with length 0, so it sorts behind the
    // tokens of the text.
    Hand(Tokens::END, u"", Span(INT32_MAX, 0));
}

void TokenVisitor::VisitHaltCompiler(HaltCompiler& x) {
    Span span = x.Span();
    // The keyword has 15 characters. If the buffer has no such token at the start, the span
    // derived from the statement is used instead.
    Hand(Tokens::T_HALT_COMPILER, u"__halt_compiler",
         Lookup(Tokens::T_HALT_COMPILER, AtStart(x, 15)).Span.IsValid()
             ? Lookup(Tokens::T_HALT_COMPILER, AtStart(x, 15)).Span
             : AtStart(x, 15));
    ProcessToken(Tokens::T_LPAREN, span);
    ProcessToken(Tokens::T_RPAREN, span);
    SourceToken semi = Lookup(Tokens::T_SEMI, span);
    if (semi.Span.IsValid())
        ConsumeToken(semi);
    else if (Lookup(Tokens::T_CLOSE_TAG, span).Span.IsValid())
        ; // closed by "?>", which the gap filling feeds
    else
        Hand(Tokens::T_SEMI, u";", Last(span));
    // Must come after the last token of the statement, since VisitGlobalCode compares this offset
    // with the end of whatever was handed over last.
    haltEnd_ = LastHandedEnd();
}

void TokenVisitor::VisitTryStmt(TryStmt& x) {
    Hand(Tokens::T_TRY, u"try", AtStart(x, 3));
    VisitElement(x.Body());
    for (CatchItem* item : x.Catches())
        VisitElement(item);
    VisitElement(x.FinallyItem());
}

void TokenVisitor::VisitCatchItem(CatchItem& x) {
    Hand(Tokens::T_CATCH, u"catch", AtStart(x, 5));
    Span type = SpanOf(x.TargetType());
    ProcessToken(Tokens::T_LPAREN, Gap(EndOf(AtStart(x, 5)), type));
    VisitElement(x.TargetType());
    VisitElement(x.Variable());
    // The variable is optional in a catch clause. Without one the ")" is searched from the type
    // on.
    Span before = x.Variable() ? x.Variable()->NameSpan() : type;
    ProcessToken(Tokens::T_RPAREN, Gap(before, SpanOf(x.Body())));
    VisitBody(x.Body());
}

void TokenVisitor::VisitFinallyItem(FinallyItem& x) {
    Hand(Tokens::T_FINALLY, u"finally", AtStart(x, 7));
    VisitBody(x.Body());
}

void TokenVisitor::VisitNamespaceDecl(NamespaceDecl& x) {
    Hand(Tokens::T_NAMESPACE, u"namespace", AtStart(x, 9));
    const auto& name = x.QualifiedName();
    if (name.HasValue())
        VisitQualifiedName(name.QualifiedName(), name.Span(), true);
    // A braced body opens its own scope through VisitBlockStmt. In the form with ";" the
    // statements are visited directly further down, with no extra scope and no brace tokens.
    if (!x.IsUnbracketed()) {
        VisitElement(x.Body());
        return;
    }
    BlockStmt* body = x.Body();
    Span after = name.HasValue() ? name.Span() : AtStart(x, 9);
    int64_t bound = EndOf(x.Span());
    // The first statement bounds the search for the ";": in "namespace A; echo 1;" the lookup must
    // not run on into the echo statement.
    if (body && !body->Statements().empty() && body->Statements().front())
        bound = StartOf(body->Statements().front()->Span());
    SourceToken semi = Lookup(Tokens::T_SEMI, Gap(after, bound));
    Hand(Tokens::T_SEMI, u";", semi.Span.IsValid() ? semi.Span : Last(x.Span()));
    if (body)
        for (Statement* statement : body->Statements())
            VisitElement(statement);
}

// Handles both "{ ... }" and the ":" form. In the ":" form the block also hands over the keyword
// that closes it, and VisitIfStmt counts on that.
void TokenVisitor::VisitBlockStmt(BlockStmt& x) {
    Span span = x.Span();
    if (auto* colon = dynamic_cast<ColonBlockStmt*>(&x)) {
        // The block's span starts with its ":".
        Hand(Tokens::T_COLON, u":", At(StartOf(span), 1));
        {
            DummyInsideBlockStmt inside(&x);
            PushScope scope(Context(), &inside);
            for (Statement* statement : x.Statements())
                VisitElement(statement);
        }
        Tokens closing = colon->ClosingToken();
        std::u16string_view text = Canonical(closing);
        // The block's span ends where its closing keyword starts. If it ends at 40 and is closed
        // by "endif", the keyword is [40,45) and the ";" is first assumed at 45.
        int64_t end = EndOf(span);
        Span keyword = end >= 0 ? At(end, static_cast<int64_t>(text.size())) : Span::Invalid();
        Hand(closing, text, keyword);
        // "else" and "elseif" go on with the chain and take no ";". Keywords like "endif" may have
        // one.
        if (closing != Tokens::T_ELSE && closing != Tokens::T_ELSEIF) {
            // The ";" after the keyword, where the source has it. A block
            // closed by "?>" has none: nothing is handed over (a ";" placed
            // over the tag would hide the tag from the gap filling).
            Span semi = end >= 0 ? At(end + static_cast<int64_t>(text.size()), 1) : Span::Invalid();
            bool present = true;
            if (buffer_ && keyword.IsValid()) {
                present = false;
                Span window = SpanUtils::FromBounds(
                    EndOf(keyword), std::min<int64_t>(EndOf(keyword) + 4096, static_cast<int64_t>(source_.size())));
                // The first token behind the keyword that is neither blank nor comment decides. If
                // it is a ";", its real span replaces the assumed one; anything else means that
                // there is none. Without a buffer the ";" is taken as present.
                for (const auto& token : Overlapping(window)) {
                    if (token.Span.Start() < EndOf(keyword) || token.Category == syntax::TokenCategory::WhiteSpace ||
                        token.Category == syntax::TokenCategory::Comment ||
                        token.Category == syntax::TokenCategory::LineComment)
                        continue;
                    present = token.Token == Tokens::T_SEMI;
                    if (present)
                        semi = token.Span;
                    break;
                }
            }
            if (present)
                Hand(Tokens::T_SEMI, u";", semi);
        }
        return;
    }
    Hand(Tokens::T_LBRACE, u"{", First(span));
    {
        DummyInsideBlockStmt inside(&x);
        PushScope scope(Context(), &inside);
        for (Statement* statement : x.Statements())
            VisitElement(statement);
    }
    Hand(Tokens::T_RBRACE, u"}", Last(span));
}

void TokenVisitor::VisitExpressionStmt(ExpressionStmt& x) {
    VisitElement(x.Expression());
    Hand(Tokens::T_SEMI, u";", Last(x.Span()));
}

void TokenVisitor::VisitEmptyStmt(EmptyStmt& x) {
    Hand(Tokens::T_SEMI, u";", x.Span());
}

void TokenVisitor::VisitUnsetStmt(UnsetStmt& x) {
    Hand(Tokens::T_UNSET, u"unset", AtStart(x, 5));
    ProcessToken(Tokens::T_LPAREN, x.Span());
    VisitElementList(x.VarList(), Tokens::T_COMMA);
    Expression* last = nullptr;
    for (Expression* variable : x.VarList())
        if (variable)
            last = variable;
    // Searching from behind the last variable skips the parentheses inside it, as in
    // unset($a[f()]).
    if (last)
        ProcessToken(Tokens::T_RPAREN, Gap(SpanOf(last), EndOf(x.Span())));
    Hand(Tokens::T_SEMI, u";", Last(x.Span()));
}

void TokenVisitor::VisitGlobalStmt(GlobalStmt& x) {
    Hand(Tokens::T_GLOBAL, u"global", AtStart(x, 6));
    VisitElementList(x.VarList(), Tokens::T_COMMA);
    Hand(Tokens::T_SEMI, u";", Last(x.Span()));
}

void TokenVisitor::VisitStaticStmt(StaticStmt& x) {
    Hand(Tokens::T_STATIC, u"static", AtStart(x, 6));
    VisitElementList(x.Variables(), Tokens::T_COMMA);
    Hand(Tokens::T_SEMI, u";", Last(x.Span()));
}

// Shared by static variables and class fields. The "=" is searched strictly between name and
// initializer, and is left out together with a missing initializer.
void TokenVisitor::VisitVariableWithInitializer(std::u16string_view name, Span nameSpan, LangElement* initializer) {
    VisitVariableName(name, nameSpan, true, false);
    if (initializer) {
        ProcessToken(Tokens::T_EQ, Gap(nameSpan, SpanOf(initializer)));
        VisitElement(initializer);
    }
}

void TokenVisitor::VisitStaticVarDecl(StaticVarDecl& x) {
    VisitVariableWithInitializer(x.Name().Value().View(), x.NameSpan(), x.Initializer());
}

void TokenVisitor::VisitDeclareStmt(DeclareStmt& x) {
    Hand(Tokens::T_DECLARE, u"declare", AtStart(x, 7));
    auto items = x.Directives();
    Span firstItem = items.empty() ? Span::Invalid() : SpanOf(items.front());
    ProcessToken(Tokens::T_LPAREN, Gap(StartOf(x.Span()), firstItem));
    VisitElementList(items, Tokens::T_COMMA);
    Span lastItem = items.empty() ? Span::Invalid() : SpanOf(items.back());
    Statement* body = x.Statement();
    int64_t bodyStart = body ? StartOf(body->Span()) : EndOf(x.Span());
    // "declare(...);" has an empty statement as its body, which is the ";" itself. The window for
    // ")" is stretched to the end of the statement, and the ";" is handed over below instead of
    // visiting that body, or it would appear twice.
    if (body && NodeCast<EmptyStmt>(body))
        bodyStart = EndOf(x.Span());
    ProcessToken(Tokens::T_RPAREN, Gap(lastItem, bodyStart));
    if (body && !NodeCast<EmptyStmt>(body))
        VisitBody(body);
    else
        Hand(Tokens::T_SEMI, u";", Last(x.Span()));
}

void TokenVisitor::VisitPHPDocStmt(PHPDocStmt&) {}
void TokenVisitor::VisitPHPDocBlock(syntax::PHPDocBlock&) {}

// Walks the linked chain of branches: the first has a condition and gives "if", later ones give
// "elseif" with a condition and "else" without.
void TokenVisitor::VisitIfStmt(IfStmt& x) {
    ConditionalStmt* previous = nullptr;
    for (ConditionalStmt* branch = x.Conditions(); branch; branch = branch->Next()) {
        // Branches don't go through VisitElement, so their scope has to be pushed by hand.
        PushScope scope(Context(), branch);
        Span own = branch->Span();
        if (!previous) {
            // If the previous branch was a ":" block, that block has already handed over the
            // "else" or "elseif" as its closing token. For "if ($a): ... else: ... endif;" the
            // first block gives "else" and the second "endif"; a keyword from here would double
            // it.
            Hand(Tokens::T_IF, u"if", At(StartOf(own), 2));
        } else if (!(previous->Statement() && dynamic_cast<ColonBlockStmt*>(previous->Statement()))) {
            if (branch->Condition()) {
                // "else if" is two keywords and a nested if in the tree; here it
                // is the elseif of a chain only when written as one word.
                Hand(Tokens::T_ELSEIF, u"elseif", At(StartOf(own), 6));
            } else {
                Hand(Tokens::T_ELSE, u"else", At(StartOf(own), 4));
            }
        }
        if (branch->Condition()) {
            ProcessToken(Tokens::T_LPAREN, Gap(StartOf(own), SpanOf(branch->Condition())));
            VisitElement(branch->Condition());
            ProcessToken(Tokens::T_RPAREN, Last(branch->ConditionSpan()));
        }
        VisitBody(branch->Statement());
        previous = branch;
    }
}

// Guards the rule that branches are reached through VisitIfStmt, because a branch alone can't tell
// which keyword it needs.
void TokenVisitor::VisitConditionalStmt(ConditionalStmt&) {
    throw InvalidOperationException("A branch is visited through its if statement.");
}

void TokenVisitor::VisitWhileStmt(WhileStmt& x) {
    Span span = x.Span();
    Span condition = SpanOf(x.Condition());
    if (x.LoopKind() == WhileStmt::Type::While) {
        Hand(Tokens::T_WHILE, u"while", AtStart(x, 5));
        ProcessToken(Tokens::T_LPAREN, Gap(StartOf(span), condition));
        VisitElement(x.Condition());
        ProcessToken(Tokens::T_RPAREN, Last(x.ConditionSpan()));
        VisitBody(x.Body());
        return;
    }
    Hand(Tokens::T_DO, u"do", AtStart(x, 2));
    VisitBody(x.Body());
    // In the do form "while" and "(" both stand between the body and the condition. Searching
    // behind the body keeps a "while" inside it from being matched.
    Span g = Gap(SpanOf(x.Body()), condition);
    ProcessToken(Tokens::T_WHILE, g);
    ProcessToken(Tokens::T_LPAREN, g);
    VisitElement(x.Condition());
    ProcessToken(Tokens::T_RPAREN, Gap(condition, EndOf(span)));
    Hand(Tokens::T_SEMI, u";", Last(span));
}

void TokenVisitor::VisitForStmt(ForStmt& x) {
    Span header = x.HeaderSpan();
    Hand(Tokens::T_FOR, u"for", AtStart(x, 3));
    ProcessToken(Tokens::T_LPAREN, First(header));
    VisitElementList(x.Initializers(), Tokens::T_COMMA);
    // The two ";" of the header: each after the part before it.
    auto after = [&](NodeArray<Expression> list, int64_t from) {
        for (std::size_t i = list.size(); i-- > 0;)
            if (list[i])
                return std::max<int64_t>(EndOf(list[i]->Span()), from);
        return from;
    };
    SourceToken first = Lookup(Tokens::T_SEMI, Gap(after(x.Initializers(), StartOf(header)), EndOf(header)));
    ConsumeToken(first);
    VisitElementList(x.Conditions(), Tokens::T_COMMA);
    // The second search must start behind the first ";". In "for (;;)" the header starts at 4 and
    // the first ";" is [5,6), so the search goes on at 6 and finds the other one instead of the
    // same one again.
    int64_t from = after(x.Conditions(), first.Span.IsValid() ? EndOf(first.Span) : StartOf(header));
    ProcessToken(Tokens::T_SEMI, Gap(from, EndOf(header)));
    VisitElementList(x.Steps(), Tokens::T_COMMA);
    ProcessToken(Tokens::T_RPAREN, Last(header));
    VisitBody(x.Body());
}

void TokenVisitor::VisitForeachStmt(ForeachStmt& x) {
    Span span = x.Span();
    Hand(Tokens::T_FOREACH, u"foreach", AtStart(x, 7));
    Span enumeree = SpanOf(x.Enumeree());
    ProcessToken(Tokens::T_LPAREN, Gap(AtStart(x, 7), enumeree));
    VisitElement(x.Enumeree());
    ForeachVar* key = x.KeyTarget();
    ForeachVar* value = x.ValueTarget();
    // A target's span leaves out its "&", so this looks up to 8 characters back and widens the
    // span when it finds one. The windows for "as" and "=>" then end before the "&". In "foreach
    // ($a as &$b)" the target starts at 16, the window at 8, and the "&" is at 15.
    auto varSpan = [&](ForeachVar* variable) {
        if (!variable)
            return Span::Invalid();
        Span target = variable->Span();
        if (variable->IsReference()) {
            SourceToken amp = Lookup(Tokens::T_AMPERSAND_FOLLOWED_BY_VAR_OR_VARARG, Gap(StartOf(target) - 8, target));
            if (amp.Span.IsValid())
                return SpanUtils::SafeCombineSpan(amp.Span, target);
        }
        return target;
    };
    Span first = key ? varSpan(key) : varSpan(value);
    ProcessToken(Tokens::T_AS, Gap(enumeree, first));
    auto visitVar = [&](ForeachVar* variable) {
        if (!variable)
            return;
        if (variable->IsReference()) {
            Span target = variable->Span();
            SourceToken amp = Lookup(Tokens::T_AMPERSAND_FOLLOWED_BY_VAR_OR_VARARG, Gap(StartOf(target) - 8, target));
            // The lexer may have given the "&" either code, so both are tried. If neither is
            // there, the "&" still goes out, with an invalid span.
            if (!amp.Span.IsValid())
                amp = Lookup(Tokens::T_AMPERSAND_NOT_FOLLOWED_BY_VAR_OR_VARARG, Gap(StartOf(target) - 8, target));
            Hand(amp.Span.IsValid() ? amp.Code : Tokens::T_AMPERSAND_FOLLOWED_BY_VAR_OR_VARARG, u"&", amp.Span);
        }
        VisitElement(variable->Target());
    };
    if (key) {
        visitVar(key);
        ProcessToken(Tokens::T_DOUBLE_ARROW, Gap(key->Span(), varSpan(value)));
    }
    visitVar(value);
    Span last = value ? value->Span() : (key ? key->Span() : enumeree);
    Span body = SpanOf(x.Body());
    ProcessToken(Tokens::T_RPAREN, Gap(last, body.IsValid() ? body.Start() : EndOf(span)));
    VisitBody(x.Body());
}

// The tree does not say whether the switch uses braces or the ":" form. The source between ")" and
// the first case decides, and the tokens behind the last case decide how it is closed.
void TokenVisitor::VisitSwitchStmt(SwitchStmt& x) {
    Span span = x.Span();
    Hand(Tokens::T_SWITCH, u"switch", AtStart(x, 6));
    ProcessToken(Tokens::T_LPAREN, span);
    VisitElement(x.SwitchValue());
    auto cases = x.Cases();
    Span subject = SpanOf(x.SwitchValue());
    Span firstCase = cases.empty() ? Span::Invalid() : SpanOf(cases.front());
    Span h = Gap(subject, firstCase.IsValid() ? firstCase.Start() : EndOf(span));
    SourceToken close = ProcessToken(Tokens::T_RPAREN, h);
    Span afterParen = close.Span.IsValid() ? Gap(close.Span, EndOf(h)) : h;
    // The window starts behind ")" and stops before the first case, so a ":" here can't come from
    // the subject or from a case label. If neither ":" nor "{" is found, a "{" with an invalid
    // span is handed over.
    SourceToken opener = Lookup(Tokens::T_COLON, afterParen);
    bool colon = opener.Span.IsValid();
    if (!colon)
        opener = Lookup(Tokens::T_LBRACE, afterParen);
    ConsumeToken(opener);
    // "switch ($a): ;" and "switch ($a) { ;": a ";" right after the opener.
    if (buffer_ && opener.Span.IsValid())
        for (const auto& token : Overlapping(Gap(opener.Span, EndOf(h)))) {
            if (token.Span.Start() < EndOf(opener.Span) || token.Category == syntax::TokenCategory::WhiteSpace ||
                token.Category == syntax::TokenCategory::Comment ||
                token.Category == syntax::TokenCategory::LineComment)
                continue;
            if (token.Token == Tokens::T_SEMI)
                ConsumeToken({Tokens::T_SEMI, token.Span});
            break;
        }
    {
        DummyInsideBlockStmt inside(&x);
        PushScope scope(Context(), &inside);
        for (SwitchItem* item : cases)
            VisitElement(item);
    }
    Span tail = Gap(cases.empty() ? subject : SpanOf(cases.back()), EndOf(span));
    if (buffer_ && tail.IsValid()) {
        // Counts the "endswitch" and ";" tokens in the tail and accepts one pattern: a single
        // keyword, then at most one ";". Anything else clears exact, and the closing tokens are
        // placed from the span below.
        SourceToken end{Tokens::T_ENDSWITCH, Span::Invalid()}, endSemi{Tokens::T_SEMI, Span::Invalid()};
        int found = 0;
        bool exact = true;
        for (const auto& token : Overlapping(tail)) {
            // The lookup also returns a token that begins before the window and reaches into it;
            // that one belongs to the last case.
            if (token.Span.Start() < tail.Start())
                continue;
            if (token.Token == Tokens::T_ENDSWITCH || token.Token == Tokens::T_SEMI) {
                if (found == 0 && token.Token == Tokens::T_ENDSWITCH)
                    end.Span = token.Span;
                else if (found == 1 && token.Token == Tokens::T_SEMI)
                    endSemi.Span = token.Span;
                else
                    exact = false;
                ++found;
            }
        }
        if (exact && found == 2 && end.Span.IsValid() && endSemi.Span.IsValid()) {
            Hand(Tokens::T_ENDSWITCH, u"endswitch", end.Span);
            ConsumeToken(endSemi);
            return;
        }
        if (colon && exact && found == 1 && end.Span.IsValid()) {
            // Closed by "?>": the keyword without its ";".
            Hand(Tokens::T_ENDSWITCH, u"endswitch", end.Span);
            return;
        }
    }
    if (colon) {
        // "endswitch;" has 10 characters, 9 of them the keyword. For a switch that ends at 50 the
        // keyword is placed at [40,49) and the ";" at 49.
        Hand(Tokens::T_ENDSWITCH, u"endswitch", At(EndOf(span) - 10, 9));
        Hand(Tokens::T_SEMI, u";", Last(span));
    } else {
        Hand(Tokens::T_RBRACE, u"}", Last(span));
    }
}

namespace {
// Gives the span of the first statement that has a position, or an invalid one. Case and default
// use it to end their separator search, so that a ":" or ";" in a statement isn't taken for the
// label's own.
Span FirstStatementOr(const SwitchItem& item) {
    auto statements = item.Statements();
    for (Statement* statement : statements)
        if (statement && statement->Span().IsValid())
            return statement->Span();
    return Span::Invalid();
}
} // namespace

void TokenVisitor::VisitCaseItem(CaseItem& x) {
    Hand(Tokens::T_CASE, u"case", AtStart(x, 4));
    VisitElement(x.CaseValue());
    Span first = FirstStatementOr(x);
    Span g = Gap(SpanOf(x.CaseValue()), first.IsValid() ? first.Start() : EndOf(x.Span()));
    // PHP allows ":" and ";" after a case label. The ":" is tried first, and nothing is made up
    // when neither is found.
    SourceToken separator = Lookup(Tokens::T_COLON, g);
    if (!separator.Span.IsValid())
        separator = Lookup(Tokens::T_SEMI, g);
    if (separator.Span.IsValid())
        ConsumeToken(separator);
    DummyInsideBlockStmt inside(&x);
    PushScope scope(Context(), &inside);
    for (Statement* statement : x.Statements())
        VisitElement(statement);
}

void TokenVisitor::VisitDefaultItem(DefaultItem& x) {
    Hand(Tokens::T_DEFAULT, u"default", AtStart(x, 7));
    Span first = FirstStatementOr(x);
    Span g = Gap(AtStart(x, 7), first.IsValid() ? first.Start() : EndOf(x.Span()));
    SourceToken separator = Lookup(Tokens::T_COLON, g);
    if (!separator.Span.IsValid())
        separator = Lookup(Tokens::T_SEMI, g);
    if (separator.Span.IsValid())
        ConsumeToken(separator);
    DummyInsideBlockStmt inside(&x);
    PushScope scope(Context(), &inside);
    for (Statement* statement : x.Statements())
        VisitElement(statement);
}

void TokenVisitor::VisitJumpStmt(JumpStmt& x) {
    switch (x.Type()) {
    case JumpStmt::Types::Return:
        Hand(Tokens::T_RETURN, u"return", AtStart(x, 6));
        break;
    case JumpStmt::Types::Continue:
        Hand(Tokens::T_CONTINUE, u"continue", AtStart(x, 8));
        break;
    case JumpStmt::Types::Break:
        Hand(Tokens::T_BREAK, u"break", AtStart(x, 5));
        break;
    }
    VisitElement(x.Expression());
    Hand(Tokens::T_SEMI, u";", Last(x.Span()));
}

void TokenVisitor::VisitGotoStmt(GotoStmt& x) {
    Hand(Tokens::T_GOTO, u"goto", AtStart(x, 4));
    // The label's span is built from its start and the length of its name, since the statement
    // keeps just the start offset.
    ConsumeNameToken(x.LabelName(), At(x.LabelStart(), static_cast<int64_t>(x.LabelName().size())));
    Hand(Tokens::T_SEMI, u";", Last(x.Span()));
}

void TokenVisitor::VisitLabelStmt(LabelStmt& x) {
    ConsumeNameToken(x.Name(), x.LabelSpan());
    Hand(Tokens::T_COLON, u":", Last(x.Span()));
}

void TokenVisitor::VisitEchoStmt(EchoStmt& x) {
    if (auto* html = dynamic_cast<EchoStmt::HtmlCode*>(&x)) {
        StringLiteral* text = html->Text();
        // The source text is preferred. The literal's own text is used when the span gives
        // nothing, and is stored because ToString makes a new string.
        Hand(Tokens::T_INLINE_HTML,
             SourceText(x.Span()).empty() && text ? Store(text->ToString()) : SourceText(x.Span()), x.Span());
        return;
    }
    Span opening = AtStart(x, 4);
    SourceToken token{Tokens::T_ECHO, opening};
    if (buffer_ && opening.IsValid()) {
        // An echo statement may be opened by "echo" or by the "<?=" tag. The tag's code replaces
        // T_ECHO when exactly one such token touches the first 4 characters; with none or several
        // the plain keyword stays.
        int count = 0;
        SourceToken found;
        for (const auto& info : Overlapping(opening))
            if (info.Token == Tokens::T_ECHO || info.Token == Tokens::T_OPEN_TAG_WITH_ECHO) {
                found = {info.Token, info.Span};
                ++count;
            }
        if (count == 1)
            token = found;
    }
    Hand(token.Code, token.Code == Tokens::T_ECHO ? u"echo" : SourceText(token.Span), token.Span);
    auto parameters = x.Parameters();
    VisitElementList(std::span<Expression* const>(parameters.begin(), parameters.Count()), Tokens::T_COMMA);
    Hand(Tokens::T_SEMI, u";", Last(x.Span()));
}

void TokenVisitor::VisitUseStatement(UseStatement& x) {
    Span span = x.Span();
    Hand(Tokens::T_USE, u"use", AtStart(x, 3));
    // 12 is "use " (4) plus "function" (8), and 9 is the same sum for "const". The keyword merely
    // has to touch the window, so a few more blanks do no harm.
    if (x.Kind() == syntax::AliasKind::Function)
        ProcessToken(Tokens::T_FUNCTION, AtStart(x, 8 + 4));
    else if (x.Kind() == syntax::AliasKind::Constant)
        ProcessToken(Tokens::T_CONST, AtStart(x, 5 + 4));
    auto uses = x.Uses();
    // Items carry their own "function" or "const" only in a single group without a common kind, as
    // in "use A\{function f, const C};".
    bool ownKinds = x.Kind() == syntax::AliasKind::Type && uses.size() == 1 && dynamic_cast<GroupUse*>(uses[0]);
    auto visitSimple = [&](SimpleUse& item, const syntax::QualifiedName* prefix, bool carryKind) {
        Span itemSpan = item.Span();
        if (carryKind && itemSpan.IsValid()) {
            SourceToken kind = Lookup(Tokens::T_FUNCTION, At(itemSpan.Start(), 8));
            if (!kind.Span.IsValid())
                kind = Lookup(Tokens::T_CONST, At(itemSpan.Start(), 5));
            // The item's own kind keyword is written at its start.
            if (kind.Span.IsValid() && kind.Span.Start() == itemSpan.Start())
                ConsumeToken(kind);
        }
        (void)prefix;
        const auto& name = item.Name();
        VisitQualifiedName(name.QualifiedName(), name.Span(), true);
        if (item.HasSeparateAlias() || item.Alias().Span().IsValid()) {
            // An alias whose span equals the name's was not written out; just a separate one gets
            // "as" and its name.
            if (item.Alias().Span().IsValid() && item.Alias().Span() != name.Span()) {
                ProcessToken(Tokens::T_AS, Gap(name.Span(), item.Alias().Span()));
                ConsumeNameToken(item.Alias().Name().View(), item.Alias().Span());
            }
        }
    };
    for (std::size_t i = 0; i < uses.size(); ++i) {
        if (i > 0)
            ProcessToken(Tokens::T_COMMA, Gap(uses[i - 1]->Span(), uses[i]->Span()));
        if (auto* group = dynamic_cast<GroupUse*>(uses[i])) {
            Span groupSpan = group->Span();
            VisitQualifiedName(group->Prefix().QualifiedName(), group->Prefix().Span(), false);
            ProcessToken(Tokens::T_LBRACE, Gap(group->Prefix().Span(), EndOf(groupSpan)));
            {
                DummyInsideBlockStmt inside;
                PushScope scope(Context(), &inside);
                auto items = group->Uses();
                for (std::size_t k = 0; k < items.size(); ++k) {
                    if (k > 0)
                        ProcessToken(Tokens::T_COMMA, Gap(items[k - 1]->Span(), items[k]->Span()));
                    visitSimple(*items[k], &group->Prefix().QualifiedName(), ownKinds);
                }
                if (!items.empty())
                    ProcessOptionalToken(Tokens::T_COMMA, items.back()->Span(), EndOf(groupSpan));
            }
            Hand(Tokens::T_RBRACE, u"}", Last(groupSpan));
        } else if (auto* simple = dynamic_cast<SimpleUse*>(uses[i])) {
            visitSimple(*simple, nullptr, false);
        }
    }
    // A list may end in a comma before the ";". It is handed over if the source has it.
    if (!uses.empty())
        ProcessOptionalToken(Tokens::T_COMMA, uses.back()->Span(), EndOf(span));
    Hand(Tokens::T_SEMI, u";", Last(span));
}

void TokenVisitor::VisitGlobalConstDeclList(GlobalConstDeclList& x) {
    VisitAttributesOf(x);
    Hand(Tokens::T_CONST, u"const", AtStart(x, 5));
    VisitElementList(x.Constants(), Tokens::T_COMMA);
    Hand(Tokens::T_SEMI, u";", Last(x.Span()));
}

void TokenVisitor::VisitGlobalConstantDecl(GlobalConstantDecl& x) {
    VisitConstantDecl(x);
}
void TokenVisitor::VisitClassConstantDecl(ClassConstantDecl& x) {
    VisitConstantDecl(x);
}
// Common to global and class constants; modifiers, type and "const" are handed over by the
// enclosing list.
void TokenVisitor::VisitConstantDecl(ConstantDecl& x) {
    ConsumeNameToken(x.Name().Value().View(), x.NameSpan());
    ProcessToken(Tokens::T_EQ, Gap(x.NameSpan(), SpanOf(x.Initializer())));
    VisitElement(x.Initializer());
}

// ---- declarations ----

void TokenVisitor::VisitFunctionDecl(FunctionDecl& x) {
    RoutineParts parts;
    parts.Declaration = &x;
    parts.HeaderSpan = x.HeadingSpan();
    parts.Signature = &x.Signature();
    parts.Body = x.Body();
    parts.Name = x.Name().Name().View();
    parts.NameSpan = x.Name().Span();
    parts.ReturnType = x.ReturnType();
    parts.Keyword = Tokens::T_FUNCTION;
    parts.FunctionHeader = true;
    VisitRoutineDecl(parts);
}

void TokenVisitor::VisitMethodDecl(MethodDecl& x) {
    RoutineParts parts;
    parts.Declaration = &x;
    parts.HeaderSpan = x.HeadingSpan();
    parts.Signature = &x.Signature();
    parts.Body = x.Body();
    parts.Name = x.Name().View();
    parts.NameSpan = x.NameReference().Span();
    parts.ReturnType = x.ReturnType();
    parts.Modifiers = x.Modifiers();
    parts.ConsumeModifiersToo = true;
    parts.Keyword = Tokens::T_FUNCTION;
    VisitRoutineDecl(parts);
}

// A hook has no keyword and may lack a parameter list. Its header then ends at its name, and the
// signature's parentheses are left out.
void TokenVisitor::VisitPropertyHookDecl(PropertyHookDecl& x) {
    RoutineParts parts;
    parts.Declaration = &x;
    const Signature& signature = x.Signature();
    bool hasParameters = signature.Span.IsValid();
    int64_t headerEnd = hasParameters ? EndOf(signature.Span) : EndOf(x.Name().Span());
    parts.HeaderSpan = Gap(StartOf(x.Span()), headerEnd);
    parts.Signature = &signature;
    parts.VisitTheSignature = hasParameters;
    parts.Body = x.Body();
    parts.Name = x.Name().Name().View();
    parts.NameSpan = x.Name().Span();
    parts.Modifiers = x.Modifiers();
    parts.ConsumeModifiersToo = true;
    VisitRoutineDecl(parts);
    // VisitRoutineDecl gives the ";" just for a missing body, and a block ends in "}". The
    // expression form "get => $x;" is the case left over, so its ";" is added here and no hook
    // gets two.
    if (x.Body() && x.Body()->AsExpression())
        Hand(Tokens::T_SEMI, u";", Last(x.Span()));
}

// Closures have no name, so the signature bounds their header lookups. The modifiers bring in the
// "static" of a static closure.
void TokenVisitor::VisitLambdaFunctionExpr(LambdaFunctionExpr& x) {
    bool arrow = dynamic_cast<ArrowFunctionExpr*>(&x) != nullptr;
    RoutineParts parts;
    parts.Declaration = &x;
    parts.HeaderSpan = x.HeadingSpan();
    parts.Signature = &x.Signature();
    parts.Body = x.Body();
    parts.ReturnType = x.ReturnType();
    parts.Modifiers = x.Modifiers();
    parts.ConsumeModifiersToo = true;
    parts.UseList = x.UseVariables();
    parts.Keyword = arrow ? Tokens::T_FN : Tokens::T_FUNCTION;
    VisitRoutineDecl(parts);
}

void TokenVisitor::VisitNamedTypeDecl(NamedTypeDecl& x) {
    VisitTypeDeclCore(x, nullptr);
}
void TokenVisitor::VisitAnonymousTypeDecl(AnonymousTypeDecl& x) {
    VisitTypeDeclCore(x, nullptr);
}

// Hands over a class-like declaration. The bounds of the header parts are worked out from back to
// front, each missing part taking over the start of the one behind it: the body bounds the
// interfaces, these bound the base class, and that bounds the keyword of a nameless type.
void TokenVisitor::VisitTypeDeclCore(TypeDecl& x, const CallSignature* arguments) {
    Span span = x.Span();
    auto members = x.Members();
    int64_t bodyStart = -1;
    for (TypeMemberDecl* member : members)
        if (member && member->Span().IsValid()) {
            bodyStart = member->Span().Start();
            break;
        }
    // A type without placed members uses its closing brace as the bound, so the "{" is still found
    // in front of it.
    if (bodyStart < 0)
        bodyStart = StartOf(Last(x.BodySpan()));
    auto interfaces = x.Interfaces();
    int64_t implementsStart =
        !interfaces.empty() && interfaces.front() ? StartOf(interfaces.front()->Span()) : bodyStart;
    int64_t extendsStart = x.BaseClass() ? StartOf(x.BaseClass()->Span()) : implementsStart;
    Span nameSpan = Span::Invalid();
    std::u16string_view name;
    if (auto* named = dynamic_cast<NamedTypeDecl*>(&x)) {
        nameSpan = named->Name().Span();
        name = named->Name().Name().View();
    }
    Span h = Gap(StartOf(span), nameSpan.IsValid() ? nameSpan.Start() : extendsStart);
    VisitAttributesOf(x);
    Span last = Span::Invalid();
    {
        DummyTypeDeclHeader header(&x, x.HeadingSpan());
        PushScope scope(Context(), &header);
        ConsumeModifiers(x, x.MemberAttributes(), h);
        SourceToken keyword = ProcessToken(syntax::TokensExtension::AsTypeKeywordToken(x.MemberAttributes()), h);
        last = keyword.Span;
        if (arguments && arguments->Span().IsValid())
            VisitCallSignature(*arguments);
        if (arguments && arguments->Span().IsValid())
            last = arguments->Span();
        if (nameSpan.IsValid()) {
            // The lexer may have given the name a keyword code. Then the first token at the name's
            // place is used, but it goes out as T_STRING with the source's spelling either way.
            SourceToken token = Lookup(Tokens::T_STRING, nameSpan);
            if (!token.Span.IsValid() && buffer_)
                for (const auto& info : Overlapping(nameSpan)) {
                    token = {info.Token, info.Span};
                    break;
                }
            Hand(Tokens::T_STRING, token.Span.IsValid() ? SourceText(token.Span) : name, token.Span);
            if (token.Span.IsValid())
                last = token.Span;
        }
        // Moves last only for tokens that were found. After a miss the next window keeps its
        // earlier, still valid start.
        auto advance = [&](SourceToken token) {
            if (token.Span.IsValid())
                last = token.Span;
        };
        if (x.BaseClass()) {
            advance(ProcessToken(Tokens::T_EXTENDS, Gap(last, extendsStart)));
            VisitElement(x.BaseClass());
        }
        if (auto* named = dynamic_cast<NamedTypeDecl*>(&x)) {
            (void)named;
            if (auto* backing = AstExtensions::GetEnumBackingType(x)) {
                advance(ProcessToken(Tokens::T_COLON, Gap(last, SpanOf(backing))));
                VisitElement(backing);
            }
        }
        if (!interfaces.empty()) {
            // An interface lists its parents after "extends"; other types list their interfaces
            // after "implements".
            bool isInterface = Has(x.MemberAttributes(), PhpMemberAttributes::Interface);
            advance(ProcessToken(isInterface ? Tokens::T_EXTENDS : Tokens::T_IMPLEMENTS, Gap(last, implementsStart)));
            VisitElementList(interfaces, Tokens::T_COMMA);
        }
    }
    // The header's last node now sets where the "{" search starts: base class, then interfaces,
    // which come later. An enum's backing type counts only without interfaces, since in "enum A:
    // int implements B {" it stands before them.
    if (x.BaseClass() && x.BaseClass()->Span().IsValid())
        last = x.BaseClass()->Span();
    if (!interfaces.empty() && interfaces.back() && interfaces.back()->Span().IsValid())
        last = interfaces.back()->Span();
    if (auto* backing = AstExtensions::GetEnumBackingType(x);
        backing && backing->Span().IsValid() && interfaces.empty())
        last = backing->Span();
    ProcessToken(Tokens::T_LBRACE, Gap(last, bodyStart));
    {
        DummyInsideBlockStmt inside(&x);
        PushScope scope(Context(), &inside);
        for (TypeMemberDecl* member : members)
            VisitElement(member);
    }
    Hand(Tokens::T_RBRACE, u"}", Last(x.BodySpan()));
}

void TokenVisitor::VisitTraitsUse(TraitsUse& x) {
    Hand(Tokens::T_USE, u"use", AtStart(x, 3));
    VisitElementList(x.TraitsList(), Tokens::T_COMMA);
    // An adaptation block ends in its own "}", so the ";" is handed over just for the plain form.
    if (x.TraitAdaptationBlock())
        VisitElement(x.TraitAdaptationBlock());
    else
        Hand(Tokens::T_SEMI, u";", Last(x.Span()));
}

void TokenVisitor::VisitTraitAdaptationBlock(TraitAdaptationBlock& x) {
    Hand(Tokens::T_LBRACE, u"{", First(x.Span()));
    {
        DummyInsideBlockStmt inside(&x);
        PushScope scope(Context(), &inside);
        for (auto* adaptation : x.Adaptations())
            VisitElement(adaptation);
    }
    Hand(Tokens::T_RBRACE, u"}", Last(x.Span()));
}

void TokenVisitor::VisitTraitAdaptationPrecedence(TraitsUse::TraitAdaptationPrecedence& x) {
    const auto& method = x.TraitMethod();
    if (method.Trait) {
        VisitElement(method.Trait);
        ProcessToken(Tokens::T_DOUBLE_COLON, Gap(SpanOf(method.Trait), method.Name.Span()));
    }
    ConsumeNameToken(method.Name.Name().View(), method.Name.Span());
    auto excluded = x.InsteadOf();
    Span next = !excluded.empty() ? SpanOf(excluded.front()) : Span::Invalid();
    ProcessToken(Tokens::T_INSTEADOF, Gap(method.Name.Span(), next.IsValid() ? next.Start() : EndOf(x.Span())));
    VisitElementList(excluded, Tokens::T_COMMA);
    Hand(Tokens::T_SEMI, u";", Last(x.Span()));
}

// Covers "f as g;", "f as private;" and "f as private g;". The windows end at the new name if it
// has a position, else at the end of the statement.
void TokenVisitor::VisitTraitAdaptationAlias(TraitsUse::TraitAdaptationAlias& x) {
    const auto& method = x.TraitMethod();
    if (method.Trait) {
        VisitElement(method.Trait);
        ProcessToken(Tokens::T_DOUBLE_COLON, Gap(SpanOf(method.Trait), method.Name.Span()));
    }
    // The method name stays T_STRING even if it is a keyword, and the source's spelling is
    // preferred to the tree's.
    Hand(Tokens::T_STRING,
         SourceText(method.Name.Span()).empty() ? method.Name.Name().View() : SourceText(method.Name.Span()),
         method.Name.Span());
    Span alias = x.NewName().HasValue() ? x.NewName().Span() : Span::Invalid();
    SourceToken as =
        ProcessToken(Tokens::T_AS, Gap(method.Name.Span(), alias.IsValid() ? alias.Start() : EndOf(x.Span())));
    if (x.NewModifiers())
        ConsumeModifiers(x, *x.NewModifiers(), Gap(as.Span, alias.IsValid() ? alias.Start() : EndOf(x.Span())));
    if (alias.IsValid() || x.NewName().HasValue())
        ConsumeNameToken(x.NewName().Name().View(), alias);
    Hand(Tokens::T_SEMI, u";", Last(x.Span()));
}

void TokenVisitor::VisitFieldDeclList(FieldDeclList& x) {
    VisitAttributesOf(x);
    auto fields = x.Fields();
    // The type, or else the first field, ends the window for modifiers, so a "static" in an
    // initializer can't be counted.
    Span next = x.Type() ? SpanOf(x.Type()) : (!fields.empty() ? SpanOf(fields.front()) : Span::Invalid());
    VisitModifiers(x, x.Modifiers(), Gap(StartOf(x.Span()), next));
    VisitElement(x.Type());
    VisitElementList(fields, Tokens::T_COMMA);
    Hand(Tokens::T_SEMI, u";", Last(x.Span()));
}

void TokenVisitor::VisitFieldDecl(FieldDecl& x) {
    VisitVariableWithInitializer(x.Name().Value().View(), x.NameSpan(), x.Initializer());
}

void TokenVisitor::VisitPropertyDecl(PropertyDecl& x) {
    VisitAttributesOf(x);
    Span name = x.Name().Span();
    VisitModifiers(x, x.Modifiers(), Gap(StartOf(x.Span()), x.Type() ? SpanOf(x.Type()) : name));
    VisitElement(x.Type());
    VisitVariableName(x.Name().Name().Value().View(), name, true, false);
    // The hooks' "{" is searched behind the initializer, whose own braces, if it has any, would
    // otherwise be found first.
    int64_t braceFrom = EndOf(name);
    if (x.Initializer()) {
        ProcessToken(Tokens::T_EQ, Gap(name, SpanOf(x.Initializer())));
        VisitElement(x.Initializer());
        braceFrom = EndOf(SpanOf(x.Initializer()));
    }
    SourceToken brace = Lookup(Tokens::T_LBRACE, Gap(braceFrom, EndOf(x.Span())));
    Hand(Tokens::T_LBRACE, u"{", brace.Span);
    {
        DummyInsideBlockStmt inside(&x);
        PushScope scope(Context(), &inside);
        for (PropertyHookDecl* hook : x.Hooks())
            VisitElement(hook);
    }
    Hand(Tokens::T_RBRACE, u"}", Last(x.Span()));
}

void TokenVisitor::VisitConstDeclList(ConstDeclList& x) {
    VisitAttributesOf(x);
    auto constants = x.Constants();
    Span first = !constants.empty() && constants.front() ? constants.front()->Span() : Span::Invalid();
    Span search = first.IsValid() ? Gap(StartOf(x.Span()), first) : x.Span();
    // With a type present, "const" is searched only in front of the type.
    if (x.Type() && x.Type()->Span().IsValid())
        search = Gap(StartOf(x.Span()), x.Type()->Span());
    ConsumeModifiers(x, x.Modifiers(), first.IsValid() ? Gap(StartOf(x.Span()), first) : x.Span());
    ProcessToken(Tokens::T_CONST, search);
    VisitElement(x.Type());
    VisitElementList(constants, Tokens::T_COMMA);
    Hand(Tokens::T_SEMI, u";", Last(x.Span()));
}

void TokenVisitor::VisitEnumCaseDecl(EnumCaseDecl& x) {
    VisitAttributesOf(x);
    ProcessToken(Tokens::T_CASE, AtStart(x, 4));
    ConsumeNameToken(x.Name().Name().View(), x.Name().Span());
    if (x.Value()) {
        ProcessToken(Tokens::T_EQ, Gap(x.Name().Span(), SpanOf(x.Value())));
        VisitElement(x.Value());
    }
    Hand(Tokens::T_SEMI, u";", Last(x.Span()));
}

void TokenVisitor::VisitFormalTypeParam(FormalTypeParam&) {
    throw std::logic_error("Type parameters are not part of PHP source.");
}

// A parameter that is not a FormalParamEx goes out as little more than its variable, with the
// whole span as the name's place. The other kind may add modifiers, a type, a default value and
// hooks.
void TokenVisitor::VisitFormalParam(FormalParam& x) {
    VisitAttributesOf(x);
    Span name = x.NameSpan();
    auto* full = dynamic_cast<FormalParamEx*>(&x);
    if (full && x.IsConstructorProperty()) {
        Span next = x.TypeHint() ? SpanOf(x.TypeHint()) : name;
        ConsumeModifiers(x, x.ConstructorPropertyFlags(), Gap(StartOf(x.Span()), next));
    }
    if (full)
        VisitElement(x.TypeHint());
    Span g = Gap(x.TypeHint() ? StartOf(SpanOf(x.TypeHint())) : StartOf(x.Span()), name);
    // Starting behind the type matters for intersection types: in "A&B &$x" the first "&" belongs
    // to the type and must not be taken as the by-reference mark.
    if (x.TypeHint() && x.TypeHint()->Span().IsValid())
        g = Gap(x.TypeHint()->Span(), name);
    if (x.PassedByRef())
        ConsumeAmpersand(g);
    if (x.IsVariadicParam())
        ProcessToken(Tokens::T_ELLIPSIS, g);
    VisitVariableName(x.Name().Value().View(), full ? name : x.Span(), true, false);
    if (!full)
        return;
    if (x.DefaultValue()) {
        ProcessToken(Tokens::T_EQ, Gap(name, SpanOf(x.DefaultValue())));
        VisitElement(x.DefaultValue());
    }
    auto hooks = x.PropertyHooks();
    if (!hooks.empty()) {
        int64_t from = x.DefaultValue() ? EndOf(SpanOf(x.DefaultValue())) : EndOf(name);
        // The parameter's span may end at its name: the "{" is before the first hook.
        int64_t firstHook = hooks.front() ? StartOf(hooks.front()->Span()) : -1;
        // The window reaches at least one character past the parameter's span, and further if the
        // first hook starts later. For a span that ends at 20 with no placed hook, the bound is
        // 21.
        int64_t bound = std::max<int64_t>(firstHook, EndOf(x.Span()) + 1);
        Hand(Tokens::T_LBRACE, u"{", Lookup(Tokens::T_LBRACE, Gap(from, bound)).Span);
        {
            // Two scopes are pushed for the same parameter, so the hooks sit two levels deep. They
            // are popped in reverse order before the "}" goes out.
            DummyInsideBlockStmt outer(&x);
            PushScope scopeOuter(Context(), &outer);
            DummyInsideBlockStmt inner(&x);
            PushScope scopeInner(Context(), &inner);
            for (PropertyHookDecl* hook : hooks)
                VisitElement(hook);
        }
        // The parameter's span can't bound this search, so it runs to the end of the source and
        // takes the first "}" that starts at or behind the last hook. On a miss the brace is
        // handed over with an invalid span.
        int64_t after = EndOf(SpanOf(hooks.back()));
        SourceToken close{Tokens::T_RBRACE, Span::Invalid()};
        if (buffer_ && after >= 0)
            for (const auto& info : Overlapping(Gap(after, static_cast<int64_t>(source_.size()))))
                if (info.Token == Tokens::T_RBRACE && info.Span.Start() >= after) {
                    close.Span = info.Span;
                    break;
                }
        ConsumeToken(close);
    }
}

void TokenVisitor::VisitAttributeGroup(AttributeGroup& x) {
    Span span = x.Span();
    ProcessToken(Tokens::T_ATTRIBUTE, AtStart(x, 2));
    auto attributes = x.Attributes();
    VisitElementList(attributes, Tokens::T_COMMA);
    // Attribute groups allow a trailing comma. It is handed over if it stands between the last
    // attribute and the group's end.
    if (!attributes.empty() && attributes.back())
        ProcessOptionalToken(Tokens::T_COMMA, attributes.back()->Span(), EndOf(span));
    ProcessToken(Tokens::T_RBRACKET, Last(span));
}

void TokenVisitor::VisitAttribute(AttributeElement& x) {
    VisitElement(x.ClassType());
    const CallSignature& signature = x.CallSignature();
    // "#[A]" has neither arguments nor a signature of any length and gets no parentheses. "#[A()]"
    // has no arguments either, but its signature's span is not empty, so the written pair is kept.
    if (!signature.Parameters().empty() || (signature.Span().IsValid() && signature.Span().Length() > 0))
        VisitCallSignature(signature);
}

} // namespace quorvale::php::formatter::visitor
