/*
 * Turns the nodes that can complete the text at a caret into a protocol completion list, and later
 * fills in the details of one chosen item. A request starts with BeginRequest; Resolve gathers
 * candidates and passes them to Fill, which sets the context, import mode and replace range before
 * the items are built from itemList_. TakeItems then hands the list over, either as item objects
 * or as ready JSON. Items carry numbers that GetFullCompletionItem maps back to candidates, so
 * itemList_, firstData_ and the context must stay as they were until the next list.
 */
#include "server/PhpCompletionContext.h"

#include "codesense/completion/NodeCompletion.h"
#include "nodes/ConstantNode.h"
#include "nodes/FunctionNode.h"
#include "nodes/GlobalCodeNode.h"
#include "nodes/TypeNode.h"
#include "nodes/projection/TextProjectionExtensions.h"
#include "server/ServerOptions.h"
#include "server/documents/PhpTextDocument.h"
#include "services/ProtocolSpanUtils.h"
#include "services/Resources.h"
#include "services/UseStatementEdit.h"
#include "services/codeactions/CodeActionsHelper.h"
#include "support/JsonWriter.h"
#include "syntax/NamingContext.h"
#include "syntax/ast/Declarations.h"
#include "syntax/lexer/TokensBuffer.h"
#include "text/Exceptions.h"
#include "text/TextSnap.h"
#include "types/nodes/NodeInterfaces.h"
#include "types/nodes/NodeKind.h"

#include <charconv>

