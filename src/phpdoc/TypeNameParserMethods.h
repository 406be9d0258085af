// The PHPDoc type-expression parser: a backtracking recursive-descent parser of
// the PHPStan and Psalm dialect. It builds nothing itself; every construct goes
// to the caller's factory, and `Parse` is the only entry.
//
// Productions either succeed and leave the cursor after what they read, or
// restore the cursor, empty their outputs and answer false. Nothing is skipped
// implicitly: spaces, comments and line breaks are consumed only where a
// production allows them.
#pragma once

#include "phpdoc/CompoundLexer.h"
#include "phpdoc/ITypeNameFactory.h"
#include "phpdoc/TypeNameTokenRef.h"
#include "text/Exceptions.h"
#include "text/SharedString.h"
#include "text/TextUtils.h"
#include "text/doccomments/ListPool.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvale::php::doccomments {

// Reads a type expression by recursive descent over a token cursor and hands each construct to the
// factory, whose return values are passed upwards until Parse gives out the last one. A union is a
// chain of single type names; a type name is chosen by its first token, and identifiers lead on to
// argument lists, shapes, callables and class constants, which call back into the union rule. The
// productions share one Context with the cursor, the factory and the depth count. They save the
// cursor state before trying something and set it back on failure. The factory can therefore be
// called for text that is later read again in another way, so its methods should not depend on
// being called once per construct.
template <class T, class TArg>
class TypeNameParserMethods {
public:
    using Factory = ITypeNameFactory<T, TArg>;
    using Pair = NameElementPair<T>;
    // The cursor and its token do not depend on the result type, so they live
    // at namespace scope and are only named here.
    using CompoundLexer = doccomments::CompoundLexer;
    using TypeNameTokenRef = doccomments::TypeNameTokenRef;

    /// Deeper nesting than this fails the whole parse instead of the stack.
    static constexpr int MaxNestingDepth = 64;
    /// The parse as a whole may take this many cursor steps per code unit of
    /// text (plus a small constant); past that it fails.
    static constexpr int64_t StepsPerCodeUnit = 64;
    // Keeps short texts from running out of steps: a text of 10 units may take 4096 + 640 = 4736.
    static constexpr int64_t BaseSteps = 4096;

    /// Reads the type at the start of `text` (one leading run of spaces is
    /// skipped). True as soon as a type was read, whatever follows it; false,
    /// with the empty result, when the text does not begin with a type or the
    /// type nests or backtracks too deeply. A null factory fails naming "factory".
    static bool Parse(std::u16string_view text, const Factory* factory, TArg arg, T& result) {
        // Cleared before anything can fail, so the caller never sees an old value. An empty text
        // returns before the factory is checked and so does not throw even with a null one.
        result = T{};
        if (text.empty())
            return false;
        if (factory == nullptr)
            throw ArgumentNullException("factory");
        // The cursor gives its token list back to the pool when it goes, on every path.
        CompoundLexer lexer(text, BaseSteps + StepsPerCodeUnit * static_cast<int64_t>(text.size()));
        // Holds references to the cursor and the factory, so the context must not outlive this
        // call.
        Context ctx{lexer, *factory, std::move(arg)};
        // Only a space is skipped here. A text that starts with a line break or a comment fails,
        // since no type begins with those tokens.
        OptionalSpace(ctx);
        const bool ok = TryParseTypeNameUnion(ctx, result);
        // Read before the cursor is disposed, and it overrules ok. Inner failures are absorbed by
        // backtracking, so a list that nests too deeply could otherwise leave just the name before
        // it as a seemingly good result.
        const bool limited = ctx.tooDeep || lexer.LimitReached();
        lexer.Dispose();
        if (limited) {
            result = T{};
            return false;
        }
        return ok;
    }

private:
    // One per parse, passed by reference to the productions. depth counts the type names being
    // read at this moment and falls again, while tooDeep is never reset once it is set.
    struct Context {
        CompoundLexer& lexer;
        const Factory& factory;
        TArg arg;
        int depth = 0;
        bool tooDeep = false;
        // Texts of unnamed shape entries; they must outlive the factory call.
        // Made on first use: an empty deque already allocates, and most texts
        // have no unnamed entries.
        std::optional<std::deque<text::SharedString>> numerals{};
    };

    using Tok = TypeNameToken;
    using Span = syntax::Span;

    static std::u16string_view Text(Context& ctx, Span span) { return ctx.lexer.GetTokenValue(span); }
    static std::u16string_view Text(Context& ctx, const TypeNameTokenRef& token) {
        return ctx.lexer.GetTokenValue(token.TokenSpan);
    }
    static void Restore(Context& ctx, int32_t state) { ctx.lexer.SetState(state); }

    static bool OptionalSpace(Context& ctx) { return ctx.lexer.TryConsume(Tok::Whitespace); }

    /// A gap: at most a space, a "//" comment and one line break with its
    /// gutter, in that order.
    static bool ConsumeWsWithLineBreak(Context& ctx) {
        // Each TryConsume stands to the left of "|| any" so that it runs even when an earlier part
        // was found. A second line break in a row is left unread.
        bool any = ctx.lexer.TryConsume(Tok::Whitespace);
        any = ctx.lexer.TryConsume(Tok::Comment) || any;
        any = ctx.lexer.TryConsume(Tok::DocCommentNewLine) || any;
        return any;
    }

    static bool IsIdentifier(Context& ctx, const TypeNameTokenRef& token, std::u16string_view text) {
        return token.Token == Tok::Identifier && Text(ctx, token) == text;
    }

