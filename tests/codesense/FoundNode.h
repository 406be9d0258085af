// Test helper: what an editor holds while a line is typed. The buffer has the
// snippet as typed ("$0" at the caret); the tree comes from a text that
// parses (by default the same snippet), with its own "$0" for the caret's
// place in it.
#pragma once

#include "../nodes/SemanticParseSupport.h"
#include "codesense/parser/ParserFactory.h"
#include "nodes/GlobalCodeNode.h"
#include "syntax/LanguageFeatures.h"
#include "syntax/lexer/TokensBuffer.h"
#include "text/TextSnap.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quorvale::php::codesense::parser::testing {

class FoundNode {
public:
    /// `tree`: the text the tree is parsed from, with "$0"; the typed text
    /// when none is given.
    explicit FoundNode(std::u16string_view typed, std::optional<std::u16string_view> tree = std::nullopt)
        : typed_(Split(typed)), tree_(Split(tree.value_or(typed))),
          buffer_(std::make_shared<text::snapshot::TextSnap>(nullptr, typed_.code, 0),
                  syntax::LanguageFeatures::PhpLevel84) {
        parse_ = nodes::testing::ParseSemantic(tree_.code);
    }

    /// The file node of the tree; null when the tree text did not parse.
    const nodes::GlobalCodeNode* File() const {
        auto* root = parse_->Root();
        return root ? &nodes::GlobalCodeNode::GetNode(*root) : nullptr;
    }
    syntax::ast::GlobalCode* Root() const { return parse_->Root(); }

    std::shared_ptr<const ICodeSenseNodeInfo> Find(int32_t flags) {
        return ParserFactory::FindNodeAt(File(), tree_.caret, buffer_, typed_.caret, flags);
    }

    TokensBuffer& Buffer() noexcept { return buffer_; }
    const std::u16string& Typed() const noexcept { return typed_.code; }
    int32_t Offset() const noexcept { return typed_.caret; }
    int32_t Position() const noexcept { return tree_.caret; }

    /// "start:text" of a span of the typed text, "<invalid>" for the invalid span.
    std::u16string Describe(syntax::Span span) const {
        if (!span.IsValid())
            return u"<invalid>";
        std::u16string out;
        for (char c : std::to_string(span.Start()))
            out += static_cast<char16_t>(c);
        out += u":";
        if (span.Start() >= 0 && static_cast<std::size_t>(span.End()) <= typed_.code.size())
            out += typed_.code.substr(static_cast<std::size_t>(span.Start()), static_cast<std::size_t>(span.Length()));
        return out;
    }

private:
    struct Parts {
        std::u16string code;
        int32_t caret;
    };
    static Parts Split(std::u16string_view snippet) {
        std::u16string code(snippet);
        const auto at = code.find(u"$0");
        int32_t caret = static_cast<int32_t>(code.size());
        if (at != std::u16string::npos) {
            caret = static_cast<int32_t>(at);
            code.erase(at, 2);
        }
        return {code, caret};
    }

    Parts typed_;
    Parts tree_;
    TokensBuffer buffer_;
    std::unique_ptr<nodes::testing::SemanticParse> parse_;
};

} // namespace quorvale::php::codesense::parser::testing