namespace quorvale::php::languageserver {

namespace {

namespace lsp = quorvale::languageserver;
using codesense::completion::NodeCompletion;
using codesense::completion::NodeItem;
using codesense::completion::NodeSequence;
using codesense::parser::NodeUsage;
using lsp::utils::CompletionUtils;
using syntax::AliasKind;
using syntax::QualifiedName;

// Item numbers stay 32-bit; past the limit the numbering starts again at 0.
constexpr int64_t DataLimit = int64_t{1} << 31;

// Replaces the first "{0}" only; a resource text without the placeholder comes back unchanged.
std::u16string Formatted(std::u16string_view key, std::u16string_view value) {
    std::u16string text(lsp::utils::Resources::GetString(key));
    if (const auto at = text.find(u"{0}"); at != std::u16string::npos)
        text.replace(at, 3, value);
    return text;
}

std::u16string WithoutLeadingSeparator(std::u16string text) {
    if (!text.empty() && text.front() == u'\\')
        text.erase(0, 1);
    return text;
}

/// The setting "default" (and no setting) reads as 0: the default mode,
/// which imports.
int32_t ImportModeOf(const ServerOptions& options, int32_t usage) {
    const int32_t mode = options.ResolveAutoImport(usage);
    return mode == 0 ? PhpCompletionContext::ImportDefault : mode;
}

} // namespace

void PhpCompletionContext::BeginRequest(std::shared_ptr<PhpTextDocument> document,
                                        const nodes::project::IProject* project,
                                        std::shared_ptr<const nodes::environments::IPhpEnvironment> platform,
                                        int32_t caret) {
    // Only the request's inputs change here. The context, items and numbering of the last list
    // stand until Fill, ResolveBladeCompletionItems or Clear replaces them.
    document_ = std::move(document);
    project_ = project;
    platform_ = std::move(platform);
    caret_ = caret;
}

// Narrows an element's span to the run of non-blank characters around the caret. Whenever the span
// or the text cannot be used, the span is returned as it came, so a caller must still test
// IsValid.
syntax::Span PhpCompletionContext::TypedSpan(syntax::Span span) const {
    if (!span.IsValid() || span.Length() == 0 || caret_ < span.Start() || caret_ > span.End() || !document_)
        return span;
    std::shared_ptr<text::snapshot::ITextSnap> content = document_->ContentSnap();
    if (!content || span.End() > content->TextLength())
        return span;
    std::u16string storage;
    std::u16string_view text;
    if (const auto* plain = dynamic_cast<const text::snapshot::TextSnap*>(content.get()))
        text = plain->Text();
    else if (auto tokens = document_->TokensBuffer())
        text = tokens->SnapshotText(storage);
    // The text stays empty when the content is not plain and there is no token buffer, so this
    // test also keeps the indexing below within bounds.
    if (static_cast<std::size_t>(span.End()) > text.size())
        return span;
    auto blank = [&](int32_t at) {
        const char16_t c = text[static_cast<std::size_t>(at)];
        return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v';
    };
    // A caret after "new " (or in any white space) stands in a token of
    // blanks that may run past the line's end: the name typed is what lies
    // between the blanks around the caret.
    int32_t start = caret_;
    // Walks left from the caret, then right, without leaving the span. In a blank token from 3 to
    // 6 with the caret at 4, both walks stop at once and the result is the empty span at 4. In a
    // name from 10 to 13 with the caret at 12, the whole name comes back.
    while (start > span.Start() && !blank(start - 1))
        --start;
    int32_t end = caret_;
    while (end < span.End() && !blank(end))
        ++end;
    return syntax::Span::FromBounds(start, end);
}

std::shared_ptr<const nodes::tables::ITables> PhpCompletionContext::Tables() const {
    return project_ ? project_->Tables() : nullptr;
}

// Builds a function's signature once and keeps it by the node's address. The entry holds the node
// weakly, so the cache does not keep declarations alive. A null node gives an empty text.
std::u16string PhpCompletionContext::SignatureDetail(const std::shared_ptr<const nodes::INode>& node) const {
    if (!node)
        return {};
    auto found = signatures_.find(node.get());
    // The address alone does not prove the node: a freed one's memory may hold another by now. An
    // entry counts only while its weak reference still leads to this very node.
    if (found != signatures_.end() && found->second.first.lock() == node)
        return found->second.second;
    // Declarations of edited files go: their entries with them, once the
    // cache has grown past the last pruning.
    if (signatures_.size() >= prunedAt_ * 2 + 1024) {
        std::erase_if(signatures_, [](const auto& entry) { return entry.second.first.expired(); });
        // The count left after pruning sets the next limit: the first pruning comes at 1024
        // entries, and if 600 survive, the next comes at 2224. This keeps the full scan rare
        // compared with the insertions.
        prunedAt_ = signatures_.size();
    }
    std::u16string signature = CompletionUtils::FunctionSignature(*node);
    // Assignment, not insertion, so that a stale entry at a reused address is overwritten.
    signatures_[node.get()] = {node, signature};
    return signature;
}

lsp::utils::NodeUtils::HoverOptions PhpCompletionContext::HoverOptions(const ServerOptions& options) {
    lsp::utils::NodeUtils::HoverOptions hover;
    hover.ShowParameters = options.HoverParameters;
    hover.HeaderOption = options.HoverFullName ? 2 : 0;
    hover.ShowContainer = options.HoverContainingClass;
    hover.ShowInternal = options.HoverDocumentation;
    return hover;
}

const lsp::projection::ITextProjection* PhpCompletionContext::Projection() const {
    if (!document_)
        return nullptr;
    // A template's projection belongs to its newest text; a PHP file is its own.
    if (auto projection = document_->Projection())
        return projection.get();
    // The document is itself a projection, so a caller gets null only when no document is set.
    return document_.get();
}

const codesense::parser::ICodeSenseNodeInfo& PhpCompletionContext::Inner() const {
    if (!inner_)
        throw InvalidOperationException("The completion context has no caret.");
    return *inner_;
}

// Stores the context and the innermost node info behind it. Contexts of this class may wrap one
// another; the loop steps through them until it meets another kind of info. inner_ is a raw
// pointer into what context_ holds, so the two are set together. A null info leaves inner_ null,
// and Inner then throws.
void PhpCompletionContext::SetContext(NodeInfo info) {
    context_ = std::move(info);
    // Found once: every item of a long list asks the caret's usage and name.
    const ICodeSenseNodeInfo* inner = context_.get();
    while (const auto* wrapped = dynamic_cast<const PhpCompletionContext*>(inner))
        inner = wrapped->context_.get();
    inner_ = inner;
}

// Picks the duplicate handling passed to ResolveDisplayText: 2 for the three modes that import or
// qualify a name, 1 for other modes and for member access under any mode.
int32_t PhpCompletionContext::DuplicityHandling() const {
    const int32_t usage = context_ ? static_cast<int32_t>(context_->Usage()) : 0;
    const int32_t mode = context_ ? ImportModeOf(*options_, usage) : 0;
    return (mode == ImportDefault || mode == ImportFqn || mode == ImportGrouped) &&
                   usage != static_cast<int32_t>(NodeUsage::Member)
               ? 2
               : 1;
}

// Collects the general candidates and those expected at the caret, then lets Fill build the list.
void PhpCompletionContext::Resolve(const NodeInfo& info, const std::shared_ptr<const nodes::tables::ITables>& tables,
                                   int32_t, int32_t flags) {
    if (!info)
        throw ArgumentNullException("info");
    NodeSequence produced = NodeCompletion::CompleteNodes(tables, info);
    // Null nodes and nodes with the IsIgnored bit are left out of the general candidates.
    auto kept = [](const std::shared_ptr<const nodes::INode>& node) {
        return node && (static_cast<int32_t>(node->Kind()) & static_cast<int32_t>(nodes::NodeKind::IsIgnored)) == 0;
    };
    // Mostly every node is kept: the producers' lists then serve as they
    // are, without a copy of thousands of references.
    const bool allKept = produced.ForEach(kept);
    bool exclusive = false;
    std::vector<std::shared_ptr<const nodes::INode>> expected = NodeCompletion::CollectExpectedNodes(info, exclusive);
    NodeSequence candidates;
    // An exclusive set of expected nodes replaces the general candidates. When it is marked
    // exclusive but empty, the general ones are still offered, so the flag alone cannot empty the
    // list.
    if (!exclusive || expected.empty()) {
        if (allKept) {
            candidates.Add(produced);
        } else {
            std::vector<std::shared_ptr<const nodes::INode>> some;
            produced.ForEach([&](const std::shared_ptr<const nodes::INode>& node) {
                if (kept(node))
                    some.push_back(node);
            });
            candidates.Add(std::move(some));
        }
    }
    candidates.Add(std::move(expected));
    Fill(info, candidates, flags);
}

// The order of steps matters: the usage and the "$" test read the info, ResolveDisplayText needs
// the import mode, and PopulateCompletionItems reads the prefix flag, the replace range and the
// resolved item list.
void PhpCompletionContext::Fill(const NodeInfo& info, const NodeSequence& candidates, int32_t flags) {
    if (!info)
        throw ArgumentNullException("context");
    SetContext(info);
    completionFlags_ = flags;
    importMode_ = ImportModeOf(*options_, static_cast<int32_t>(info->Usage()));

    // The element's span holds the "$" its name does not.
    hasVariablePrefix_ = false;
    const syntax::Span span = TypedSpan(info->ElementSpan());
    const auto& name = info->ElementName();
    // For "$foo" the name has 3 characters and the span 4, so the lengths fit and the first
    // character is then checked. The length test alone would not do, since another character could
    // account for the difference.
    if (name && span.IsValid() && static_cast<int32_t>(name->size()) + 1 == span.Length() && document_)
        if (std::shared_ptr<text::snapshot::ITextSnap> content = document_->ContentSnap();
            content && span.Start() < content->TextLength()) {
            if (const auto* plain = dynamic_cast<const text::snapshot::TextSnap*>(content.get())) {
                hasVariablePrefix_ = plain->At(span.Start()) == u'$';
            } else if (auto tokens = document_->TokensBuffer()) {
                std::u16string storage;
                const std::u16string_view text = tokens->SnapshotText(storage);
                hasVariablePrefix_ = static_cast<std::size_t>(span.Start()) < text.size() &&
                                     text[static_cast<std::size_t>(span.Start())] == u'$';
            }
        }

    replaceRange_.reset();
    if (const auto* projection = Projection(); projection && span.IsValid()) {
        const text::LineRange range =
            lsp::projection::TextProjectionExtensions::MapToSourceDocumentRange(*projection, span, true);
        // A default range is taken as a span with no place in the source, except when the span
        // starts at 0, where it may be the true answer for the start of the document.
        if (!range.IsDefault() || span.Start() == 0)
            replaceRange_ = lsp::utils::ProtocolSpanUtils::ToProtocol(range);
    }
    // The range is of the editor's text (a template's, not its projection's).
    nameStart_ = -1;
    // Without a replace range or a snapshot nameStart_ stays at -1, which means that no position
    // is known.
    if (replaceRange_ && document_)
        if (std::shared_ptr<text::snapshot::ITextSnap> source = document_->Snapshot())
            nameStart_ = lsp::utils::ProtocolSpanUtils::GetPos(replaceRange_->Start, *source);

    // The candidates' display texts and flags are settled here, and the items are then built from
    // itemList_, so this call has to come before PopulateCompletionItems.
    itemList_.ResolveDisplayText(&candidates, info.get(), importMode_ == ImportHide, DuplicityHandling(), false);
    PopulateCompletionItems();
}

// Takes over items made elsewhere for a template. They have no node candidates, so the context and
// itemList_ are emptied and GetFullCompletionItem returns such items unchanged. The span is one of
// the editor's text and is turned into a range without going through a projection.
void PhpCompletionContext::ResolveBladeCompletionItems(syntax::Span span, std::vector<CompletionItem> items) {
    SetContext(nullptr);
    itemList_ = codesense::completion::NodeItemList2();
    items_.clear();
    // TakeItems would otherwise hand out the JSON buffer of an earlier list in place of these
    // items.
    isWritten_ = false;
    importMode_ = 0;
    hasVariablePrefix_ = false;
    BeginList(0);
    replaceRange_.reset();
    nameStart_ = -1;
    std::shared_ptr<text::snapshot::ITextSnap> snapshot = document_ ? document_->Snapshot() : nullptr;
    if (snapshot)
        replaceRange_ = lsp::utils::ProtocolSpanUtils::ToRange(span, *snapshot);
    items_.reserve(items.size());
    for (CompletionItem& item : items) {
        const bool plain = item.InsertTextFormat == lsp::protocol::InsertTextFormat::PlainText;
        const bool colon = item.TextEditText && item.TextEditText->find(u':') != std::u16string::npos;
        // Plain items, and those whose edit text has a colon, such as "wire:model", get an
        // explicit edit over the replace range. Its text is TextEditText, else the label, else
        // empty. An edit the item brought along wins, and TextEditText is dropped either way.
        // Other snippets stay as they came.
        if ((plain || colon) && replaceRange_) {
            if (!item.TextEdit)
                item.TextEdit = lsp::protocol::TextEdit(*replaceRange_, item.TextEditText ? *item.TextEditText
                                                                                          : item.Label.value_or(u""));
            item.TextEditText.reset();
        }
        items_.push_back(std::move(item));
    }
    itemCount_ = items_.size();
}

// Lets go of the document, the context and the current list. The kept JSON items and the
// signatures stay, so the next request can still use them.
void PhpCompletionContext::Clear() {
    SetContext(nullptr);
    document_.reset();
    project_ = nullptr;
    items_.clear();
    isWritten_ = false;
    itemCount_ = 0;
    importMode_ = 0;
    replaceRange_.reset();
    nameStart_ = -1;
    hasVariablePrefix_ = false;
    BeginList(0);
    // The candidates of the last list go; the list object stays for reuse.
    itemList_ = codesense::completion::NodeItemList2();
}

int64_t PhpCompletionContext::ItemData(int32_t index) const noexcept {
    return firstData_ + index;
}

// Reserves a run of numbers for a list. If the first list has 300 candidates it gets 0 to 299 and
// the next one starts at 300; item 120 of the first list then gives index -180 and is recognised
// as old. Nothing may call ItemData for the new list before this has run.
void PhpCompletionContext::BeginList(std::size_t candidates) {
    firstData_ = nextData_;
    // The sum is made in 64 bits, so it cannot overflow before it is compared with the limit.
    if (firstData_ + static_cast<int64_t>(candidates) >= DataLimit)
        firstData_ = 0;
    nextData_ = firstData_ + static_cast<int64_t>(candidates);
}

// Hands the list over in the form it was built in. The JSON buffer is shared, not copied: written_
// still refers to it, and the next list checks the use count before writing into it. Item objects
// are moved out, so a second call gives an empty list.
void PhpCompletionContext::TakeItems(lsp::protocol::CompletionList& list) {
    if (isWritten_) {
        list.Items.reset();
        list.WrittenItems = written_;
    } else {
        list.Items = std::move(items_);
        items_ = {};
    }
}

namespace {

using Converter = lsp::protocol::CompletionItem (*)(const NodeItem&, const lsp::utils::ICompletionItemContext&, bool);

Converter ConverterOf(int32_t usage) {
    return usage == static_cast<int32_t>(NodeUsage::Use)      ? &CompletionUtils::GetNodeCompletion_Use
           : usage == static_cast<int32_t>(NodeUsage::PhpDoc) ? &CompletionUtils::GetNodeCompletion_PHPDoc
                                                              : &CompletionUtils::GetNodeCompletion;
}

// The kinds of list whose written items are kept.
constexpr std::size_t WrittenKinds = 4;
// How many entries of the last list past the expected one a candidate is
// looked for among before the table is asked.
constexpr std::size_t SequenceLookAhead = 32;

} // namespace

// An edit that writes anything but the label, such as a qualified name, or that has another range,
// is kept. In WriteItem a remaining edit also stops the item from being kept for later lists.
void PhpCompletionContext::DropDefaultEdit(CompletionItem& item) const {
    // The list's defaults already write the label over the replace range.
    if (item.TextEdit && replaceRange_ && item.TextEdit->Range == *replaceRange_ &&
        item.TextEdit->NewText == item.Label)
        item.TextEdit.reset();
}

void PhpCompletionContext::PopulateCompletionItems() {
    const int32_t usage = static_cast<int32_t>(Usage());
    const std::vector<NodeItem>& candidates = itemList_.Items();
    BeginList(candidates.size());
    items_ = {};
    itemCount_ = 0;
    // keepItems_ chooses the form: item objects in items_, or JSON text in written_.
    isWritten_ = !keepItems_;
    if (!isWritten_) {
        const Converter convert = ConverterOf(usage);
        items_.reserve(candidates.size());
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            CompletionItem item = convert(candidates[i], *this, true);
            if (item.Kind == lsp::protocol::CompletionItemKind{0})
                continue;
            DropDefaultEdit(item);
            // The number is the candidate's index, not the item's place in items_. Candidates
            // dropped for their zero kind leave gaps, and GetFullCompletionItem still finds the
            // right one.
            item.data = ItemData(static_cast<int32_t>(i));
            items_.push_back(std::move(item));
        }
        itemCount_ = items_.size();
        return;
    }
    // A list of thousands of items is written once, into a buffer kept for
    // the next list, rather than kept as item objects: their building,
    // freeing and the fresh pages they take cost more than the producers.
    if (!written_ || written_.use_count() > 1)
        written_ = std::make_shared<std::string>();
    // A buffer that a handed-out list still holds was replaced just above, so clearing cannot
    // change that list's text.
    written_->clear();
    lsp::jsonrpc::JsonWriter writer(*written_);
    writer.WriteStartArray();
    // These are the inputs that kept JSON may depend on besides the candidate itself. Only the
    // presence of a replace range counts, not its position, because an item that still has an edit
    // with a range is not kept.
    const ListKind kind{completionFlags_, usage, hasVariablePrefix_, platform_.get(), replaceRange_.has_value()};
    auto found = std::find_if(writtenItems_.begin(), writtenItems_.end(),
                              [&](const WrittenItems& items) { return items.Kind == kind; });
    if (found == writtenItems_.end()) {
        if (writtenItems_.size() >= WrittenKinds)
            writtenItems_.erase(writtenItems_.begin());
        writtenItems_.push_back(WrittenItems{kind, {}, 0, {}, {}, 0});
    } else {
        // Moves the kind just used to the back. The front is thus the least recently used one, and
        // that is the one erased when a fifth kind turns up.
        std::rotate(found, found + 1, writtenItems_.end());
    }
    // Taken after the erase, push or rotate, which would make an earlier pointer refer to another
    // element or to none.
    writing_ = &writtenItems_.back();
    writing_->Next.Clear();
    writing_->Cursor = 0;
    for (std::size_t i = 0; i < candidates.size(); ++i)
        if (WriteItem(i, writer))
            ++itemCount_;
    writer.WriteEndArray();
    // The sequence just recorded becomes the one the next list of this kind is compared with. The
    // old one, whose references were partly moved away, is cleared before it is filled again.
    std::swap(writing_->Last, writing_->Next);
}

