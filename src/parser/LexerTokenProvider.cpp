#include "parser/LexerTokenProvider.h"

#include "syntax/FatalErrors.h"
#include "syntax/Strings.h"
#include "text/StringInterns.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>
#include <span>
#include <variant>

namespace quorvale::php::syntax {

LexerTokenProvider::LexerTokenProvider(std::u16string_view source, LanguageFeatures features, IErrorSink<Span>* errors,
                                       ::quorvale::php::ast::docblock::IDocBlockFactory<PHPDocBlock>* docBlockFactory,
                                       ast::NodeArena* strings, int32_t positionShift, LexicalStates initialState)
    : errors_(errors), docBlockFactory_(docBlockFactory), tokenStrings_(strings, source.size()),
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

/// A multiplicative hash over four code units at a time; never 0, which
/// marks a free slot's hash.
uint32_t TextHash(std::u16string_view text) noexcept {
    constexpr uint64_t Multiplier = 0xff51afd7ed558ccdull;
    uint64_t hash = 0x9e3779b97f4a7c15ull ^ text.size();
    std::size_t i = 0;
    for (; i + 4 <= text.size(); i += 4) {
        uint64_t word;
        std::memcpy(&word, text.data() + i, sizeof word);
        hash = (hash ^ word) * Multiplier;
        hash ^= hash >> 32;
    }
    if (i < text.size()) {
        uint64_t word = 0;
        for (unsigned shift = 0; i < text.size(); ++i, shift += 16)
            word |= static_cast<uint64_t>(text[i]) << shift;
        hash = (hash ^ word) * Multiplier;
        hash ^= hash >> 32;
    }
    return static_cast<uint32_t>(hash) | 1u;
}

/// Inline for the short texts of names and keywords: a call to memcmp costs
/// more than the comparison itself.
[[gnu::always_inline]] inline bool SameText(const std::u16string& stored, std::u16string_view text) noexcept {
    const std::size_t n = text.size();
    if (stored.size() != n)
        return false;
    const char16_t* a = stored.data();
    const char16_t* b = text.data();
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        uint64_t x;
        uint64_t y;
        std::memcpy(&x, a + i, sizeof x);
        std::memcpy(&y, b + i, sizeof y);
        if (x != y)
            return false;
    }
    for (; i < n; ++i) {
        if (a[i] != b[i])
            return false;
    }
    return true;
}

/// The slot of the recent-text cache for a text: its length and its first
/// and last characters tell most names and keywords apart.
std::size_t RecentSlot(std::u16string_view text) noexcept {
    const std::size_t n = text.size();
    const uint32_t key = static_cast<uint32_t>(n) * 0x9e3779b1u ^ (static_cast<uint32_t>(text[0]) << 5) ^
                         (static_cast<uint32_t>(text[n - 1]) * 0x85ebca6bu);
    return (key ^ (key >> 13)) & (LexerTokenProvider::RecentTextSlots - 1);
}

std::size_t PowerOfTwoAtLeast(std::size_t n) noexcept {
    std::size_t size = 1;
    while (size < n)
        size *= 2;
    return size;
}

// Real code has about one distinct token text per 60 characters; the slots
// are sized for that, at most half full.
constexpr std::size_t CharactersPerText = 64;
constexpr std::size_t MinimumSlots = 64;

} // namespace

LexerTokenProvider::TokenStrings::Store::~Store() {
    for (Entry* entry = Newest; entry;) {
        Entry* previous = entry->Previous;
        entry->~Entry();
        entry = previous;
    }
}

LexerTokenProvider::TokenStrings::TokenStrings(ast::NodeArena* arena, std::size_t sourceLength) : arena_(arena) {
    if (arena) {
        store_ = arena->New<Store>();
    } else {
        ownStore_ = std::make_unique<Store>();
        store_ = ownStore_.get();
    }
    const std::size_t expected = std::max(MinimumSlots, sourceLength / CharactersPerText);
    slots_.assign(PowerOfTwoAtLeast(expected * 2), Slot{});
}

