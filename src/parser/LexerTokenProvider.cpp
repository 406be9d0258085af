#include "parser/LexerTokenProvider.h"

#include "syntax/FatalErrors.h"
#include "syntax/Strings.h"

#include <variant>

namespace quorvale::php::syntax {

LexerTokenProvider::LexerTokenProvider(std::u16string_view source, LanguageFeatures features, IErrorSink<Span>* errors,
                                       ::quorvale::php::ast::docblock::IDocBlockFactory<PHPDocBlock>* docBlockFactory,
                                       ast::NodeArena* strings, int32_t positionShift, LexicalStates initialState)
    : errors_(errors), docBlockFactory_(docBlockFactory), tokenStrings_(strings, &ownStrings_),
      lexer_(
          source, {}, errors, features,
          [this](Span span, text::SharedString text) -> LexerDocBlock {
              if (docBlockFactory_) {
                  // The factory owns the block; the lexer's handle does not.
                  currentDocBlock_ = docBlockFactory_->CreateDocBlock(span, text.View());
                  return LexerDocBlock(LexerDocBlock(), currentDocBlock_);
              }
              docBlocks_.push_back(std::make_shared<PHPDocBlock>(span, text.View()));
              currentDocBlock_ = docBlocks_.back().get();
              return docBlocks_.back();
          },
          positionShift, initialState, &tokenStrings_) {}

namespace {

/// FNV-1a over the code units; never 0, which marks a free slot's hash.
uint32_t TextHash(std::u16string_view text) noexcept {
    uint32_t hash = 2166136261u;
    for (char16_t c : text)
        hash = (hash ^ c) * 16777619u;
    return hash | 1u;
}

} // namespace

LexerTokenProvider::TokenStrings::Entry& LexerTokenProvider::TokenStrings::Find(std::u16string_view text) {
    if (last_ && *last_->Text == text)
        return *last_;
    if ((entries_.size() + 1) * 4 > slots_.size() * 3)
        Grow();
    const uint32_t hash = TextHash(text);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        Slot& slot = slots_[i];
        if (slot.Index == 0) {
            const std::u16string* stored = arena_ ? arena_->New<std::u16string>(text) : &own_->emplace_back(text);
            entries_.push_back(Entry{{}, stored});
            slot = Slot{hash, static_cast<uint32_t>(entries_.size())};
            return *(last_ = &entries_.back());
        }
        if (slot.Hash == hash) {
            Entry& entry = entries_[slot.Index - 1];
            if (*entry.Text == text)
                return *(last_ = &entry);
        }
    }
}

void LexerTokenProvider::TokenStrings::Grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 256 : old.size() * 2, Slot{});
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
        if (slot.Index == 0)
            continue;
        std::size_t i = slot.Hash & mask;
        while (slots_[i].Index != 0)
            i = (i + 1) & mask;
        slots_[i] = slot;
    }
}

text::SharedString LexerTokenProvider::TokenStrings::GetOrAdd(std::u16string_view text) {
    if (text.empty())
        return text::SharedString::EmptyString();
    Entry& entry = Find(text);
    if (entry.Shared.IsNull())
        entry.Shared = text::SharedString::Make(text);
    return entry.Shared;
}

const std::u16string* LexerTokenProvider::TokenStrings::Stored(const text::SharedString& text) {
    // The lexer's names come straight from GetOrAdd: the same storage.
    if (last_ && !text.IsNull() && last_->Shared.IsSameInstance(text))
        return last_->Text;
    return Find(text.View()).Text;
}

SemanticValueType LexerTokenProvider::TokenValue() const {
    const LexerTokenValue& value = lexer_.TokenValue();
    SemanticValueType cell;
    cell.SetLong(value.Scalar);
    std::visit(
        [&](const auto& reference) {
            using R = std::decay_t<decltype(reference)>;
            if constexpr (std::is_same_v<R, text::SharedString>) {
                const std::u16string* first = Intern(reference);
                if (!value.Object2.IsEmpty())
                    cell.SetStrings(first, Intern(value.Object2));
                else
                    cell.SetObject(first);
            } else if constexpr (std::is_same_v<R, std::shared_ptr<const HereDocTokenValue>>) {
                keptValues_.push_back(reference);
                cell.SetObject(reference.get());
            } else if constexpr (std::is_same_v<R, std::shared_ptr<const ast::IStringLiteralValue>>) {
                keptValues_.push_back(reference);
                cell.SetObject(reference.get());
                cell.SetLong(StringLiteralValueKind);
            }
        },
        value.Object);
    return cell;
}

std::u16string LexerTokenProvider::QuotedTokenText(std::u16string_view text) {
    if (text.size() <= MaxQuotedTokenLength)
        return std::u16string(text);
    std::size_t length = MaxQuotedTokenLength;
    if (text[length - 1] >= 0xD800 && text[length - 1] <= 0xDBFF)
        --length; // keep a surrogate pair whole
    std::u16string quoted(text.substr(0, length));
    quoted += u"...";
    return quoted;
}

void LexerTokenProvider::ReportError(const std::vector<std::string>* expected) {
    ReportErrorAt(expected, lexer_.TokenPosition(), lexer_.TokenTextView());
}

void LexerTokenProvider::ReportErrorAt(const std::vector<std::string>*, Span position, std::u16string_view text) {
    if (!errors_)
        return;
    std::u16string quoted = QuotedTokenText(text);
    std::u16string_view argument = quoted;
    std::u16string message = Strings::Format(Strings::unexpected_token(), std::span(&argument, 1));
    errors_->Error(position, FatalErrors::syntax_error, {std::u16string_view(message)});
}

} // namespace quorvale::php::syntax
