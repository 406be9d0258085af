// Test helper: an in-memory server with one open PHP file ("$0" at the
// caret), completed with candidates the test chooses (the declarations of
// open files), its items resolved and their edits applied.
#pragma once

// The caret's records before the server's headers, whose protocol
// namespace would hide the one they name.
#include "server/PhpCompletionContext.h"

#include "ServerFixture.h"
#include "codesense/completion/NodeItemList2.h"
#include "nodes/ConstantNode.h"
#include "nodes/FunctionNode.h"
#include "nodes/GlobalCodeNode.h"
#include "nodes/TypeNode.h"
#include "protocol/RpcContext.h"
#include "server/CompletionHandlers.h"
#include "server/documents/PhpSourceUnit.h"
#include "server/documents/PhpTextDocument.h"
#include "services/ProtocolSpanUtils.h"
#include "text/TextSnap.h"
#include "text/Utf.h"
#include "types/nodes/NodeInterfaces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace quorvale::php::languageserver::testing {

namespace lsp = quorvale::languageserver;
using lsp::protocol::CompletionItem;
using lsp::protocol::CompletionList;
using lsp::utils::NodeUtils;
using NodePtr = std::shared_ptr<const nodes::INode>;
using Writing = lsp::jsonrpc::JsonSerializer<protocol::RpcContext::WriteInstance>;
using Reading = lsp::jsonrpc::JsonSerializer<protocol::RpcContext::ReadInstance>;

/// Hands the context the test's candidates instead of the producers'.
class Supplying final : public NodeUtils::ICompletionTarget {
public:
    Supplying(PhpCompletionContext& context, std::vector<NodePtr> nodes) : context_(context) {
        candidates_.Add(std::move(nodes));
    }
    void Resolve(const std::shared_ptr<const codesense::parser::ICodeSenseNodeInfo>& info,
                 const std::shared_ptr<const nodes::tables::ITables>&, int32_t, int32_t flags) override {
        context_.Fill(info, candidates_, flags);
    }

private:
    PhpCompletionContext& context_;
    codesense::completion::NodeSequence candidates_;
};

class CompletionFixture : public ::testing::Test {
protected:
    static constexpr const char* Uri = "file:///work/app/main.php";

    void SetUp() override { s_.Initialize(); }

    /// Opens the snippet ("$0" at the caret) as main.php; with `parsed`,
    /// that text first, then the snippet as an edit of it (a text that does
    /// not parse keeps the tree of the last one that did).
    void Open(std::string snippet, const std::optional<std::string>& parsed = std::nullopt) {
        const auto at = snippet.find("$0");
        ASSERT_NE(at, std::string::npos);
        snippet.erase(at, 2);
        text_ = snippet;
        caret_ = lsp::protocol::Position(0, 0);
        for (std::size_t i = 0; i < at; ++i)
            caret_ = snippet[i] == '\n' ? lsp::protocol::Position(caret_.Line + 1, 0)
                                        : lsp::protocol::Position(caret_.Line, caret_.Character + 1);
        s_.Open(Uri, parsed.value_or(snippet), ++version_);
        document_ = s_.server.GetOpenedDocument(text::Utf8ToUtf16(Uri));
        ASSERT_TRUE(document_);
        document_->ParseDirty(u"test");
        if (parsed) {
            // The typing as the editor sends it: the changed part alone, so
            // that the caret can be followed into the parsed text.
            std::size_t prefix = 0;
            while (prefix < parsed->size() && prefix < snippet.size() && (*parsed)[prefix] == snippet[prefix])
                ++prefix;
            std::size_t suffix = 0;
            while (suffix < parsed->size() - prefix && suffix < snippet.size() - prefix &&
                   (*parsed)[parsed->size() - 1 - suffix] == snippet[snippet.size() - 1 - suffix])
                ++suffix;
            auto position = [](const std::string& text, std::size_t offset) {
                int line = 0, character = 0;
                for (std::size_t i = 0; i < offset; ++i)
                    text[i] == '\n' ? (++line, character = 0) : ++character;
                return R"({"line":)" + std::to_string(line) + R"(,"character":)" + std::to_string(character) + "}";
            };
            s_.Send(R"({"method":"textDocument/didChange","params":{"textDocument":{"uri":")" + std::string(Uri) +
                    R"(","version":)" + std::to_string(++version_) + R"(},"contentChanges":[{"range":{"start":)" +
                    position(*parsed, prefix) + R"(,"end":)" + position(*parsed, parsed->size() - suffix) +
                    R"(},"text":)" + ServerFixture::Quote(snippet.substr(prefix, snippet.size() - prefix - suffix)) +
                    "}]}}");
            document_->ParseDirty(u"test");
        }
    }

    /// Opens another file, whose declarations `Declared` can name.
    void OpenOther(const std::string& uri, const std::string& text) {
        s_.Open(uri, text);
        other_ = s_.server.GetOpenedDocument(text::Utf8ToUtf16(uri));
        ASSERT_TRUE(other_);
        other_->ParseDirty(u"test");
    }

