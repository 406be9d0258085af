// The lexer as a token provider of the parser, with the doc blocks it made.
#pragma once

#include "parser/ITokenObserver.h"
#include "parser/ITokenProvider.h"
#include "syntax/IDocBlockFactory.h"
#include "syntax/IErrorSink.h"
#include "syntax/LanguageFeatures.h"
#include "syntax/LexicalStates.h"
#include "syntax/Name.h"
#include "syntax/PHPDocBlock.h"
#include "syntax/SemanticValueType.h"
#include "syntax/Tokens.h"
#include "syntax/ast/IStringLiteralValue.h"
#include "syntax/ast/NodeArena.h"
#include "syntax/lexer/Lexer.h"
#include "text/IStringTable.h"
#include "text/SharedString.h"
#include "text/Span.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quorvale::php::syntax {

/// Owns its lexer. The value cells it hands out point at objects with a
/// stable owner for the whole parse: strings are interned into the arena
/// when one is given (so nodes may keep them), otherwise into the provider;
/// heredoc values and string-literal values are kept by the provider.
///
/// Each distinct text is stored once per parse, and the lexer interns its
/// names through the same per-parse table, so a repeated name costs one
/// lookup and no copy, and parses on other threads share nothing with it.
class LexerTokenProvider final : public ITokenProvider<SemanticValueType, Span> {
public:
    /// Most characters of a token's text that a syntax-error message quotes.
    static constexpr std::size_t MaxQuotedTokenLength = 64;
    /// The scalar of a cell whose reference is a string-literal value (a
    /// string with raw bytes) rather than a plain string.
    static constexpr int64_t StringLiteralValueKind = 1;
    /// Slots of the cache of recently stored texts (a power of two).
    static constexpr std::size_t RecentTextSlots = 256;

    /// `source` must outlive the provider. Without a doc-block factory every
    /// doc block is a `PHPDocBlock` the provider keeps; with one the factory
    /// makes (and owns) them.
    LexerTokenProvider(std::u16string_view source, LanguageFeatures features, IErrorSink<Span>* errors = nullptr,
                       ::quorvale::php::ast::docblock::IDocBlockFactory<PHPDocBlock>* docBlockFactory = nullptr,
                       ast::NodeArena* strings = nullptr, int32_t positionShift = 0,
                       LexicalStates initialState = LexicalStates::INITIAL);

    /// Installs the observer (null removes it); it must outlive its use.
    void SetTokenObserver(ITokenObserver* observer) noexcept { observer_ = observer; }

    int32_t GetNextToken() override {
        const auto token = static_cast<int32_t>(lexer_.GetNextToken());
        if (observer_ && IsObserved(token)) [[unlikely]]
            observer_->OnToken(token, lexer_.TokenPosition(), lexer_.TokenTextView(), currentDocBlock_);
        return token;
    }
    /// The tokens an observer is told of.
    static constexpr bool IsObserved(int32_t token) noexcept {
        switch (token) {
        case 0:
        case static_cast<int32_t>(Tokens::T_OPEN_TAG):
        case static_cast<int32_t>(Tokens::T_OPEN_TAG_WITH_ECHO):
        case static_cast<int32_t>(Tokens::T_CLOSE_TAG):
        case static_cast<int32_t>(Tokens::T_COMMENT):
        case static_cast<int32_t>(Tokens::T_DOC_COMMENT):
            return true;
        default:
            return false;
        }
    }
    /// The current token's value converted into a cell.
    SemanticValueType TokenValue() const override {
        if (!lexer_.HasPendingValue())
            return ObjectTokenValue();
        // Most values are a piece of the source (a name, a variable, a plain
        // literal): the cell takes the stored copy of that text directly, and
        // the lexer never makes a string of its own for it.
        const std::u16string_view text = lexer_.PendingValueText();
        // A token without a value of its own hands out the last one again.
        if (!lastPendingStored_ || text.data() != lastPendingText_.data() || text.size() != lastPendingText_.size()) {
            lastPendingText_ = text;
            lastPendingStored_ = tokenStrings_.StoredRecent(text);
        }
        SemanticValueType cell;
        cell.SetLong(lexer_.TokenScalar());
        if (lexer_.PendingValueFillsBoth() && !text.empty())
            cell.SetStrings(lastPendingStored_, lastPendingStored_);
        else
            cell.SetObject(lastPendingStored_);
        return cell;
    }
    Span TokenPosition() const override { return lexer_.TokenPosition(); }
    std::u16string_view TokenTextMemory() const override { return lexer_.TokenTextView(); }
    PHPDocBlock* CurrentDocBlock() const override { return currentDocBlock_; }
    /// Reports the syntax error ("unexpected token '...'") at the current token.
    void ReportError(const std::vector<std::string>* expected) override;
    /// The same report at the given token, through the lexer's error sink.
    void ReportErrorAt(const std::vector<std::string>* expected, Span position, std::u16string_view text) override;