// Writes one candidate by the cheapest way that works: the entry next in turn in the last list,
// the table of kept items, or a fresh conversion. Returns false when the candidate gives no item.
// A candidate that converts to nothing is usually remembered too, with empty JSON, so it need not
// be converted again.
bool PhpCompletionContext::WriteItem(std::size_t index, lsp::jsonrpc::JsonWriter& writer) {
    const NodeItem& candidate = itemList_.Items()[index];
    const int64_t data = ItemData(static_cast<int32_t>(index));
    // The data goes last, so a kept item is its text up to the data: both
    // go straight into the list's buffer.
    auto writeWithData = [&](std::string_view json) {
        // Kept JSON lacks its closing brace. The kept text {"label":"strlen" with number 305
        // becomes {"label":"strlen","data":305}. The tail is appended straight to the output, and
        // the leading comma relies on the kept object having at least one property.
        writer.WriteRawValue(json);
        std::string& out = writer.Output();
        out += ",\"data\":";
        // 24 characters hold any 64-bit number with its sign, so to_chars cannot run out of room.
        char digits[24];
        out.append(digits, std::to_chars(digits, digits + sizeof digits, data).ptr);
        out += '}';
    };
    const nodes::INode* node = candidate.Node.get();
    const std::u16string_view label = candidate.Text.View();
    WrittenSequence& last = writing_->Last;
    WrittenSequence& next = writing_->Next;
    // The entries of the last list are read in turn; a few ahead are tried
    // so that a candidate more or fewer does not lose the order.
    const std::size_t ahead = std::min(last.Entries.size(), writing_->Cursor + SequenceLookAhead);
    // With the cursor at 10 and one old candidate gone, the match is found at 11 and the cursor
    // moves to 12. A new candidate matches nothing here and leaves the cursor where it was, so
    // those after it still find their entries.
    for (std::size_t at = writing_->Cursor; at < ahead; ++at) {
        WrittenSequence::Entry& entry = last.Entries[at];
        if (entry.Address != node || entry.CandidateFlags != candidate.Flags ||
            std::u16string_view(last.Labels).substr(entry.Label, entry.LabelLength) != label)
            continue;
        // The same owner tells the node without reading the count; a node
        // reached through another owner is told as the table tells it.
        const bool sameOwner = !entry.Node.owner_before(candidate.Node) && !candidate.Node.owner_before(entry.Node);
        if (!sameOwner && entry.Node.expired())
            continue;
        // The reference moves: the entry can match no other candidate.
        writing_->Cursor = at + 1;
        // This views the text of last while next grows. The two are separate sequences, so the
        // view stays valid.
        const std::string_view json = std::string_view(last.Json).substr(entry.Json, entry.JsonLength);
        next.Add(std::move(entry.Node), node, label, candidate.Flags, json);
        if (json.empty())
            return false;
        writeWithData(json);
        return true;
    }
    auto& kept = writing_->Items;
    // The candidate holds its node: an entry of the same address that has
    // not expired is of that very node (no count is taken to tell).
    if (auto found = kept.find(WrittenKey{node, label, candidate.Flags});
        found != kept.end() && !found->second.Node.expired()) {
        // Out of turn: the next candidates follow the last list from here.
        if (const std::size_t at = last.PositionOf(node); at < last.Entries.size())
            writing_->Cursor = at;
        // The cursor now stands on this node's first entry in the last list, if it has one, so the
        // candidate that followed it then lies within the look-ahead.
        next.Add(candidate.Node, node, label, candidate.Flags, found->second.Json);
        if (found->second.Json.empty())
            return false;
        writeWithData(found->second.Json);
        return true;
    }
    CompletionItem item = ConverterOf(writing_->Kind.Usage)(candidate, *this, true);
    const bool dropped = item.Kind == lsp::protocol::CompletionItemKind{0};
    DropDefaultEdit(item);
    // An item with a text of its own, or made for this caret's text, is
    // written anew each time.
    const bool keepable = !node->AsNodeWithCompletionText() && !item.TextEdit && !item.TextEditText &&
                          !item._TextEditSuffix && !item.AdditionalTextEdits && !item.Command && !item.Documentation;
    // Such items are not recorded in next either, so the following list converts them again.
    if (!keepable) {
        if (dropped)
            return false;
        item.data = data;
        item.Serialize(writer);
        return true;
    }
    std::string json;
    if (!dropped) {
        lsp::jsonrpc::JsonWriter own(json);
        item.Serialize(own);
        json.pop_back(); // the closing brace, written after the data
    }
    // Declarations made for one request go with it: their entries with them,
    // once the kept items have grown past the last pruning.
    if (kept.size() >= writing_->PrunedAt * 2 + 1024) {
        // Runs before the new entry is added, so no reference to an entry is held while others are
        // erased.
        std::erase_if(kept, [](const auto& entry) { return entry.second.Node.expired(); });
        writing_->PrunedAt = kept.size();
    }
    // The key views the label the entry keeps.
    WrittenItem entry{candidate.Node, candidate.Text, std::move(json)};
    // The entry is moved into the table after this view is taken, so the label's characters must
    // stay in place when the label is moved.
    const WrittenKey key{node, entry.Label.View(), candidate.Flags};
    // An expired entry may still sit under an equal key, left by a freed node at the same address.
    // emplace would keep it and discard the new one, so it is erased first.
    kept.erase(key);
    const WrittenItem& added = kept.emplace(key, std::move(entry)).first->second;
    // The JSON was moved into the table, so it is read from there and no longer from json.
    next.Add(candidate.Node, node, label, candidate.Flags, added.Json);
    if (dropped)
        return false;
    writeWithData(added.Json);
    return true;
}