    /// A declaration of the open file (or of the other file), by name.
    NodePtr Declared(std::u16string_view name, bool ofOther = false) {
        std::shared_ptr<PhpSourceUnit> unit = (ofOther ? other_ : document_)->CurrentUnit();
        const nodes::GlobalCodeNode* file = nodes::GlobalCodeNode::TryGetNode(*unit->Ast());
        auto held = [&](const nodes::INode* node) { return NodePtr(unit, node); };
        for (const auto& type : file->Types())
            if (type->QualifiedName().ToString() == name)
                return held(type.get());
        for (const auto& function : file->Functions())
            if (function->QualifiedName().ToString() == name)
                return held(function.get());
        for (const auto& constant : file->Constants())
            if (constant->QualifiedName().ToString() == name)
                return held(constant.get());
        ADD_FAILURE() << "no declaration " << text::Utf16ToUtf8(name);
        return nullptr;
    }

    /// The list the producers give at the caret.
    CompletionList CompleteAll(int32_t trigger = 1, std::u16string character = u"") {
        return Request(nullptr, trigger, std::move(character));
    }
    /// The list of `candidates` at the caret.
    CompletionList Complete(std::vector<NodePtr> candidates, int32_t trigger = 1, std::u16string character = u"") {
        Supplying supplying(Context(), std::move(candidates));
        return Request(&supplying, trigger, std::move(character));
    }
    CompletionList Request(NodeUtils::ICompletionTarget* target, int32_t trigger, std::u16string character) {
        lsp::protocol::CompletionParams params;
        params.TextDocument.Uri = text::Utf8ToUtf16(Uri);
        params.Position = caret_;
        params.context.emplace();
        params.context->triggerKind = static_cast<lsp::protocol::CompletionTriggerKind>(trigger);
        if (!character.empty())
            params.context->triggerCharacter = character;
        return Received(CompletionHandlers::HandleCompletion(s_.server, params, target));
    }
    /// The list as the editor receives it: written, then read back. A long
    /// list travels as items written once, so only its wire form has them.
    static CompletionList Received(const CompletionList& answer) {
        std::string error;
        std::optional<CompletionList> read = Reading::Deserialize<CompletionList>(Writing::Serialize(answer), &error);
        EXPECT_TRUE(read) << error;
        return read.value_or(CompletionList());
    }

    PhpCompletionContext& Context() { return s_.server.Completion().Context(); }

    /// The first item of the label that is no namespace (a use alias also
    /// stands for the namespace it names).
    static const CompletionItem* Labelled(const CompletionList& list, std::u16string_view label) {
        for (const CompletionItem& item : *list.Items)
            if (item.Label == label && item.Kind != lsp::protocol::CompletionItemKind::Module)
                return &item;
        return nullptr;
    }
    std::optional<CompletionItem> Resolve(const CompletionItem& item) {
        return CompletionHandlers::ProcessCompletionItemResolve(s_.server, item);
    }
    /// The text with the item's additional edits applied and, with `list`,
    /// the item's own text (its snippet's tab stops left out) written over
    /// the list's edit range.
    std::string Applied(const CompletionItem& item, const CompletionList* list = nullptr) const {
        std::u16string text = text::Utf8ToUtf16(text_);
        text::snapshot::TextSnap lines(nullptr, text, 0);
        std::vector<lsp::protocol::TextEdit> edits = item.AdditionalTextEdits.value_or(std::vector<lsp::protocol::TextEdit>{});
        if (list) {
            std::u16string inserted = (item.TextEdit ? item.TextEdit->NewText.value_or(u"")
                                                     : item.TextEditText.value_or(item.Label.value_or(u""))) +
                                      item._TextEditSuffix.value_or(u"");
            for (std::size_t at; (at = inserted.find(u"$0")) != std::u16string::npos;)
                inserted.erase(at, 2);
            const lsp::protocol::Range range =
                item.TextEdit ? item.TextEdit->Range : list->ItemDefaults->EditRange.value_or(lsp::protocol::Range());
            edits.emplace_back(range, inserted);
        }
        std::stable_sort(edits.begin(), edits.end(), [&](const auto& a, const auto& b) {
            return lsp::utils::ProtocolSpanUtils::GetPos(a.Range.Start, lines) >
                   lsp::utils::ProtocolSpanUtils::GetPos(b.Range.Start, lines);
        });
        for (const auto& edit : edits) {
            const syntax::Span span = lsp::utils::ProtocolSpanUtils::ToSpan(edit.Range, lines);
            text.replace(static_cast<std::size_t>(span.Start()), static_cast<std::size_t>(span.Length()),
                         edit.NewText.value_or(u""));
        }
        return text::Utf16ToUtf8(text);
    }
    static std::string Detail(const CompletionItem& item) {
        return item.LabelDetails && item.LabelDetails->Detail ? text::Utf16ToUtf8(*item.LabelDetails->Detail) : "-";
    }

    ServerFixture s_;
    std::shared_ptr<PhpTextDocument> document_;
    std::shared_ptr<PhpTextDocument> other_;
    std::string text_;
    lsp::protocol::Position caret_;
    int version_ = 0;
};

} // namespace quorvale::php::languageserver::testing
