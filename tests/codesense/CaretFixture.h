// Test helper: a PHP snippet with "$0" at the caret, its token buffer, and
// the caret grammar matched over it.
#pragma once

#include "codesense/parser/CodeSenseContext.h"
#include "codesense/parser/Language.h"
#include "codesense/parser/Parser.h"
#include "codesense/parser/RuleLookup.h"
#include "syntax/LanguageFeatures.h"
#include "syntax/NamingContext.h"
#include "syntax/ast/NodeArena.h"
#include "syntax/lexer/TokensBuffer.h"
#include "text/TextSnap.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quorvale::php::codesense::parser::testing {

// Lets a test write PHP source with the caret marked inline and match one grammar symbol there.
// The marker is cut out, the remaining text goes into a token buffer, and Run() builds a parser
// over that buffer and returns the outcome by value. Buffer, arena, naming and context belong to
// the Caret and are shared by its runs, so keep the Caret alive while nodes reached through a
// Match are in use.
struct Match {
    bool Matched = false;
    RuleValue Value;
    syntax::Span Span = syntax::Span::Invalid();
    /// The token index after the match.
    int32_t Index = 0;
};

class Caret {
public:
    explicit Caret(std::u16string_view snippet,
                   syntax::LanguageFeatures features = syntax::LanguageFeatures::PhpLevel84)
        : Caret(Split(snippet), features) {}

    const std::u16string& Code() const noexcept { return code_; }
    int32_t Offset() const noexcept { return offset_; }
    TokensBuffer& Buffer() noexcept { return buffer_; }
    syntax::ast::NodeArena& Arena() noexcept { return arena_; }
    CodeSenseContext& Context() noexcept { return context_; }
    syntax::NamingContext& Naming() noexcept { return naming_; }

    /// The index of the token that ends at (or holds) the caret.
    int32_t Index() {
        buffer_.AllTokens();
        // Looking up the code unit before the caret picks the left token at a boundary: in "<?php
        // foo($0" the offset is 10 and unit 9 is "(".
        return offset_ == 0 ? 0 : buffer_.FindTokenIndex(offset_ - 1);
    }

    /// Matches `symbol` at the caret over `lookup` (the table's every built
    /// entry when none is given).
    Match Run(std::string_view symbol, const RuleLookup* lookup = nullptr, std::optional<int32_t> at = std::nullopt) {
        // Built from the table once and shared by later calls, since it is static.
        static const RuleLookup all(std::vector<RuleEntry>(Language::Table().begin(), Language::Table().end()));
        parser_.emplace(buffer_, lookup ? *lookup : all, context_, arena_, offset_, 10);
        Match match;
        // TryParse takes this index by reference: it goes in as the start token and comes out
        // moved past the match.
        match.Index = at ? *at : Index();
        match.Matched = parser_->TryParse(symbol, match.Index, match.Value, match.Span);
        return match;
    }
    // Valid only after a Run(), and each further Run() replaces the parser it refers to.
    Parser& LastParser() { return *parser_; }

    /// The document text under a span.
    std::u16string TextOf(syntax::Span span) const {
        if (!span.IsValid())
            return u"<invalid>";
        return code_.substr(static_cast<std::size_t>(span.Start()), static_cast<std::size_t>(span.Length()));
    }

private:
    struct Parts {
        std::u16string code;
        int32_t offset;
    };
    static Parts Split(std::u16string_view snippet) {
        std::u16string code(snippet);
        auto at = code.find(u"$0");
        // Without a marker the caret stands at the end of the text.
        int32_t offset = static_cast<int32_t>(code.size());
        if (at != std::u16string::npos) {
            offset = static_cast<int32_t>(at);
            code.erase(at, 2);
        }
        return {code, offset};
    }
    Caret(Parts parts, syntax::LanguageFeatures features)
        : code_(std::move(parts.code)), offset_(parts.offset),
          buffer_(std::make_shared<text::snapshot::TextSnap>(nullptr, code_, 0), features) {
        // The context points into this object, so a Caret must stay where it was constructed.
        context_.Tokens = &buffer_;
        context_.Naming = &naming_;
        context_.Offset = offset_;
        context_.Position = offset_;
    }

    // Members initialise in declaration order, and buffer_ is built from code_, so code_ has to
    // stay above it.
    std::u16string code_;
    int32_t offset_;
    TokensBuffer buffer_;
    syntax::ast::NodeArena arena_;
    syntax::NamingContext naming_;
    CodeSenseContext context_;
    std::optional<Parser> parser_;
};

} // namespace quorvale::php::codesense::parser::testing