// Finds the first entry of an address, or returns the entry count when there is none. The table is
// built on the first question, so the entries must be complete by then. A null key marks a free
// slot, so the address asked for must not be null.
std::size_t PhpCompletionContext::WrittenSequence::PositionOf(const nodes::INode* address) {
    const std::size_t count = Entries.size();
    if (count == 0)
        return 0;
    // Drops the low four address bits, which alignment tends to leave equal, and multiplies to
    // spread the rest. The mask needs a power of two as the table size.
    auto slot = [](const nodes::INode* key, std::size_t mask) {
        return static_cast<std::size_t>((reinterpret_cast<uintptr_t>(key) >> 4) * 0x9E3779B97F4A7C15ull >> 20) & mask;
    };
    if (Positions.empty()) {
        std::size_t size = 16;
        // At least twice as many slots as entries: 8 entries get 16 and 10 get 32. Some slots
        // therefore stay free, which is what ends the search for an absent address.
        while (size < count * 2)
            size *= 2;
        Positions.assign(size, {nullptr, 0});
        for (std::size_t i = 0; i < count; ++i) {
            std::size_t at = slot(Entries[i].Address, size - 1);
            while (Positions[at].first && Positions[at].first != Entries[i].Address)
                at = (at + 1) & (size - 1);
            // A node listed more than once keeps its first position.
            if (!Positions[at].first)
                Positions[at] = {Entries[i].Address, i};
        }
    }
    const std::size_t mask = Positions.size() - 1;
    for (std::size_t at = slot(address, mask);; at = (at + 1) & mask) {
        if (Positions[at].first == address)
            return Positions[at].second;
        if (!Positions[at].first)
            return count;
    }
}