    /// The token text as a syntax-error message quotes it: at most
    /// `MaxQuotedTokenLength` characters (never half a surrogate pair), then "...".
    static std::u16string QuotedTokenText(std::u16string_view text);

    /// The name of a text that one of this provider's value cells points at,
    /// shared by every name of that text; null for any other text.
    const Name* StoredName(const std::u16string* text) const override { return tokenStrings_.NameOf(text); }

    Lexer& GetLexer() noexcept { return lexer_; }

private:
    /// The texts of one parse: the lexer's string table, and the stored copy
    /// that value cells point at, made once per distinct text. The `Name` of
    /// a text (its shared string and case-insensitive hash) is made once too,
    /// on first use, and serves both the lexer's strings and the parser's names.
    class TokenStrings final : public IStringTable {
    public:
        /// The table is sized for `sourceLength` characters of source, so that
        /// most parses never grow it.
        TokenStrings(ast::NodeArena* arena, std::size_t sourceLength);
        text::SharedString GetOrAdd(std::u16string_view text) override;
        /// The stored copy equal to `text`.
        const std::u16string* Stored(std::u16string_view text) { return &Find(text).Text; }
        const std::u16string* Stored(const text::SharedString& text);
        /// `Stored`, first through a small cache of recent texts: keywords
        /// and the names of a function repeat within a few lines, and a hit
        /// costs one comparison instead of a hash and a probe.
        const std::u16string* StoredRecent(std::u16string_view text);
        /// The name of a stored copy; null for a text stored anywhere else.
        const Name* NameOf(const std::u16string* text);

    private:
        struct Entry {
            Entry(std::u16string_view text, Entry* previous) : Text(text), Previous(previous) {}
            std::u16string Text;
            Name TextName;   // made on first use
            Entry* Previous; // the entry made before, for the store's destructor
        };
        struct Slot {
            uint32_t Hash = 0; // 0 marks a free slot
            Entry* Target = nullptr;
        };
        /// The entries, which never move. With an arena each entry is carved
        /// from it one by one (reserved room would stay with the tree unused),
        /// the arena owns them, and the nodes may keep the texts for as long
        /// as the tree lives; the store, made before them, destroys them.
        struct Store {
            Store() = default;
            Store(const Store&) = delete;
            Store& operator=(const Store&) = delete;
            ~Store();
            Entry* Newest = nullptr;                   // in an arena
            std::vector<std::unique_ptr<Entry>> Owned; // without one
        };
        Entry& Find(std::u16string_view text);
        Entry& Add(std::u16string_view text);
        void Grow();
        static const Name& EnsureName(Entry& entry);

        ast::NodeArena* arena_;
        std::unique_ptr<Store> ownStore_;
        Store* store_;
        std::vector<Slot> slots_;
        std::size_t count_ = 0;
        Entry* last_ = nullptr; // the entry found or made last
        std::array<Entry*, RecentTextSlots> recent_{};
    };

    /// `TokenValue` of a value the lexer made itself (escaped strings,
    /// heredocs, literals with raw bytes) or of one without references.
    SemanticValueType ObjectTokenValue() const;
    const std::u16string* Intern(const text::SharedString& text) const { return tokenStrings_.Stored(text); }
    /// Keeps a value object alive for the parse; the tokens after a value
    /// without one of their own hand the same object out again.
    void Keep(const std::shared_ptr<const void>& value) const {
        if (keptValues_.empty() || keptValues_.back() != value)
            keptValues_.push_back(value);
    }

    IErrorSink<Span>* errors_;
    ITokenObserver* observer_ = nullptr;
    ::quorvale::php::ast::docblock::IDocBlockFactory<PHPDocBlock>* docBlockFactory_;
    std::vector<std::shared_ptr<PHPDocBlock>> docBlocks_;
    PHPDocBlock* currentDocBlock_ = nullptr;
    mutable std::vector<std::shared_ptr<const void>> keptValues_;
    mutable TokenStrings tokenStrings_;
    // The source text of the last pending value and its stored copy; the
    // source stays as it is for the provider's life, so an equal view is the
    // same text.
    mutable std::u16string_view lastPendingText_;
    mutable const std::u16string* lastPendingStored_ = nullptr;
    Lexer lexer_;
};

} // namespace quorvale::php::syntax
