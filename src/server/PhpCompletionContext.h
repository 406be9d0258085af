// The server's completion state: the caret context of the last completion
// request, its candidates and the protocol items made of them, which
// "completionItem/resolve" completes one at a time (documentation, import).
#pragma once

#include "codesense/completion/NodeItemList2.h"
#include "codesense/parser/INodeInfo.h"
#include "protocol/CompletionItem.h"
#include "protocol/CompletionList.h"
#include "services/BladeFeature.h"
#include "services/CompletionUtils.h"
#include "services/NodeUtils.h"
#include "text/SharedString.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quorvale::php::nodes::project {
class IProject;
}

namespace quorvale::languageserver::jsonrpc {
class JsonWriter;
}

namespace quorvale::php::languageserver {

class PhpTextDocument;
class ServerOptions;

class PhpCompletionContext final : public codesense::parser::ICodeSenseNodeInfo,
                                   public quorvale::languageserver::utils::ICompletionItemContext,
                                   public quorvale::languageserver::utils::NodeUtils::ICompletionTarget,
                                   public quorvale::languageserver::utils::BladeFeature::ICompletionTarget {
public:
    using CompletionItem = quorvale::languageserver::protocol::CompletionItem;
    using Range = quorvale::languageserver::protocol::Range;
    using NodeInfo = std::shared_ptr<const codesense::parser::ICodeSenseNodeInfo>;

    /// Auto-import modes.
    static constexpr int32_t ImportDefault = 1;
    static constexpr int32_t ImportFqn = 2;
    static constexpr int32_t ImportHide = 4;
    static constexpr int32_t ImportGrouped = 5;

    explicit PhpCompletionContext(const ServerOptions& options) : options_(&options) {}

    /// A new request over `document` (its projection, tokens and project)
    /// with the caret at `caret` in its current text (-1: unknown);
    /// deprecations are judged for `platform`.
    void BeginRequest(std::shared_ptr<PhpTextDocument> document, const nodes::project::IProject* project,
                      std::shared_ptr<const nodes::environments::IPhpEnvironment> platform = nullptr,
                      int32_t caret = -1);
    /// The hover settings as the hover texts read them.
    static quorvale::languageserver::utils::NodeUtils::HoverOptions HoverOptions(const ServerOptions& options);

    /// ICompletionTarget: the producers' candidates at the caret, then the items.
    void Resolve(const NodeInfo& info, const std::shared_ptr<const nodes::tables::ITables>& tables, int32_t position,
                 int32_t flags) override;
    /// The list of `candidates` at the caret `info` (what `Resolve` does
    /// once the producers answered).
    void Fill(const NodeInfo& info, const codesense::completion::NodeSequence& candidates, int32_t flags);
    /// The Blade feature's list over a span of the template: no caret
    /// context, no import; plain-text items (and those whose text holds a
    /// ":") get an edit over the span, so the editor writes them as given.
    void ResolveBladeCompletionItems(syntax::Span span, std::vector<CompletionItem> items) override;
    /// Empties the state for a request that completes nothing (a Blade
    /// template, no recognised caret): an older item resolves unchanged.
    void Clear();

    /// 2 (names compared with their qualified names) where a name may stand
    /// for declarations of several namespaces, else 1.
    int32_t DuplicityHandling() const;
    /// The resolved form of an item of the last list; an item of an older
    /// list, or with an unknown index, comes back unchanged.
    CompletionItem GetFullCompletionItem(const CompletionItem& item) const;

    /// Whether the next list keeps its items as objects (an editor that may
    /// pre-select one); otherwise a PHP list is only written, once, as JSON.
    void KeepItems(bool keep) noexcept { keepItems_ = keep; }
    /// The items of the last list kept as objects (a Blade list, or a PHP
    /// list with `KeepItems`).
    const std::vector<CompletionItem>& Items() const noexcept { return items_; }
    /// The number of items of the last list, however it was kept.
    std::size_t ItemCount() const noexcept { return itemCount_; }
    /// Hands the last list to its answer: the kept items, or the JSON array
    /// of a written list (resolve needs only the candidates). The context
    /// writes its next list into the same buffer unless the answer still
    /// holds it.
    void TakeItems(quorvale::languageserver::protocol::CompletionList& list);
    const codesense::completion::NodeItemList2& ItemList() const noexcept { return itemList_; }
    int32_t ImportMode() const noexcept { return importMode_; }
    bool HasContext() const noexcept { return context_ != nullptr; }
    /// The data an item of the current list carries.
    int64_t ItemData(int32_t index) const noexcept;

    // ICompletionItemContext
    const codesense::parser::ICodeSenseNodeInfo& Info() const override { return *this; }
    int32_t CompletionFlags() const override { return completionFlags_; }
    const std::optional<Range>& ReplaceRange() const override { return replaceRange_; }
    /// Where the name being completed starts in the editor's current text
    /// (the start of what the list replaces); -1 when unknown.
    int32_t NameStart() const noexcept { return nameStart_; }
    bool HasVariablePrefix() const override { return hasVariablePrefix_; }
    const quorvale::languageserver::projection::ITextProjection* Projection() const override;
    const nodes::environments::IPhpEnvironment* Platform() const override { return platform_.get(); }
    std::shared_ptr<const nodes::tables::ITables> Tables() const override;
    /// Kept for the declarations' lifetime: a list of thousands of functions
    /// writes each signature once.
    std::u16string SignatureDetail(const std::shared_ptr<const nodes::INode>& node) const override;

    // ICodeSenseNodeInfo, answered by the wrapped caret context.
    const void* File() const override { return Inner().File(); }
    const syntax::ast::LangElement* Scope() const override { return Inner().Scope(); }
    const std::optional<std::u16string>& ElementName() const override { return Inner().ElementName(); }
    syntax::Span ElementSpan() const override { return Inner().ElementSpan(); }
    quorvale::languageserver::protocol::NodeKind NodeKind() const override { return Inner().NodeKind(); }
    std::vector<syntax::QualifiedName> TypeNames() const override { return Inner().TypeNames(); }
    const codesense::parser::CodeSenseContext& Context() const override { return Inner().Context(); }
    codesense::parser::NodeUsage Usage() const override { return Inner().Usage(); }
    const syntax::ast::LangElement* IsMemberOf() const override { return Inner().IsMemberOf(); }
    const syntax::ast::LangElement* ArrayExpression() const override { return Inner().ArrayExpression(); }
    syntax::Span NameSpan() const override { return Inner().NameSpan(); }
    const std::vector<std::u16string>& Expected() const override { return Inner().Expected(); }
    const std::vector<std::u16string>& Except() const override { return Inner().Except(); }
    std::shared_ptr<const ICodeSenseNodeInfo> With(const std::shared_ptr<const INodeInfo>& other) const override {
        return Inner().With(other);
    }

private:
    /// The innermost caret context (a wrapped completion context is followed).
    const ICodeSenseNodeInfo& Inner() const;
    /// Sets the caret context and the innermost one, which every item asks.
    void SetContext(NodeInfo info);
    void PopulateCompletionItems();
    /// The part of the element's span the editor replaces: the name typed at
    /// the caret, never the white space (or line break) the caret stands in.
    syntax::Span TypedSpan(syntax::Span span) const;
    /// Removes an edit that only writes the label over the list's range.
    void DropDefaultEdit(CompletionItem& item) const;
    /// Writes the item of candidate `index` into the list: as written
    /// before for the same declaration in the same kind of list, else
    /// converted; false when the candidate gives no item.
    bool WriteItem(std::size_t index, quorvale::languageserver::jsonrpc::JsonWriter& writer);
    /// Numbers the items of a new list after those of the last one.
    void BeginList(std::size_t candidates);
    /// The item written with its namespace, as `(auto FQN)`.
    static void Qualify(CompletionItem& item, const syntax::QualifiedName& name);
    /// A declaration of the file in the caret's namespace that an import of
    /// `name` would clash with.
    bool ClashesWithFileDeclaration(const syntax::QualifiedName& name, syntax::AliasKind kind) const;

    const ServerOptions* options_;
    NodeInfo context_;
    std::shared_ptr<PhpTextDocument> document_;
    const nodes::project::IProject* project_ = nullptr;
    std::shared_ptr<const nodes::environments::IPhpEnvironment> platform_;
    int32_t caret_ = -1;
    codesense::completion::NodeItemList2 itemList_;
    std::vector<CompletionItem> items_;
    /// The last PHP list as one JSON array, its capacity kept for the next.
    std::shared_ptr<std::string> written_;
    bool isWritten_ = false;
    std::size_t itemCount_ = 0;
    bool keepItems_ = false;
    const ICodeSenseNodeInfo* inner_ = nullptr;
    int32_t importMode_ = 0;
    int32_t completionFlags_ = 0;
    bool hasVariablePrefix_ = false;
    std::optional<Range> replaceRange_;
    int32_t nameStart_ = -1;
    /// Signatures by declaration; an entry whose declaration is gone is
    /// written anew (and dropped when the cache is pruned).
    mutable std::unordered_map<const nodes::INode*, std::pair<std::weak_ptr<const nodes::INode>, std::u16string>>
        signatures_;
    mutable std::size_t prunedAt_ = 0;
    /// What every item of a list depends on besides its candidate.
    struct ListKind {
        int32_t Flags = 0;
        int32_t Usage = 0;
        bool VariablePrefix = false;
        const void* Platform = nullptr;
        bool HasRange = false;
        bool operator==(const ListKind&) const = default;
    };
    /// A declaration under one label: a list may offer it twice, with and
    /// without its namespace. The label views the text the entry holds.
    struct WrittenKey {
        const nodes::INode* Node = nullptr;
        std::u16string_view Label;
        uint8_t CandidateFlags = 0;
        bool operator==(const WrittenKey&) const = default;
    };
    struct WrittenKeyHash {
        /// The declaration mostly tells the entry: the label's length and
        /// ends separate its two labels without hashing every character.
        std::size_t operator()(const WrittenKey& key) const noexcept {
            const std::size_t label = key.Label.empty() ? 0
                                                        : key.Label.size() * 31 + key.Label.front() * 7 +
                                                              key.Label.back();
            return std::hash<const void*>()(key.Node) ^ (label << 3) ^ key.CandidateFlags;
        }
    };
    /// An item as written without its data (an empty text: no item), kept
    /// while its declaration lives.
    struct WrittenItem {
        std::weak_ptr<const nodes::INode> Node;
        text::SharedString Label;
        std::string Json;
    };
    /// The kept items of one list in its order, their labels and texts each
    /// in one block: the next list of its kind, when its producers yield the
    /// same declarations in the same order, reads them in turn instead of
    /// looking each up in the table spread over memory.
    struct WrittenSequence {
        struct Entry {
            /// Tells the declaration by its owner, which the weak reference
            /// keeps from being reused: no count is read or taken.
            std::weak_ptr<const nodes::INode> Node;
            const nodes::INode* Address = nullptr;
            std::size_t Label = 0;
            std::size_t LabelLength = 0;
            std::size_t Json = 0;
            std::size_t JsonLength = 0;
            uint8_t CandidateFlags = 0;
        };
        std::vector<Entry> Entries;
        std::u16string Labels;
        std::string Json;
        /// The first entry of each declaration (open addressing), made once
        /// a known candidate is out of turn: the order is found again after
        /// candidates the last list did not have, or had more of.
        std::vector<std::pair<const nodes::INode*, std::size_t>> Positions;
        void Clear() {
            Entries.clear();
            Labels.clear();
            Json.clear();
            Positions.clear();
        }
        /// The first entry of `address`, or the number of entries.
        std::size_t PositionOf(const nodes::INode* address);
        void Add(std::weak_ptr<const nodes::INode> node, const nodes::INode* address, std::u16string_view label,
                 uint8_t flags, std::string_view json) {
            Entries.push_back(Entry{std::move(node), address, Labels.size(), label.size(), Json.size(), json.size(),
                                    flags});
            Labels += label;
            Json += json;
        }
    };
    struct WrittenItems {
        ListKind Kind;
        std::unordered_map<WrittenKey, WrittenItem, WrittenKeyHash> Items;
        std::size_t PrunedAt = 0;
        /// The last list of this kind, and the one being written.
        WrittenSequence Last;
        WrittenSequence Next;
        /// The first entry of `Last` the next candidate may match.
        std::size_t Cursor = 0;
    };
    /// The items of the last few kinds of list, the newest last: a list of
    /// thousands of library declarations is written once while it recurs.
    std::vector<WrittenItems> writtenItems_;
    WrittenItems* writing_ = nullptr;
    /// An item's data is `firstData_` plus its candidate's index; the next
    /// list starts where this one ends, so a number names one item of one
    /// list and an older list's item falls outside the newer list's range.
    int64_t firstData_ = 0;
    int64_t nextData_ = 0;
};

} // namespace quorvale::php::languageserver
