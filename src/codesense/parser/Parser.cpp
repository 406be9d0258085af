#include "codesense/parser/Parser.h"

#include "syntax/TokenCategory.h"
#include "syntax/ast/NodeArena.h"
#include "syntax/lexer/TokensBuffer.h"

#include <algorithm>

namespace quorvale::php::codesense::parser {

using syntax::LanguageFeatures;
using syntax::Span;
using syntax::Tokens;

namespace {

bool AtLeast(LanguageFeatures features, LanguageFeatures level) noexcept {
    return (features & level) == level;
}

uint64_t KeyOf(int32_t symbolId, int32_t index) noexcept {
    return (static_cast<uint64_t>(static_cast<uint32_t>(symbolId)) << 32) | static_cast<uint32_t>(index);
}

std::size_t Hash(uint64_t key) noexcept {
    key ^= key >> 33;
    key *= 0xff51afd7ed558ccdULL;
    key ^= key >> 33;
    return static_cast<std::size_t>(key);
}

} // namespace

Parser::Parser(TokensBuffer& buffer, const RuleLookup& rules, const CodeSenseContext& context,
               syntax::ast::NodeArena& arena, int32_t offset, int32_t flags)
    : buffer_(buffer), rules_(rules), context_(context), arena_(arena), features_(buffer.Features()),
      lexed_(buffer.Lexed()), offset_(offset), flags_(flags) {
    text_ = buffer.SnapshotText(textStorage_);
}

TokenInfo Parser::Demote(TokenInfo token, LanguageFeatures features) noexcept {
    bool demote = false;
    switch (token.Token) {
    case Tokens::T_FN:
        demote = !AtLeast(features, LanguageFeatures::PhpLevel74);
        break;
    case Tokens::T_MATCH:
        demote = !AtLeast(features, LanguageFeatures::PhpLevel80);
        break;
    case Tokens::T_ENUM:
    case Tokens::T_READONLY:
        demote = !AtLeast(features, LanguageFeatures::PhpLevel81);
        break;
    case Tokens::T_PROPERTY_C:
        demote = !AtLeast(features, LanguageFeatures::PhpLevel84);
        break;
    default:
        break;
    }
    if (demote)
        token.Token = Tokens::T_STRING;
    return token;
}

TokenInfo Parser::ReadToken(TokensBuffer& buffer, int32_t index) {
    return Demote(buffer[index], buffer.Features());
}

std::u16string_view Parser::Text(Span span) const noexcept {
    if (!span.IsValid() || span.Start() < 0 || static_cast<std::size_t>(span.End()) > text_.size())
        return {};
    return text_.substr(static_cast<std::size_t>(span.Start()), static_cast<std::size_t>(span.Length()));
}

std::u16string_view Parser::Keep(std::u16string_view text) {
    return arena_.CopyString(text);
}

Span Parser::CombineSafe(Span first, Span second) noexcept {
    if (!first.IsValid())
        return second;
    if (!second.IsValid())
        return first;
    const int32_t start = std::min(first.Start(), second.Start());
    const int32_t end = std::max(first.End(), second.End());
    return Span(start, end - start);
}

bool Parser::IsBlankOrComment(const TokenInfo& token) noexcept {
    return token.Category == syntax::TokenCategory::WhiteSpace || token.Category == syntax::TokenCategory::Comment ||
           token.Category == syntax::TokenCategory::LineComment;
}

bool Parser::IsTerminal(std::string_view symbol) noexcept {
    return symbol.size() > 2 && symbol.substr(0, 2) == "T_";
}

bool Parser::IsIdentifier(Tokens token) noexcept {
    switch (token) {
    case Tokens::T_REQUIRE_ONCE:
    case Tokens::T_REQUIRE:
    case Tokens::T_EVAL:
    case Tokens::T_INCLUDE_ONCE:
    case Tokens::T_INCLUDE:
    case Tokens::T_PRINT:
    case Tokens::T_NEW:
    case Tokens::T_CLONE:
    case Tokens::T_STRING:
    case Tokens::T_ECHO:
    case Tokens::T_EXIT:
    case Tokens::T_STATIC:
    case Tokens::T_ISSET:
    case Tokens::T_EMPTY:
    case Tokens::T_UNSET:
    case Tokens::T_LIST:
    case Tokens::T_ARRAY:
    case Tokens::T_LINE:
    case Tokens::T_FILE:
    case Tokens::T_CALLABLE:
    case Tokens::T_CLASS_C:
    case Tokens::T_TRAIT_C:
    case Tokens::T_DIR:
    case Tokens::T_FUNC_C:
    case Tokens::T_METHOD_C:
    case Tokens::T_PROPERTY_C:
    case Tokens::T_NAMESPACE:
    case Tokens::T_NS_C:
        return true;
    default:
        return false;
    }
}

bool Parser::TryParse(std::string_view symbol, int32_t& index, RuleValue& value, Span& span) {
    return TryParse(SymbolTable::Intern(symbol), index, value, span);
}

Parser::Outcome* Parser::Find(uint64_t key) noexcept {
    if (memo_.empty())
        return nullptr;
    const std::size_t mask = memo_.size() - 1;
    for (std::size_t i = Hash(key) & mask;; i = (i + 1) & mask) {
        Outcome& slot = memo_[i];
        if (!slot.Used)
            return nullptr;
        if (slot.Key == key)
            return &slot;
    }
}

void Parser::Remember(uint64_t key, bool matched, int32_t index, const RuleValue& value, Span span) {
    if ((memoCount_ + 1) * 2 > memo_.size()) {
        std::vector<Outcome> old = std::move(memo_);
        memo_.assign(std::max<std::size_t>(64, old.size() * 2), Outcome{});
        memoCount_ = 0;
        for (const Outcome& entry : old)
            if (entry.Used)
                Remember(entry.Key, entry.Matched, entry.Index, entry.Value, entry.Span);
    }
    const std::size_t mask = memo_.size() - 1;
    for (std::size_t i = Hash(key) & mask;; i = (i + 1) & mask) {
        Outcome& slot = memo_[i];
        if (slot.Used && slot.Key != key)
            continue;
        if (!slot.Used)
            ++memoCount_;
        slot = Outcome{key, true, matched, index, value, span};
        return;
    }
}

bool Parser::TryParse(const SymbolRef& symbol, int32_t& index, RuleValue& value, Span& span) {
    const uint64_t key = KeyOf(symbol.Id, index);
    if (const Outcome* known = Find(key)) {
        index = known->Index;
        value = known->Value;
        span = known->Span;
        return known->Matched;
    }
    if (depth_ >= MaxNesting) {
        value = std::monostate{};
        span = Span::Invalid();
        return false;
    }
    ++depth_;
    bool matched;
    try {
        matched = Evaluate(symbol, index, value, span);
    } catch (...) {
        --depth_;
        throw;
    }
    --depth_;
    // Failures below the nesting cap are remembered too: forgetting them
    // would make the three parenthesised shapes of "expression" retry the
    // same inner match and cost time exponential in the depth.
    Remember(key, matched, index, value, span);
    return matched;
}

bool Parser::Evaluate(const SymbolRef& symbol, int32_t& index, RuleValue& value, Span& span) {
    ++evaluations_;
    int32_t position = index;
    for (;;) {
        int32_t end = position;
        RuleValue found;
        const bool ruleMatched = rules_.AnyOf(symbol.Id, [&](const RuleEntry& entry) {
            int32_t copy = position;
            RuleValue candidate;
            if (!entry.Rule->TryParse(*this, copy, candidate) || IsNull(candidate))
                return false;
            end = copy;
            found = std::move(candidate);
            return true;
        });
        if (ruleMatched) {
            span = CombineSafe(Token(end + 1).Span, Token(position).Span);
            value = std::move(found);
            index = end;
            return true;
        }
        const TokenInfo token = Token(position);
        if (symbol.Terminal && symbol.Token >= 0 && static_cast<int32_t>(token.Token) == symbol.Token) {
            span = token.Span;
            value = Text(token.Span);
            index = position - 1;
            return true;
        }
        if ((token.Token == Tokens::T_WHITESPACE || token.Token == Tokens::T_COMMENT ||
             token.Token == Tokens::T_DOC_COMMENT) &&
            position >= 1) {
            --position;
            index = position;
            continue;
        }
        value = std::monostate{};
        span = Span::Invalid();
        return false;
    }
}

} // namespace quorvale::php::codesense::parser
