/*
 * Pairs Blade tokens into blocks, lazily and in one pass per enumerator. MoveNext hands out queued
 * blocks first and reads another token when the queue is empty, because one token can yield
 * several blocks. Each token goes to ConsumeBlock, which matches echo and comment delimiters
 * through a stack; what it leaves is handled as a directive, a bound attribute or a PHP tag.
 * TranslateTag shares that stack for "@php" and "@endphp", while an open PHP region is kept apart
 * in phpOpen_.
 */
#include "blade/BladeBlockParser.h"

#include "blade/BladeDirectiveProjections.h"
#include "blade/FakeFunctions.h"
#include "text/Unicode.h"

#include <algorithm>

namespace quorvale::php::blade {

using syntax::Span;

namespace {

// Clamps the end to the start, so delimiters that touch or overlap give an empty span and not a
// negative length: Between(10, 7) is empty at 10.
Span Between(int32_t start, int32_t end) {
    return Span::FromBounds(start, std::max(start, end));
}

} // namespace

// ------------------------------------------------------------ parser

std::u16string_view BladeBlockParser::TextOf(Span span) const noexcept {
    // Tokens may be supplied by the caller, so a span can miss the source; such a span reads as
    // empty text, as does an invalid one.
    if (!span.IsValid() || span.Start() < 0 || span.End() > static_cast<int32_t>(source_.size()))
        return {};
    return source_.substr(static_cast<size_t>(span.Start()), static_cast<size_t>(span.Length()));
}

bool BladeBlockParser::IsOpenEchoTag(Span span) const noexcept {
    return span.Length() == 3 && TextOf(span) == u"<?=";
}

BladeBlock BladeBlockParser::PhpBlock(Span open, Span close, std::optional<std::u16string_view> prefix,
                                      std::optional<std::u16string_view> suffix) const {
    BladeBlock block;
    block.Type = BladeBlockType::PHP;
    // For "<?= $a ?>" the open tag is 0..3 and the close tag 7..9: the block stands for 0..9 and
    // copies 3..7, with " echo " in front.
    block.Span = Between(open.Start(), close.End());
    block.ContentSpan = Between(open.End(), close.Start());
    // An absent prefix picks the default, an empty one is kept as empty; "@endphp" relies on this
    // to add no text.
    block.Prefix = prefix ? std::u16string(*prefix) : std::u16string(IsOpenEchoTag(open) ? u" echo " : u"\n");
    block.Suffix = suffix ? std::u16string(*suffix) : std::u16string(u"\n");
    return block;
}

// ------------------------------------------------------------ enumeration

BladeBlockParser::BlockSequence::iterator::iterator(const BladeBlockParser& parser)
    : enumerator_(std::make_shared<Enumerator>(parser)) {
    // Moves to the first block at once, so the iterator can be dereferenced, or already equals the
    // end when there is none.
    ++*this;
}

// Copies of an iterator share one enumerator, so advancing one moves the others too. Dropping the
// pointer at the end is what makes the iterator equal to the sentinel.
BladeBlockParser::BlockSequence::iterator& BladeBlockParser::BlockSequence::iterator::operator++() {
    if (enumerator_ && !enumerator_->MoveNext())
        enumerator_.reset();
    return *this;
}

BladeBlockParser::Enumerator::Enumerator(const BladeBlockParser& parser) : parser_(&parser) {
    // A supplied token list replaces lexing even when it is empty.
    if (!parser.tokens_)
        lexer_.emplace(parser.source_);
}

bool BladeBlockParser::Enumerator::NextToken(BladeToken& token) {
    if (lexer_) {
        if (!lexer_->MoveNext())
            return false;
        token = lexer_->Current();
        return true;
    }
    if (tokenIndex_ >= parser_->tokens_->size())
        return false;
    token = (*parser_->tokens_)[tokenIndex_++];
    return true;
}

bool BladeBlockParser::Enumerator::MoveNext() {
    for (;;) {
        if (pendingIndex_ < pending_.size()) {
            current_ = std::move(pending_[pendingIndex_++]);
            return true;
        }
        pending_.clear();
        pendingIndex_ = 0;
        // Tested after the queue is drained, so a block queued at the end of input is still
        // delivered.
        if (finished_)
            return false;
        BladeToken token;
        if (!NextToken(token)) {
            finished_ = true;
            // A PHP region without a close tag runs to the end of the source, closed by an empty
            // span there.
            if (phpOpen_) {
                auto end = static_cast<int32_t>(parser_->source_.size());
                Queue(parser_->PhpBlock(*phpOpen_, Span(end, 0)));
                phpOpen_.reset();
            }
            continue;
        }
        BladeBlock block;
        if (ConsumeBlock(token, block)) {
            // A delimiter block inside an open PHP region splits it: the code before the block is
            // queued first, then the block, and the region resumes behind it with an empty opener,
            // which gets the line feed prefix.
            if (phpOpen_) {
                Queue(parser_->PhpBlock(*phpOpen_, Span(block.Span.Start(), 0)));
                phpOpen_ = Span(block.Span.End(), 0);
            }
            Queue(std::move(block));
            continue;
        }
        switch (token.Type) {
        case BladeTokenType::Tag: {
            Span nameSpan(token.Span.Start() + 1, token.Span.Length() - 1);
            std::u16string_view name = parser_->TextOf(nameSpan);
            if (text::EqualsIgnoreAsciiCase(name, u"media"))
                break; // a CSS at-rule
            // The keyword goes out before the translation: "@if($a)" gives the Keyword block "if",
            // then a PHP block made of "if", "($a)" and ":".
            Queue(BladeBlock{u"", u"", BladeBlockType::Keyword, token.Span, nameSpan});
            BladeBlock translated;
            if (TranslateTag(name, token, translated))
                Queue(std::move(translated));
            break;
        }
        case BladeTokenType::Attribute: {
            // The value span includes its quotes, hence the minimum of 2; an attribute without a
            // value yields no block.
            if (!token.Argument.IsValid() || token.Argument.Length() < 2)
                break;
            std::u16string prefix = u"['";
            prefix += parser_->TextOf(Span(token.Span.Start() + 1, token.Span.Length() - 1));
            prefix += u"' => ";
            // The quotes are cut from both ends: :title="$t" becomes ['title' => $t].
            Queue(BladeBlock{std::move(prefix), u"]", BladeBlockType::PHP,
                             Span::FromBounds(token.Span.Start(), token.Argument.End()),
                             Span(token.Argument.Start() + 1, token.Argument.Length() - 2)});
            break;
        }
        case BladeTokenType::PhpOpen:
            phpOpen_ = token.Span;
            break;
        case BladeTokenType::PhpClose:
            if (phpOpen_) {
                Queue(parser_->PhpBlock(*phpOpen_, token.Span));
                phpOpen_.reset();
            }
            break;
        default:
            break;
        }
    }
}

// Returns true when a block was completed. Openers are stored and return false, and MoveNext has
// no case for them, so they produce nothing by themselves.
bool BladeBlockParser::Enumerator::ConsumeBlock(const BladeToken& token, BladeBlock& block) {
    switch (token.Type) {
    case BladeTokenType::TextOpen:
    case BladeTokenType::EscapedTextOpen:
    case BladeTokenType::RawTextOpen:
    case BladeTokenType::ContentTextOpen:
    case BladeTokenType::CommentOpen:
        stack_.push_back(token);
        return false;
    case BladeTokenType::TextClose:
        // "}}" ends both "@{{" and "{{". Only the top of the stack decides: "@{{ x }}" stays
        // literal text, "{{ x }}" becomes "echo ( x )".
        return TryCloseBlock(BladeTokenType::TextOpen, BladeBlockType::String, token, block, u"@{{", u"}}") ||
               TryCloseBlock(BladeTokenType::ContentTextOpen, BladeBlockType::PHP, token, block, u"echo (", u")");
    case BladeTokenType::EscapedTextClose:
        return TryCloseBlock(BladeTokenType::EscapedTextOpen, BladeBlockType::PHP, token, block,
                             u"echo htmlspecialchars(", u")");
    case BladeTokenType::RawTextClose:
        return TryCloseBlock(BladeTokenType::RawTextOpen, BladeBlockType::PHP, token, block, u"echo (", u")");
    case BladeTokenType::CommentClose:
        return TryCloseBlock(BladeTokenType::CommentOpen, BladeBlockType::Comment, token, block, u"{{--", u"--}}");
    default:
        return false;
    }
}

bool BladeBlockParser::Enumerator::TryCloseBlock(BladeTokenType openType, BladeBlockType blockType,
                                                 const BladeToken& close, BladeBlock& block, std::u16string_view prefix,
                                                 std::u16string_view suffix) {
    // On a mismatch the stack is left as it was, so the caller can try another opener type. An
    // unclosed opener stays below later ones and does not stop those from pairing.
    if (stack_.empty() || stack_.back().Type != openType)
        return false;
    // Copied before the pop, which would leave a reference dangling.
    BladeToken open = stack_.back();
    stack_.pop_back();
    block = BladeBlock{std::u16string(prefix), std::u16string(suffix), blockType,
                       Between(open.Span.Start(), close.Span.End()), Between(open.Span.End(), close.Span.Start())};
    return true;
}

bool BladeBlockParser::Enumerator::TranslateTag(std::u16string_view name, const BladeToken& token, BladeBlock& block) {
    if (name == u"php") {
        // A bare "@php" waits on the stack for "@endphp"; until then just its keyword block is
        // queued.
        if (!token.Argument.IsValid()) {
            stack_.push_back(token);
            return false;
        }
        // "@php(...)": the code inside the parentheses, between two line feeds.
        block = parser_->PhpBlock(Span::FromBounds(token.Span.Start(), token.Argument.Start() + 1),
                                  Span(token.Argument.End() - 1, 1));
        return true;
    }
    if (name == u"endphp" && !stack_.empty() && stack_.back().Type == BladeTokenType::Tag &&
        parser_->TextOf(stack_.back().Span) == u"@php") {
        BladeToken open = stack_.back();
        stack_.pop_back();
        block = parser_->PhpBlock(open.Span, token.Span, u"", u"");
        return true;
    }
    // The table comes before the fallback below, so a known directive keeps its own projection.
    if (const auto* projection = BladeDirectiveProjections::TryGet(name)) {
        block = (*projection)(*parser_, token);
        return true;
    }
    // A directive unknown to the table still exposes its argument to PHP, as a call of the Render
    // function. Length 3 means at least one character between the parentheses, so "()" is skipped.
    if (token.Argument.IsValid() && token.Argument.Length() >= 3) {
        block = BladeBlock{std::u16string(FakeFunctions::Render().View()), u";", BladeBlockType::PHP, token.Argument,
                           token.Argument};
        return true;
    }
    return false;
}

} // namespace quorvale::php::blade