// Makes the item insert the full name. For App\Models\User the prefix is "\App\Models\", put
// before the text the item would insert anyway, so anything that text has beyond the bare name is
// kept.
void PhpCompletionContext::Qualify(CompletionItem& item, const QualifiedName& name) {
    std::u16string prefix = u"\\";
    for (const syntax::Name& part : name.Namespaces()) {
        prefix += part.View();
        prefix += u'\\';
    }
    if (item.TextEdit)
        item.TextEdit->NewText = prefix + item.TextEdit->NewText.value_or(u"");
    else
        item.TextEditText = prefix + (item.TextEditText ? *item.TextEditText : item.Label.value_or(u""));
    if (!item.LabelDetails)
        item.LabelDetails.emplace();
    item.LabelDetails->Detail = Formatted(u"AutoFqnDetail", WithoutLeadingSeparator(name.ToString()));
}

bool PhpCompletionContext::ClashesWithFileDeclaration(const QualifiedName& name, AliasKind kind) const {
    return lsp::codeactions::CodeActionsHelper::ClashesWithFileDeclaration(
        static_cast<const nodes::GlobalCodeNode*>(File()),
        Context().Naming ? Context().Naming->CurrentNamespace() : std::optional<QualifiedName>(), name, kind);
}

// Adds what is too costly for each item of a list: documentation, snippet text and the import. An
// item without a number, or of another list, comes back as it was.
PhpCompletionContext::CompletionItem PhpCompletionContext::GetFullCompletionItem(const CompletionItem& original) const {
    if (!original.data || !context_)
        return original;
    const int64_t index = *original.data - firstData_;
    // An item of an older list names a candidate of that list, not of this one.
    if (index < 0 || index >= static_cast<int64_t>(itemList_.Items().size()))
        return original;
    const NodeItem& candidate = itemList_.Items()[static_cast<std::size_t>(index)];
    CompletionItem item = original;

    std::u16string documentation;
    const lsp::utils::NodeUtils::HoverContext hoverContext{project_, Context().Naming, platform_.get()};
    lsp::protocol::MarkedString header;
    std::u16string body;
    if (lsp::utils::NodeUtils::GetNodeHover(&hoverContext, candidate.Node.get(), nullptr, header, body,
                                            HoverOptions(*options_)))
        documentation = lsp::utils::NodeUtils::HoverMarkdown(header, body);
    item.Documentation = lsp::protocol::MarkupContent{u"markdown", std::move(documentation)};

    // Comes before the import step, because Qualify puts its prefix before whatever text the item
    // has by then.
    if (item.InsertTextFormat == lsp::protocol::InsertTextFormat::Snippet && !item.TextEditText && !item.TextEdit)
        CompletionUtils::HandleCompletionText(item, candidate, *this);

    const auto* named = candidate.Node->AsNodeWithQualifiedName();
    // Only candidates flagged as needing an import go on, and a name without a namespace is left
    // as it is.
    if (candidate.Flags != NodeItem::NeedsImport || !named || named->QualifiedName().IsSimpleName())
        return item;
    const QualifiedName& name = named->QualifiedName();
    const int32_t kindValue = static_cast<int32_t>(candidate.Node->Kind());
    const AliasKind kind = kindValue == static_cast<int32_t>(nodes::NodeKind::Function)   ? AliasKind::Function
                           : kindValue == static_cast<int32_t>(nodes::NodeKind::Constant) ? AliasKind::Constant
                                                                                          : AliasKind::Type;
    switch (importMode_) {
    case ImportDefault:
    case ImportGrouped: {
        const syntax::AliasTable* aliases = Context().Naming ? Context().Naming->Aliases() : nullptr;
        if (aliases)
            if (auto found = aliases->find(syntax::Alias(name.Name(), kind)); found != aliases->end()) {
                // The short name is already taken by an alias. With "use App\User" in the file,
                // App\User needs nothing more, while Admin\User is written out as \Admin\User,
                // since a second import of the same short name would clash.
                if (!(found->second == name))
                    Qualify(item, name);
                return item;
            }
        const syntax::ast::TypeDecl* enclosing = Context().TypeDecl;
        // The enclosing type or another declaration of the file may own the short name. Inside a
        // class User, choosing App\Models\User therefore inserts the full name and adds no import.
        if ((kind == AliasKind::Type && enclosing && enclosing->QualifiedName().Name() == name.Name()) ||
            ClashesWithFileDeclaration(name, kind)) {
            Qualify(item, name);
            return item;
        }
        const auto* projection = Projection();
        std::shared_ptr<codesense::parser::TokensBuffer> tokens = document_ ? document_->TokensBuffer() : nullptr;
        if (!projection || !tokens)
            return item;
        // The use statement is a separate edit, so the item itself still inserts the short name.
        // When no edit can be made, the item goes back without an import and without the detail
        // that announces one.
        if (auto edit = lsp::utils::UseStatementEdit::Create(*projection, *tokens, ElementSpan().Start(), name, kind,
                                                             options_->SortUsesFlags())) {
            item.AdditionalTextEdits = std::vector<lsp::protocol::TextEdit>{std::move(*edit)};
            if (!item.LabelDetails)
                item.LabelDetails.emplace();
            item.LabelDetails->Detail = Formatted(u"AutoImportDetail", WithoutLeadingSeparator(name.ToString()));
        }
        return item;
    }
    case ImportFqn:
        Qualify(item, name);
        return item;
    default:
        return item;
    }
}

} // namespace quorvale::php::languageserver