LexerTokenProvider::TokenStrings::Entry& LexerTokenProvider::TokenStrings::Find(std::u16string_view text) {
    const uint32_t hash = TextHash(text);
    for (;;) {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            Slot& slot = slots_[i];
            if (slot.Hash == hash) {
                if (SameText(slot.Target->Text, text))
                    return *(last_ = slot.Target);
            } else if (slot.Hash == 0) {
                // Only a new text can fill the table: it grows (and the text
                // is probed again) before it would be more than 3/4 full.
                if ((count_ + 1) * 4 > slots_.size() * 3)
                    break;
                Entry& entry = Add(text);
                slot = Slot{hash, &entry};
                ++count_;
                return *(last_ = &entry);
            }
        }
        Grow();
    }
}

const std::u16string* LexerTokenProvider::TokenStrings::StoredRecent(std::u16string_view text) {
    if (text.empty())
        return Stored(text);
    Entry*& recent = recent_[RecentSlot(text)];
    if (recent && SameText(recent->Text, text))
        return &(last_ = recent)->Text;
    recent = &Find(text);
    return &recent->Text;
}

LexerTokenProvider::TokenStrings::Entry& LexerTokenProvider::TokenStrings::Add(std::u16string_view text) {
    if (!arena_)
        return *store_->Owned.emplace_back(std::make_unique<Entry>(text, nullptr));
    // Room for one entry, aligned as a pointer; the store's destructor ends it.
    static_assert(alignof(Entry) <= alignof(std::uintptr_t));
    std::span<std::uintptr_t> room =
        arena_->AllocateArray<std::uintptr_t>((sizeof(Entry) + sizeof(std::uintptr_t) - 1) / sizeof(std::uintptr_t));
    Entry* entry = ::new (static_cast<void*>(room.data())) Entry(text, store_->Newest);
    store_->Newest = entry;
    return *entry;
}

void LexerTokenProvider::TokenStrings::Grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.size() * 2, Slot{});
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
        if (slot.Hash == 0)
            continue;
        std::size_t i = slot.Hash & mask;
        while (slots_[i].Hash != 0)
            i = (i + 1) & mask;
        slots_[i] = slot;
    }
}

const Name& LexerTokenProvider::TokenStrings::EnsureName(Entry& entry) {
    if (entry.TextName.Value().IsNull())
        entry.TextName = Name(StringInterns::WithIntern(entry.Text));
    return entry.TextName;
}

text::SharedString LexerTokenProvider::TokenStrings::GetOrAdd(std::u16string_view text) {
    if (text.empty())
        return text::SharedString::EmptyString();
    return EnsureName(Find(text)).Value();
}

const std::u16string* LexerTokenProvider::TokenStrings::Stored(const text::SharedString& text) {
    // The lexer's names come straight from GetOrAdd: the same storage.
    if (last_ && !text.IsNull() && last_->TextName.Value().IsSameInstance(text))
        return &last_->Text;
    return &Find(text.View()).Text;
}

const Name* LexerTokenProvider::TokenStrings::NameOf(const std::u16string* text) {
    if (!text)
        return nullptr;
    if (last_ && &last_->Text == text)
        return &EnsureName(*last_);
    // A stored copy sits in the slot its text hashes to; any other text,
    // even an equal one, is not there.
    const uint32_t hash = TextHash(*text);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask; slots_[i].Hash != 0; i = (i + 1) & mask)
        if (slots_[i].Hash == hash && &slots_[i].Target->Text == text)
            return &EnsureName(*slots_[i].Target);
    return nullptr;
}

SemanticValueType LexerTokenProvider::ObjectTokenValue() const {
    SemanticValueType cell;
    cell.SetLong(lexer_.TokenScalar());
    const LexerTokenValue& value = lexer_.TokenValue();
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
                Keep(reference);
                cell.SetObject(reference.get());
            } else if constexpr (std::is_same_v<R, std::shared_ptr<const ast::IStringLiteralValue>>) {
                Keep(reference);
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
    // The end of the input has no text to quote; an adapter that read ahead
    // may report an earlier token while the lexer is already at the end.
    if (lexer_.Token() == Tokens::END && position == lexer_.TokenPosition()) {
        errors_->Error(position, FatalErrors::syntax_error, {Strings::unexpected_end_of_file()});
        return;
    }
    std::u16string quoted = QuotedTokenText(text);
    std::u16string_view argument = quoted;
    std::u16string message = Strings::Format(Strings::unexpected_token(), std::span(&argument, 1));
    errors_->Error(position, FatalErrors::syntax_error, {std::u16string_view(message)});
}

} // namespace quorvale::php::syntax