    // Folds ASCII letters only, which is enough for the keywords it is compared with: true, false
    // and null.
    static bool EqualsIgnoreCase(std::u16string_view a, std::u16string_view b) {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i) {
            char16_t x = a[i], y = b[i];
            if (x >= u'A' && x <= u'Z')
                x = static_cast<char16_t>(x - u'A' + u'a');
            if (y >= u'A' && y <= u'Z')
                y = static_cast<char16_t>(y - u'A' + u'a');
            if (x != y)
                return false;
        }
        return true;
    }

    // Strips every quote of either kind from both ends, without pairing them: «'a'» gives «a», and
    // «''» gives an empty view. A key without quotes passes unchanged, and escapes inside stay as
    // written.
    static std::u16string_view TrimQuotes(std::u16string_view text) {
        auto isQuote = [](char16_t c) { return c == u'\'' || c == u'"'; };
        while (!text.empty() && isQuote(text.front()))
            text.remove_prefix(1);
        while (!text.empty() && isQuote(text.back()))
            text.remove_suffix(1);
        return text;
    }

    /// A working list lent by the shared list pool, taken only once a list is
    /// actually written, and given back when the block ends.
    template <class E>
    class PooledList {
    public:
        // Scoped stores the borrowed list in list_, and scope_ holds the loan until this object is
        // destroyed. References and spans into the list must not be used after that, nor after the
        // list has grown.
        std::vector<E>& Get() {
            if (list_ == nullptr)
                scope_.emplace(ListPool<E>::Scoped(list_));
            return *list_;
        }
        // A list that was never written gives an empty span without borrowing anything from the
        // pool.
        std::span<const E> Items() const noexcept {
            return list_ != nullptr ? std::span<const E>(*list_) : std::span<const E>();
        }
        std::size_t size() const noexcept { return Items().size(); }
        bool empty() const noexcept { return Items().empty(); }
        // Drops the items but keeps the loan, so a list can be filled again by a second attempt.
        void clear() noexcept {
            if (list_ != nullptr)
                list_->clear();
        }

    private:
        std::vector<E>* list_ = nullptr;
        std::optional<ObjectPoolsExtensions::ObjectPoolScope<std::vector<E>>> scope_;
    };

    template <class E>
    static TypeNameArray<E> ArrayOf(const PooledList<E>& items, Span listSpan) {
        // Hands over a view of the pooled items, so the list has to stay unchanged while the
        // factory works with it.
        return TypeNameArray<E>(items.Items(), listSpan);
    }

    // Counts one level for as long as a type name is being read; the destructor takes it back on
    // every way out, including an exception from the factory.
    class DepthGuard {
    public:
        explicit DepthGuard(Context& ctx) : ctx_(ctx) {
            // The 64th level still passes and the 65th sets the flag. As the flag stays set, each
            // later attempt to read a type name fails at once, and the parse unwinds instead of
            // trying other readings.
            if (++ctx_.depth > MaxNestingDepth)
                ctx_.tooDeep = true;
        }
        ~DepthGuard() { --ctx_.depth; }
        bool Exceeded() const { return ctx_.tooDeep; }

    private:
        Context& ctx_;
    };

    // ---- unions and single type names ----

    static bool TryParseTypeNameUnion(Context& ctx, T& result) {
        if (!TryParseTypeName(ctx, false, result)) {
            result = T{};
            return false;
        }
        for (;;) {
            // Saved before the separator, because a separator without a type behind it is not part
            // of the union. In the parameter «int &$x» the "&" is tried as an intersection, «$x»
            // is no type, and the cursor returns to just after «int», so that the callable rule
            // can read the "&" as a by-reference mark.
            const int32_t saved = ctx.lexer.State();
            Tok separator;
            T right{};
            if (!TryConsumeSeparator(ctx, separator) || !TryParseTypeName(ctx, false, right)) {
                Restore(ctx, saved);
                break;
            }
            // Both separators bind equally and group from the left: «A|B&C» becomes the
            // intersection of the union of A and B with C.
            result = separator == Tok::PIPE ? ctx.factory.Union(ctx.arg, std::move(result), std::move(right))
                                            : ctx.factory.Intersection(ctx.arg, std::move(result), std::move(right));
        }
        return true;
    }

    // Allows a space on either side of the separator, but no line break or comment. Without a
    // separator the space in front is handed back too.
    static bool TryConsumeSeparator(Context& ctx, Tok& separator) {
        const int32_t saved = ctx.lexer.State();
        OptionalSpace(ctx);
        TypeNameTokenRef token;
        if (ctx.lexer.TryConsume(Tok::PIPE, token) || ctx.lexer.TryConsume(Tok::AMP, token)) {
            separator = token.Token;
            OptionalSpace(ctx);
            return true;
        }
        Restore(ctx, saved);
        separator = Tok::Eof;
        return false;
    }

    // The two brackets must touch each other, so «[ ]» is no array suffix. The span covers the
    // brackets alone, not the element.
    static bool TryConsumeBrackets(Context& ctx, Span& span) {
        const int32_t saved = ctx.lexer.State();
        TypeNameTokenRef open, close;
        if (ctx.lexer.TryConsume(Tok::LBRACKET, open) && ctx.lexer.TryConsume(Tok::RBRACKET, close)) {
            span = Span::FromBounds(open.TokenSpan.Start(), close.TokenSpan.End());
            return true;
        }
        Restore(ctx, saved);
        span = Span::Invalid();
        return false;
    }

    static void ArraySuffixes(Context& ctx, T& result) {
        Span brackets;
        // Each pair wraps the result so far, so «int[][]» is an array whose element is an array of
        // int.
        while (TryConsumeBrackets(ctx, brackets))
            result = ctx.factory.Array(ctx.arg, brackets, std::move(result));
    }

    static bool TryParseTypeName(Context& ctx, bool nullableOperand, T& result) {
        result = T{};
        DepthGuard guard(ctx);
        if (guard.Exceeded())
            return false;
        const int32_t saved = ctx.lexer.State();
        // Fails at the end of the text and at a character that starts no token; both count as "no
        // type here".
        if (!ctx.lexer.MoveNext()) {
            Restore(ctx, saved);
            return false;
        }
        const TypeNameTokenRef token = ctx.lexer.Current();
        const Span span = token.TokenSpan;
        bool ok = false;
        switch (token.Token) {
        case Tok::QUESTION: {
            T inner{};
            if (!nullableOperand && TryParseTypeName(ctx, true, inner)) {
                result = ctx.factory.Nullable(ctx.arg, span, std::move(inner));
                ok = true;
            }
            break;
        }
        case Tok::EXCLAMATION: {
            T inner{};
            // The operand is read without the narrowing, so «!?int» is accepted while «?!int» is
            // not.
            if (!nullableOperand && TryParseTypeName(ctx, false, inner)) {
                result = ctx.factory.Negation(ctx.arg, span, std::move(inner));
                ok = true;
            }
            break;
        }
        case Tok::LPAREN: {
            T inner{};
            TypeNameTokenRef close;
            // The conditional form goes first, since the union rule would take the subject for a
            // type name and stop there. When it does not match it leaves the cursor just after
            // "(", where the union rule starts. A conditional that was read but lacks its ")"
            // fails without a second attempt.
            if ((TryParseConditionalReturnType(ctx, inner) || TryParseTypeNameUnion(ctx, inner)) &&
                ctx.lexer.TryConsume(Tok::RPAREN, close)) {
                result = ctx.factory.Enclosed(ctx.arg, Span::FromBounds(span.Start(), close.TokenSpan.End()),
                                              std::move(inner), true);
                ArraySuffixes(ctx, result);
                ok = true;
            }
            break;
        }
        case Tok::LBRACKET: {
            TypeNameTokenRef close;
            if (ctx.lexer.TryConsume(Tok::RBRACKET, close)) {
                // A bare «[]» is an array with an empty element.
                result = ctx.factory.Array(ctx.arg, Span::FromBounds(span.Start(), close.TokenSpan.End()), T{});
                ok = true;
            }
            break;
        }
        case Tok::EQ:
            // The one production that keeps what it read when it fails.
            return TryParseTypeName(ctx, false, result);
        case Tok::DOLLAR: {
            TypeNameTokenRef name;
            // The name must touch the "$", and any variable other than «$this» is no type. The
            // factory gets the name "static", but a span that covers «$this» as written.
            if (ctx.lexer.TryConsume(Tok::Identifier, name) && Text(ctx, name) == u"this") {
                PooledList<T> arguments;
                Span argumentsSpan;
                const bool hasArguments = ParseTypeArguments(ctx, Tok::LT, Tok::GT, arguments, argumentsSpan);
                result = ctx.factory.Type(ctx.arg, Span::FromBounds(span.Start(), name.TokenSpan.End()), u"static",
                                          hasArguments ? ArrayOf(arguments, argumentsSpan) : TypeNameArray<T>());
                if (hasArguments)
                    result = ctx.factory.Enclosed(ctx.arg, Span::FromBounds(span.Start(), argumentsSpan.End()),
                                                  std::move(result), false);
                ok = true;
            }
            break;
        }
        case Tok::StringLiteral:
            if (!nullableOperand) {
                result = ctx.factory.Literal(ctx.arg, span, Text(ctx, span));
                ok = true;
            }
            break;
        case Tok::NumberLiteral:
            // A bare number is a type only inside an unspaced union or after "?".
            if (nullableOperand || ctx.lexer.Lookup() == Tok::PIPE || ctx.lexer.At(saved).Token == Tok::PIPE) {
                // Lookup sees the pipe after the 1 in «1|2», and At(saved), the token just before
                // the number, sees it for the 2. In «1 | 2» neither neighbour is a pipe, so the
                // number is refused here.
                result = ctx.factory.Literal(ctx.arg, span, Text(ctx, span));
                ok = true;
            }
            break;
        case Tok::Identifier:
            ok = TryParseIdentifier(ctx, nullableOperand, token, result);
            break;
        default:
            break;
        }
        // The shared failure exit. The productions called above may return false with the cursor
        // moved, because it is set back to the start of the type name here.
        if (!ok) {
            Restore(ctx, saved);
            result = T{};
        }
        return ok;
    }

    static bool IsCallableKeyword(Context& ctx, std::u16string_view name) {
        // The test for «\Closure» searches inside the name, so both «\Closure» and «Foo\Closure»
        // count as callables.
        if (name == u"callable" || name == u"pure-callable" || name == u"Closure" || name == u"pure-Closure" ||
            name.find(u"\\Closure") != std::u16string_view::npos)
            return true;
        // 9 is the length of «\callable». A qualified name of this kind is a callable only with
        // "(" directly after it; otherwise it is read as an ordinary type name.
        return name.size() >= 9 && name.front() == u'\\' && name.ends_with(u"\\callable") &&
               ctx.lexer.Lookup() == Tok::LPAREN;
    }

    // Entered with the identifier already consumed. The order of the cases matters: constants come
    // first, then template-type, then the generic argument list, which the keyword cases below
    // share, and a plain type name last. A false return need not restore the cursor, as
    // TryParseTypeName does that.
    static bool TryParseIdentifier(Context& ctx, bool nullableOperand, const TypeNameTokenRef& token, T& result) {
        std::u16string_view name = Text(ctx, token);
        Span nameSpan = token.TokenSpan;

        if (!nullableOperand) {
            // Class constants «Foo::BAR», wildcards anywhere in the constant
            // name («Foo::BAR_*», «Foo::*», «Foo::*_SCHEMA», «Foo::A*B*»), and
            // global wildcards «E_*».
            TypeNameTokenRef next;
            if (ctx.lexer.TryConsume(Tok::DoubleColon, next)) {
                // Stays -1 until a part has been read, which tells «Foo::» with nothing behind it
                // from a finished constant.
                int32_t end = -1;
                // Name parts and single "*"s alternate, with nothing between them.
                bool lastWasName = false;
                // For «Foo::A*B*» the loop takes A, "*", B and "*" and stops when neither kind may
                // follow. Two stars in a row end it after the first, so «Foo::**» leaves one star
                // unread.
                for (;;) {
                    const int32_t beforePart = ctx.lexer.State();
                    TypeNameTokenRef part;
                    if (!lastWasName && ctx.lexer.TryConsume(Tok::Identifier, part)) {
                        // No namespace in a constant name: «Foo::\Bar» is no constant,
                        // and «Foo::*\Bar» ends after the "*".
                        if (Text(ctx, part).find(u'\\') != std::u16string_view::npos) {
                            if (end < 0)
                                return false;
                            Restore(ctx, beforePart);
                            break;
                        }
                        lastWasName = true;
                    } else if ((lastWasName || end < 0) && ctx.lexer.TryConsume(Tok::ASTERISK, part)) {
                        lastWasName = false;
                    } else {
                        break;
                    }
                    // Moves only over parts that were accepted, so a part that was put back is not
                    // covered by the literal.
                    end = part.TokenSpan.End();
                }
                if (end < 0)
                    return false;
                // For «Foo::BAR_*» the parts end at 9 and 10, so the literal runs from 0 to 10 and
                // its text is the whole expression.
                const Span whole = Span::FromBounds(nameSpan.Start(), end);
                result = ctx.factory.Literal(ctx.arg, whole, Text(ctx, whole));
                return true;
            }
            if (ctx.lexer.TryConsume(Tok::ASTERISK, next)) {
                const Span whole = Span::FromBounds(nameSpan.Start(), next.TokenSpan.End());
                result = ctx.factory.Literal(ctx.arg, whole, Text(ctx, whole));
                return true;
            }
        }

        // Checked before the generic list is read, because its own "<" list has fixed positions
        // and ends with a string literal.
        if (name == u"template-type") {
            result = ParseTemplateTypeFunction(ctx, token);
            return true;
        }

        PooledList<T> arguments;
        Span argumentsSpan = Span::Invalid();
        // The "<" must touch the name. Without a list nothing is consumed, and the cases below may
        // try other brackets.
        const bool hasArguments = ParseTypeArguments(ctx, Tok::LT, Tok::GT, arguments, argumentsSpan);

        if (name == u"array" || name == u"list") {
            bool listRead = hasArguments;
            // Has a meaning only when listRead is true; without a list the span behind it is
            // invalid.
            int32_t listEnd = argumentsSpan.End();
            bool bracketForm = false;
            PooledList<Pair> entries;
            bool hasShape = false;
            Span shapeSpan = Span::Invalid();
            if (!hasArguments) {
                // Braces are tried before square brackets, and both only when there was no "<"
                // list. «array[]» matches the bracket form with no arguments, so its brackets
                // belong to the name and are not counted as an array suffix.
                if (ParseNamedTypeArguments(ctx, Tok::LBRACE, Tok::RBRACE, entries, shapeSpan)) {
                    hasShape = listRead = true;
                    listEnd = shapeSpan.End();
                } else if (ParseTypeArguments(ctx, Tok::LBRACKET, Tok::RBRACKET, arguments, argumentsSpan)) {
                    listRead = bracketForm = true;
                    listEnd = argumentsSpan.End();
                }
            }
            // An empty shape «array{}» takes the next branch and becomes a plain array with an
            // empty element.
            if (hasShape && !entries.empty()) {
                result = ctx.factory.StructuredArray(ctx.arg, nameSpan, ArrayOf(entries, shapeSpan));
            } else if (arguments.empty()) {
                result = ctx.factory.Array(ctx.arg, nameSpan, T{});
            } else {
                // «array<K, V>» keeps only V; any other count joins the arguments.
                T element{};
                // «array<int, string>» keeps string. «array<A, B, C>» gives the union of A and B
                // joined with C, and «array[A, B]» gives A joined with B, since the square form
                // has no key position.
                if (!bracketForm && arguments.size() == 2) {
                    element = arguments.Items()[1];
                } else {
                    element = arguments.Items()[0];
                    for (size_t i = 1; i < arguments.size(); ++i)
                        element = ctx.factory.Union(ctx.arg, std::move(element), arguments.Items()[i]);
                }
                result = ctx.factory.Array(ctx.arg, nameSpan, std::move(element));
            }
            // The factory call above got just the name's span, so this one reports the full
            // extent: for «array<int>» the name is 0 to 5 and the enclosed form 0 to 10. The flag
            // false tells it from a group in parentheses.
            if (listRead)
                result = ctx.factory.Enclosed(ctx.arg, Span::FromBounds(nameSpan.Start(), listEnd), std::move(result),
                                              false);
            ArraySuffixes(ctx, result);
            return true;
        }

        if (name == u"object") {
            // Arguments as in «object<Foo>» are read and count towards the enclosed span, but they
            // are not passed to the factory.
            bool listRead = hasArguments;
            int32_t listEnd = argumentsSpan.End();
            PooledList<Pair> entries;
            Span shapeSpan = Span::Invalid();
            if (!hasArguments && ParseNamedTypeArguments(ctx, Tok::LBRACE, Tok::RBRACE, entries, shapeSpan)) {
                listRead = true;
                listEnd = shapeSpan.End();
            }
            // «object» and «object{}» both reach the factory with a default list; only the second
            // is wrapped as enclosed afterwards.
            result = ctx.factory.Object(ctx.arg, nameSpan,
                                        entries.empty() ? TypeNameArray<Pair>() : ArrayOf(entries, shapeSpan));
            if (listRead)
                result = ctx.factory.Enclosed(ctx.arg, Span::FromBounds(nameSpan.Start(), listEnd), std::move(result),
                                              false);
            ArraySuffixes(ctx, result);
            return true;
        }

        if (IsCallableKeyword(ctx, name)) {
            PooledList<Pair> parameters;
            Span parametersSpan = Span::Invalid();
            bool hasParameters = false;
            if (hasArguments) {
                // «Closure<int, string>»: the arguments are unnamed parameters.
                auto& unnamed = parameters.Get();
                unnamed.reserve(arguments.size());
                // The arguments are moved out, so the argument list must not be used after this
                // loop. Each parameter gets no name, no flags and an invalid name span.
                for (auto& argument : arguments.Get())
                    unnamed.push_back(Pair{std::nullopt, std::move(argument), 0, Span::Invalid()});
                parametersSpan = argumentsSpan;
                hasParameters = true;
            } else {
                hasParameters = ParseCallableArguments(ctx, parameters, parametersSpan);
            }
            T returnType{};
            // The result is ignored because a return type is optional; without one the value stays
            // empty. The return type is a whole union with its own suffixes, so in «callable():
            // int[]» the brackets belong to int and not to the callable.
            TryConsumeReturnType(ctx, returnType);
            result = ctx.factory.Callable(ctx.arg, nameSpan, name,
                                          hasParameters ? ArrayOf(parameters, parametersSpan) : TypeNameArray<Pair>(),
                                          std::move(returnType));
            ArraySuffixes(ctx, result);
            return true;
        }

        // Makes the bounds of «int<min, max>» literals. The check does not look at the
        // surroundings, so the two words are literals outside a range as well.
        if (name == u"min" || name == u"max") {
            result = ctx.factory.Literal(ctx.arg, nameSpan, name);
            ArraySuffixes(ctx, result);
            return true;
        }

        // A lone backslash is both the first and the last unit of its name, so it meets this test.
        // If no group can be read, the cursor is back before "(" and the name goes on as a plain
        // type.
        if (name.front() == u'\\' && name.back() == u'\\' && ctx.lexer.Lookup() == Tok::LPAREN) {
            // «\(...)»: the backslash is dropped and the group read on its own.
            if (TryParseTypeName(ctx, false, result))
                return true;
        }

        // The shortest name that can match is «\never» with six units. Any qualifier is dropped,
        // not just a single backslash: «\never» becomes never, and its span shrinks from 0 to 6 to
        // 1 to 6.
        if (name.size() > 5 && name.front() == u'\\') {
            const std::u16string_view last = name.substr(name.rfind(u'\\') + 1);
            if (last == u"iterable" || last == u"class-string" || last == u"never") {
                nameSpan = Span(nameSpan.End() - static_cast<int32_t>(last.size()), static_cast<int32_t>(last.size()));
                name = last;
            }
        }
        result = ctx.factory.Type(ctx.arg, nameSpan, name,
                                  hasArguments ? ArrayOf(arguments, argumentsSpan) : TypeNameArray<T>());
        // Starts from the token and not from nameSpan, which may have been shortened above:
        // «\iterable<int>» has the type at 1 to 9 but is enclosed from 0 to 14.
        if (hasArguments)
            result = ctx.factory.Enclosed(ctx.arg, Span::FromBounds(token.TokenSpan.Start(), argumentsSpan.End()),
                                          std::move(result), false);
        ArraySuffixes(ctx, result);
        return true;
    }

    // ---- bracketed lists ----

    /// The closing token of a list: on a match the list's span, else the
    /// cursor goes back to `saved` and the items are dropped.
    template <class E>
    static bool CloseList(Context& ctx, Tok close, const TypeNameTokenRef& opening, int32_t saved, PooledList<E>& items,
                          Span& span) {
        // saved must be a state from before the opening token, so that a failed list leaves the
        // cursor where the caller can try another kind of bracket.
        TypeNameTokenRef closing;
        if (ctx.lexer.TryConsume(close, closing)) {
            span = Span::FromBounds(opening.TokenSpan.Start(), closing.TokenSpan.End());
            return true;
        }
        Restore(ctx, saved);
        items.clear();
        span = Span::Invalid();
        return false;
    }

    /// A type, or else a number on its own: a list item may be a constant
    /// where a whole type may not («int<0, 100>», «array{2, 6}», «array{a: 1}»).
    static bool TryParseTypeOrNumber(Context& ctx, T& result) {
        // The union rule goes first so that «1|2» is read whole. In «int<0, 100>» the 0 has no
        // pipe beside it, the union rule refuses it, and the number is taken below.
        if (TryParseTypeNameUnion(ctx, result))
            return true;
        TypeNameTokenRef number;
        if (!ctx.lexer.TryConsume(Tok::NumberLiteral, number))
            return false;
        result = ctx.factory.Literal(ctx.arg, number.TokenSpan, Text(ctx, number));
        return true;
    }

    // Used for «<...>» and «[...]». The list is cleared on entry because a caller may offer the
    // same one for both forms. An empty list between matching brackets is a success, so callers
    // have to tell "no list" from "no arguments" by the return value.
    static bool ParseTypeArguments(Context& ctx, Tok open, Tok close, PooledList<T>& arguments, Span& span) {
        const int32_t saved = ctx.lexer.State();
        arguments.clear();
        TypeNameTokenRef opening;
        if (!ctx.lexer.TryConsume(open, opening)) {
            span = Span::Invalid();
            return false;
        }
        for (;;) {
            ConsumeWsWithLineBreak(ctx);
            if (open == Tok::LT) {
                // In a "<" list the words covariant and contravariant before an argument are read
                // and dropped: «Foo<covariant Bar>» has the one argument Bar. Any other word is
                // put back, since it is the start of the argument itself.
                const int32_t beforeWord = ctx.lexer.State();
                TypeNameTokenRef word;
                if (ctx.lexer.TryConsume(Tok::Identifier, word)) {
                    const auto text = Text(ctx, word);
                    if (text == u"covariant" || text == u"contravariant")
                        ConsumeWsWithLineBreak(ctx);
                    else
                        Restore(ctx, beforeWord);
                }
            }
            // A lone "*" argument, as in «Foo<*>», is reported as the type mixed with the span of
            // the star.
            TypeNameTokenRef token;
            T argument{};
            if (ctx.lexer.TryConsume(Tok::ASTERISK, token))
                arguments.Get().push_back(ctx.factory.Type(ctx.arg, token.TokenSpan, u"mixed", TypeNameArray<T>()));
            else if (TryParseTypeOrNumber(ctx, argument))
                arguments.Get().push_back(std::move(argument));
            else
                break;
            // The comma must directly follow the argument. After it the loop may find no further
            // argument, so a trailing comma as in «array<int,>» is accepted and adds nothing.
            if (!ctx.lexer.TryConsume(Tok::COMMA))
                break;
        }
        // Lets the closing bracket stand on a line of its own.
        ConsumeWsWithLineBreak(ctx);
        return CloseList(ctx, close, opening, saved, arguments, span);
    }

    // Reads the entries of a shape. Unlike an argument list, a shape may be separated from its
    // name by a gap; if no opening token follows, that gap is handed back.
    static bool ParseNamedTypeArguments(Context& ctx, Tok open, Tok close, PooledList<Pair>& entries, Span& span) {
        const int32_t saved = ctx.lexer.State();
        entries.clear();
        TypeNameTokenRef opening;
        ConsumeWsWithLineBreak(ctx);
        if (!ctx.lexer.TryConsume(open, opening)) {
            Restore(ctx, saved);
            span = Span::Invalid();
            return false;
        }
        int32_t unnamed = 0;
        for (;;) {
            ConsumeWsWithLineBreak(ctx);
            // The first token of an entry can be a key or the start of a type. In «array{int,
            // string}» the word int is first taken as a key, no colon follows, and the entry is
            // read again from here as a type.
            const int32_t entryStart = ctx.lexer.State();
            TypeNameTokenRef key;
            const bool hasKey = ctx.lexer.TryConsume(Tok::Identifier, key) ||
                                ctx.lexer.TryConsume(Tok::StringLiteral, key) ||
                                ctx.lexer.TryConsume(Tok::NumberLiteral, key);
            Pair entry;
            if (hasKey && TryParseArrayShapeEntryType(ctx, Text(ctx, key), key.TokenSpan, entry)) {
                entries.Get().push_back(std::move(entry));
            } else {
                Restore(ctx, entryStart);
                T type{};
                if (TryParseTypeOrNumber(ctx, type)) {
                    OptionalSpace(ctx);
                    if (!ctx.numerals)
                        ctx.numerals.emplace();
                    // A deque keeps its elements in place when it grows at the end, so views of
                    // earlier numerals remain valid. The count runs over unnamed entries only: in
                    // «array{int, a: string, bool}» int gets the numeral for 0 and bool the one
                    // for 1.
                    const auto& numeral = ctx.numerals->emplace_back(syntax::TextUtils::GetNumeral(unnamed++));
                    // With no written key, the name span is the first token of the type if that
                    // looked like a key, as int does above. For a type such as «?int» it is (0,
                    // 0).
                    entries.Get().push_back(
                        Pair{numeral.View(), std::move(type), 0, hasKey ? key.TokenSpan : Span(0, 0)});
                } else {
                    // An unsealed shape: "..." ends the entries.
                    if (ctx.lexer.TryConsume(Tok::ELLIPSIS))
                        TryParseUnsealedArrayShapeRemains(ctx);
                    break;
                }
            }
            // As after a type argument, a trailing comma is allowed, because the next round then
            // finds no entry and leaves the loop.
            if (!ctx.lexer.TryConsume(Tok::COMMA))
                break;
        }
        ConsumeWsWithLineBreak(ctx);
        return CloseList(ctx, close, opening, saved, entries, span);
    }

    // Entered just after the key. The colon must touch the key or its "?"; otherwise the cursor
    // goes back to this point and the caller reads the entry as a type without a key.
    static bool TryParseArrayShapeEntryType(Context& ctx, std::u16string_view keyText, Span keySpan, Pair& entry) {
        const int32_t saved = ctx.lexer.State();
        ctx.lexer.TryConsume(Tok::QUESTION); // an optional key; not recorded
        T type{};
        if (ctx.lexer.TryConsume(Tok::COLON)) {
            OptionalSpace(ctx);
            if (TryParseTypeOrNumber(ctx, type)) {
                OptionalSpace(ctx);
                // «'name': int» is recorded under the name without quotes, while keySpan still
                // covers them.
                entry = Pair{TrimQuotes(keyText), std::move(type), 0, keySpan};
                return true;
            }
        }
        Restore(ctx, saved);
        entry = Pair{};
        return false;
    }

    /// After "...": an optional «<V>» or «<K, V>», read and dropped.
    static bool TryParseUnsealedArrayShapeRemains(Context& ctx) {
        // Without a complete list the cursor returns to just after the dots. The caller ignores
        // the answer and goes on to the closing brace, which will not match if a broken list is
        // still in the way.
        const int32_t saved = ctx.lexer.State();
        OptionalSpace(ctx);
        T ignored{};
        if (ctx.lexer.TryConsume(Tok::LT) && TryParseTypeNameUnion(ctx, ignored)) {
            bool ok = true;
            if (ctx.lexer.TryConsume(Tok::COMMA)) {
                OptionalSpace(ctx);
                ok = TryParseTypeNameUnion(ctx, ignored);
            }
            if (ok && ctx.lexer.TryConsume(Tok::GT))
                return true;
        }
        Restore(ctx, saved);
        return false;
    }

    // Reads each parameter in a fixed order: type, "...", "&", variable name and "=". Each of them
    // may be missing.
    static bool ParseCallableArguments(Context& ctx, PooledList<Pair>& parameters, Span& span) {
        const int32_t saved = ctx.lexer.State();
        parameters.clear();
        TypeNameTokenRef opening;
        if (!ctx.lexer.TryConsume(Tok::LPAREN, opening)) {
            span = Span::Invalid();
            return false;
        }
        OptionalSpace(ctx);
        for (;;) {
            Pair parameter;
            bool found = false;
            Span thisSpan;
            // Must come before the type rule, which would also accept «$this» but report it as
            // static. In a parameter list it stands for the type self.
            if (ConsumeVariableName(ctx, u"this", thisSpan)) {
                parameter.Element = ctx.factory.Type(ctx.arg, thisSpan, u"self", TypeNameArray<T>());
                found = true;
                OptionalSpace(ctx);
            } else if (TryParseTypeNameUnion(ctx, parameter.Element)) {
                found = true;
                OptionalSpace(ctx);
            }
            // In «int ...$rest» the type rule stops before the space, the dots set the Variadic
            // flag, and the name follows.
            if (ctx.lexer.TryConsume(Tok::ELLIPSIS)) {
                parameter.Flags |= Pair::Variadic;
                OptionalSpace(ctx);
            }
            if (ctx.lexer.TryConsume(Tok::AMP))
                parameter.Flags |= Pair::ByReference;
            TypeNameTokenRef name;
            if (ConsumeVariableName(ctx, name)) {
                // The name is recorded without its "$", and the name span leaves it out as well.
                parameter.ElementName = Text(ctx, name);
                parameter.NameSpan = name.TokenSpan;
                found = true;
                OptionalSpace(ctx);
            }
            // A default value marker: no value is read, and «$a = )» still closes.
            if (ctx.lexer.TryConsume(Tok::EQ))
                OptionalSpace(ctx);
            // Nothing is added for «()» or after a trailing comma. A mark alone does not make a
            // parameter either, so «callable(...)» has an empty parameter list.
            if (found)
                parameters.Get().push_back(std::move(parameter));
            if (!ctx.lexer.TryConsume(Tok::COMMA))
                break;
            OptionalSpace(ctx);
        }
        return CloseList(ctx, Tok::RPAREN, opening, saved, parameters, span);
    }

    // The colon may have a space on both sides. If no type follows, the colon and the spaces are
    // handed back, so the callable ends at its parameter list.
    static bool TryConsumeReturnType(Context& ctx, T& returnType) {
        const int32_t saved = ctx.lexer.State();
        OptionalSpace(ctx);
        if (ctx.lexer.TryConsume(Tok::COLON)) {
            OptionalSpace(ctx);
            if (TryParseTypeNameUnion(ctx, returnType))
                return true;
        }
        Restore(ctx, saved);
        returnType = T{};
        return false;
    }

    /// "$" directly followed by a name; the out token is the name.
    static bool ConsumeVariableName(Context& ctx, TypeNameTokenRef& name) {
        // A space between "$" and the name is a token of its own and makes this fail.
        const int32_t saved = ctx.lexer.State();
        if (ctx.lexer.TryConsume(Tok::DOLLAR) && ctx.lexer.TryConsume(Tok::Identifier, name))
            return true;
        Restore(ctx, saved);
        name = {};
        return false;
    }

    /// "$" and exactly the expected name; the out span covers both.
    static bool ConsumeVariableName(Context& ctx, std::u16string_view expected, Span& span) {
        const int32_t saved = ctx.lexer.State();
        TypeNameTokenRef name;
        if (ConsumeVariableName(ctx, name) && Text(ctx, name) == expected) {
            // The "$" is one unit and touches the name, so its position is the name's start minus
            // one.
            span = Span::FromBounds(name.TokenSpan.Start() - 1, name.TokenSpan.End());
            return true;
        }
        // Also needed when a variable was read but had another name, since the inner call has then
        // moved the cursor past it.
        Restore(ctx, saved);
        span = Span::Invalid();
        return false;
    }

    /// «template-type<T, C, 'Name'>», entered after the keyword; always yields
    /// the factory's value, with empty parts when the list does not match.
    static T ParseTemplateTypeFunction(Context& ctx, const TypeNameTokenRef& keyword) {
        // Both types are single type names, not unions. The comma operator throws away the answer
        // of each gap, because a gap is optional, and "&&" stops at the first part that is
        // missing. After a mismatch the cursor stands right behind the keyword, and the keyword's
        // own span is reported.
        const int32_t saved = ctx.lexer.State();
        T objectType{}, classType{};
        TypeNameTokenRef literal, closing;
        const bool ok = ctx.lexer.TryConsume(Tok::LT) && TryParseTypeName(ctx, false, objectType) &&
                        (ConsumeWsWithLineBreak(ctx), ctx.lexer.TryConsume(Tok::COMMA)) &&
                        (ConsumeWsWithLineBreak(ctx), TryParseTypeName(ctx, false, classType)) &&
                        (ConsumeWsWithLineBreak(ctx), ctx.lexer.TryConsume(Tok::COMMA)) &&
                        (ConsumeWsWithLineBreak(ctx), ctx.lexer.TryConsume(Tok::StringLiteral, literal)) &&
                        (ConsumeWsWithLineBreak(ctx), ctx.lexer.TryConsume(Tok::GT, closing));
        if (!ok) {
            Restore(ctx, saved);
            return ctx.factory.TemplateType(ctx.arg, keyword.TokenSpan, T{}, T{}, std::u16string_view(), Span(0, 0));
        }
        return ctx.factory.TemplateType(ctx.arg, Span::FromBounds(keyword.TokenSpan.Start(), closing.TokenSpan.End()),
                                        std::move(objectType), std::move(classType), TrimQuotes(Text(ctx, literal)),
                                        literal.TokenSpan);
    }

    // ---- conditional return types ----

    /// «($subject is T ? A : B)» or «($subject > 0 ? A : B)», entered after "(".
    static bool TryParseConditionalReturnType(Context& ctx, T& result) {
        const int32_t saved = ctx.lexer.State();
        result = T{};
        TypeNameTokenRef dollar, subject;
        // The "$" is optional, so the subject can be a bare name as well as a parameter.
        const bool hasDollar = ctx.lexer.TryConsume(Tok::DOLLAR, dollar);
        if (!ctx.lexer.TryConsume(Tok::Identifier, subject)) {
            Restore(ctx, saved);
            return false;
        }
        ConditionOperation<T> condition;
        // The subject's text includes the "$" when there is one: for «$size is int» it is «$size».
        condition.SubjectSpan =
            Span::FromBounds(hasDollar ? dollar.TokenSpan.Start() : subject.TokenSpan.Start(), subject.TokenSpan.End());
        condition.Subject = Text(ctx, condition.SubjectSpan);
        OptionalSpace(ctx);

        std::optional<bool> evaluated;
        T ifTrue{}, ifFalse{};
        // The word read by the "is" test may be something else, so the comparison branch starts
        // again from this state.
        const int32_t beforeOperator = ctx.lexer.State();
        TypeNameTokenRef word;
        if (ctx.lexer.TryConsume(Tok::Identifier, word) && Text(ctx, word) == u"is") {
            T target{};
            TypeNameTokenRef booleanLiteral;
            if (!TryParseIsOperand(ctx, target, booleanLiteral)) {
                Restore(ctx, saved);
                return false;
            }
            // «$x is true» is turned into a comparison with operator "==" and value "true", and
            // TargetType stays empty. Any other operand keeps "is" and fills TargetType.
            if (booleanLiteral.Token == Tok::Identifier) {
                condition.Operator = u"==";
                condition.Value = Text(ctx, booleanLiteral);
            } else {
                condition.Operator = u"is";
                condition.TargetType = std::move(target);
            }
            // Asked before the branches are read, so the factory may see a condition whose "?" and
            // ":" then turn out to be missing. In the comparison form below it is asked only after
            // both branches were read.
            evaluated = ctx.factory.EvaluateCondition(ctx.arg, condition);
            if (!TryParseConditionalValues(ctx, ifTrue, ifFalse)) {
                Restore(ctx, saved);
                return false;
            }
        } else {
            Restore(ctx, beforeOperator);
            std::u16string_view op;
            if (!TryParseComparisonOperator(ctx, op)) {
                Restore(ctx, saved);
                return false;
            }
            OptionalSpace(ctx);
            TypeNameTokenRef constant;
            // The right side must be a number, a string or one of true, false and null in any
            // letter case; another identifier makes the whole condition fail.
            bool hasConstant = ctx.lexer.TryConsume(Tok::NumberLiteral, constant) ||
                               ctx.lexer.TryConsume(Tok::StringLiteral, constant);
            if (!hasConstant) {
                const int32_t beforeWord = ctx.lexer.State();
                if (ctx.lexer.TryConsume(Tok::Identifier, constant)) {
                    const auto text = Text(ctx, constant);
                    hasConstant = EqualsIgnoreCase(text, u"true") || EqualsIgnoreCase(text, u"false") ||
                                  EqualsIgnoreCase(text, u"null");
                    if (!hasConstant)
                        Restore(ctx, beforeWord);
                }
            }
            if (!hasConstant || !TryParseConditionalValues(ctx, ifTrue, ifFalse)) {
                Restore(ctx, saved);
                return false;
            }
            condition.Operator = op;
            condition.Value = Text(ctx, constant);
            evaluated = ctx.factory.EvaluateCondition(ctx.arg, condition);
        }
        // The span may end with the trailing gap of the branches.
        const Span span = Span::FromBounds(condition.SubjectSpan.Start(), ctx.lexer.Current().TokenSpan.End());
        result =
            ctx.factory.ConditionalReturn(ctx.arg, span, condition, evaluated, std::move(ifTrue), std::move(ifFalse));
        return true;
    }

    static bool TryParseIsOperand(Context& ctx, T& target, TypeNameTokenRef& booleanLiteral) {
        target = T{};
        booleanLiteral = {};
        const int32_t saved = ctx.lexer.State();
        // The space after "is" is required. Returning without a restore is fine here, as nothing
        // has been consumed.
        if (!ctx.lexer.TryConsume(Tok::Whitespace))
            return false;
        const int32_t afterSpace = ctx.lexer.State();
        TypeNameTokenRef word;
        if (ctx.lexer.TryConsume(Tok::Identifier, word)) {
            const auto text = Text(ctx, word);
            if (EqualsIgnoreCase(text, u"true") || EqualsIgnoreCase(text, u"false")) {
                const Tok next = ctx.lexer.Lookup();
                // With a separator directly behind it the word is the first member of a type, as
                // in «true|Foo», and is read again by the type rule below.
                if (next != Tok::PIPE && next != Tok::AMP) {
                    booleanLiteral = word;
                    return true;
                }
            }
            Restore(ctx, afterSpace);
        }
        if (TryParseTCond(ctx, target))
            return true;
        Restore(ctx, saved);
        target = T{};
        return false;
    }

    // The word empty counts as an operand with an empty target value, not as a type named empty.
    // Everything else goes to the union rule.
    static bool TryParseTCond(Context& ctx, T& target) {
        const int32_t saved = ctx.lexer.State();
        TypeNameTokenRef word;
        if (ctx.lexer.TryConsume(Tok::Identifier, word) && Text(ctx, word) == u"empty") {
            target = T{};
            return true;
        }
        Restore(ctx, saved);
        return TryParseTypeNameUnion(ctx, target);
    }

    /// Exactly "==", "<", ">", "<=" or ">=", on adjacent tokens.
    static bool TryParseComparisonOperator(Context& ctx, std::u16string_view& op) {
        const int32_t saved = ctx.lexer.State();
        // For "==" the first token sets only start and the second one sets end. For "<" the first
        // token sets both, and a following "=" moves end from 1 to 2.
        int32_t start = -1, end = -1;
        TypeNameTokenRef token;
        if (ctx.lexer.TryConsume(Tok::EQ, token)) {
            start = token.TokenSpan.Start();
        } else if (ctx.lexer.TryConsume(Tok::LT, token) || ctx.lexer.TryConsume(Tok::GT, token)) {
            start = token.TokenSpan.Start();
            end = token.TokenSpan.End();
        }
        if (start >= 0 && ctx.lexer.TryConsume(Tok::EQ, token))
            end = token.TokenSpan.End();
        // A single "=" leaves end at -1 and is refused here; when no operator was found, start is
        // still -1.
        if (start < 0 || start >= end) {
            Restore(ctx, saved);
            op = {};
            return false;
        }
        op = Text(ctx, Span::FromBounds(start, end));
        return true;
    }

    // Reads «? A : B» with an optional gap before each part, so the branches may stand on lines of
    // their own. Each branch is a union; a nested conditional is accepted only in its own
    // parentheses.
    static bool TryParseConditionalValues(Context& ctx, T& ifTrue, T& ifFalse) {
        const int32_t saved = ctx.lexer.State();
        bool ok = (ConsumeWsWithLineBreak(ctx), ctx.lexer.TryConsume(Tok::QUESTION)) &&
                  (ConsumeWsWithLineBreak(ctx), TryParseTypeNameUnion(ctx, ifTrue)) &&
                  (ConsumeWsWithLineBreak(ctx), ctx.lexer.TryConsume(Tok::COLON)) &&
                  (ConsumeWsWithLineBreak(ctx), TryParseTypeNameUnion(ctx, ifFalse));
        if (ok) {
            // Lets the closing parenthesis, which the caller expects next, follow on a new line.
            ConsumeWsWithLineBreak(ctx);
            return true;
        }
        // Clears both values too, since the first branch may already have been read when the
        // second one fails.
        Restore(ctx, saved);
        ifTrue = T{};
        ifFalse = T{};
        return false;
    }
};

} // namespace quorvale::php::doccomments
