#include "codesense/completion/NodeItemList2.h"

#include "codesense/parser/NameUtils.h"
#include "codesense/tables/NamespaceNode.h"
#include "nodes/NodeComparer.h"
#include "syntax/NamingContext.h"
#include "text/Exceptions.h"
#include "text/Unicode.h"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>

namespace quorvale::php::codesense::completion {

using nodes::NodeKind;
using parser::NodeUsage;

namespace {

constexpr int32_t TypeMaskBits = static_cast<int32_t>(NodeKind::TypeMask);
constexpr int32_t DisplayKindBits = 0x1ff;
constexpr int32_t DeclarationKinds = 0x78;
constexpr int32_t FunctionBit = static_cast<int32_t>(NodeKind::Function);
constexpr int32_t TypeBit = static_cast<int32_t>(NodeKind::Type);
constexpr int32_t ConstantBit = static_cast<int32_t>(NodeKind::Constant);
constexpr int32_t NamespaceBit = static_cast<int32_t>(NodeKind::Namespace);
constexpr int32_t VariableBits = static_cast<int32_t>(NodeKind::Variable);
constexpr int32_t MemberBit = static_cast<int32_t>(NodeKind::IsTypeMember);
constexpr int32_t NamedNonDeclarations = static_cast<int32_t>(NodeKind::Label) |
                                         static_cast<int32_t>(NodeKind::Keyword) |
                                         static_cast<int32_t>(NodeKind::IsMagicConstant);

constexpr int32_t UseUsage = 0x200000;
constexpr int32_t DeclaredNamespaceUsage = 0x408000;
constexpr int32_t PhpDocUsage = 0x800000;
constexpr int32_t StaticMemberUsage = 0x1000040;
constexpr int32_t StaticPropertyUsage = 0x1000100;
constexpr int32_t MemberOrDeclarationUsage = 0x1400000;
constexpr int32_t NoAliasUsage = 0x5501e00;
constexpr std::size_t ComparedChars = 16;

int32_t KindOf(const nodes::INode* node) {
    return node ? static_cast<int32_t>(node->Kind()) : 0;
}

const syntax::QualifiedName* QualifiedNameOf(const nodes::INode& node) {
    const nodes::INodeWithQualifiedName* named = node.AsNodeWithQualifiedName();
    return named ? &named->QualifiedName() : nullptr;
}

text::SharedString Concat(std::u16string_view a, std::u16string_view b) {
    std::u16string text;
    text.reserve(a.size() + b.size());
    text.append(a).append(b);
    return text::SharedString::Make(text);
}

/// Part by part ignoring case; the name may be deeper than the prefix.
bool IsInNamespace(std::span<const syntax::Name> prefix, const syntax::QualifiedName& name) {
    std::span<const syntax::Name> parts = name.Namespaces();
    if (parts.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (!(parts[i] == prefix[i])) // compares the stored hashes first
            return false;
    return true;
}

class ComparerSimple final : public NodeItemList2::NodeItemComparer {
public:
    /// The same node; namespace nodes are values, equal by name.
    bool Equals(const NodeItem& a, const NodeItem& b) const override {
        if (a.Node.get() == b.Node.get())
            return true;
        if (KindOf(a.Node.get()) != NamespaceBit || KindOf(b.Node.get()) != NamespaceBit)
            return false;
        auto* x = dynamic_cast<const tables::NamespaceNode*>(a.Node.get());
        auto* y = dynamic_cast<const tables::NamespaceNode*>(b.Node.get());
        return x && y && *x == *y;
    }
};

class ComparerDisplay : public NodeItemList2::NodeItemComparer {
public:
    bool Equals(const NodeItem& a, const NodeItem& b) const override {
        return (KindOf(a.Node.get()) & DisplayKindBits) == (KindOf(b.Node.get()) & DisplayKindBits) &&
               a.Text.View() == b.Text.View();
    }
};

class ComparerFullName final : public ComparerDisplay {
public:
    bool Equals(const NodeItem& a, const NodeItem& b) const override {
        if (!ComparerDisplay::Equals(a, b))
            return false;
        const syntax::QualifiedName* x = a.Node ? QualifiedNameOf(*a.Node) : nullptr;
        const syntax::QualifiedName* y = b.Node ? QualifiedNameOf(*b.Node) : nullptr;
        if (!x || !y)
            return !x && !y;
        return *x == *y;
    }
};

/// One listing: the set being filled, the caret's facts and the import
/// candidates.
class Listing {
public:
    Listing(NodeItemList2::ItemSet& set, const parser::ICodeSenseNodeInfo& ctx)
        : set_(set), ctx_(ctx), naming_(ctx.Context().Naming), usage_(static_cast<int32_t>(ctx.Usage())) {}

    void Run(const NodeSequence& nodes, bool autoImportFull) {
        const std::optional<std::u16string>& typed = ctx_.ElementName();
        const syntax::QualifiedName name = syntax::QualifiedName::Parse(typed ? *typed : std::u16string_view(), false);
        std::span<const syntax::Name> prefix = name.Namespaces();
        const bool useClause = usage_ == UseUsage || usage_ == DeclaredNamespaceUsage;
        if (name.IsFullyQualifiedName()) {
            ListFullyQualifiedNames(nodes, prefix);
        } else if (!prefix.empty()) {
            static const syntax::NamingContext emptyNaming;
            ListQualifiedNames(nodes, prefix, useClause ? &emptyNaming : naming_);
        } else if (useClause && !ctx_.Context().IsInTypeDeclaration()) {
            ListUseClause(nodes);
        } else {
            ListNames(nodes);
            if ((usage_ & MemberOrDeclarationUsage) == 0)
                AddInaccessibleNodes(autoImportFull);
        }
    }

private:
    void Add(text::SharedString text, const std::shared_ptr<const nodes::INode>& node, uint8_t flags = 0) {
        set_.Add(NodeItem{std::move(text), node, flags});
    }
    /// A name's text, with the hash the name already carries.
    void Add(const syntax::Name& name, const std::shared_ptr<const nodes::INode>& node, uint8_t flags = 0) {
        if (name.Value().IsNull()) // no text: the hash of none is not the empty text's
            set_.Add(NodeItem{name.Value(), node, flags});
        else
            set_.Add(NodeItem{name.Value(), node, flags}, name.GetHashCode());
    }

    /// One node per namespace level and listing: many candidates share a
    /// level, and the set keeps only the first item anyway.
    void AddNamespaceLevel(std::span<const syntax::Name> parts, std::size_t count) {
        uint64_t key = count;
        for (std::size_t i = 0; i < count; ++i)
            key = key * 1000003u ^ static_cast<uint32_t>(parts[i].GetHashCode());
        std::shared_ptr<const tables::NamespaceNode> level;
        for (auto [at, end] = levels_.equal_range(key); at != end; ++at) {
            const syntax::QualifiedName& name = at->second->QualifiedName();
            const std::span<const syntax::Name> known = name.Namespaces();
            if (known.size() + 1 == count && std::equal(known.begin(), known.end(), parts.begin()) &&
                name.Name() == parts[count - 1]) {
                level = at->second;
                break;
            }
        }
        if (!level) {
            level = std::make_shared<const tables::NamespaceNode>(parts, static_cast<int32_t>(count));
            levels_.emplace(key, level);
        }
        Add(parts[count - 1], level);
    }

    void AddQualifiedName(bool collect, const std::shared_ptr<const nodes::INode>& node,
                          const syntax::QualifiedName& name, std::span<const syntax::Name> prefix) {
        if (IsInNamespace(prefix, name)) {
            std::span<const syntax::Name> parts = name.Namespaces();
            if (parts.size() == prefix.size()) {
                Add(name.Name(), node);
                return;
            }
            AddNamespaceLevel(parts, prefix.size() + 1);
        }
        if (collect)
            imports_.push_back(node);
    }

    void TranslateAndAddQualifiedName(bool collect, const std::shared_ptr<const nodes::INode>& node,
                                      std::span<const syntax::Name> prefix, const syntax::NamingContext* naming) {
        const syntax::QualifiedName* own = QualifiedNameOf(*node);
        std::optional<syntax::QualifiedName> parsed;
        if (!own)
            parsed = syntax::QualifiedName::Parse(node->Name().View(), false);
        const syntax::QualifiedName& name = own ? *own : *parsed;
        if (!naming || !naming->CurrentNamespace()) {
            AddQualifiedName(collect, node, name, prefix);
            return;
        }
        std::span<const syntax::Name> current = naming->CurrentNamespace()->Namespaces();
        if (IsInNamespace(current, name)) {
            std::span<const syntax::Name> parts = name.Namespaces();
            syntax::QualifiedName relative(
                name.Name(), std::vector<syntax::Name>(parts.begin() + current.size(), parts.end()), false);
            AddQualifiedName(collect, node, relative, prefix);
            return;
        }
        const int32_t kind = KindOf(node.get());
        if ((kind & (FunctionBit | ConstantBit)) && prefix.empty()) {
            // PHP falls back to the global function or constant from any namespace.
            if (name.IsSimpleName())
                Add(name.Name(), node);
            else if (collect)
                imports_.push_back(node);
        } else if (kind & TypeBit) {
            if (collect)
                imports_.push_back(node);
        }
    }

    static bool IsDeclaration(int32_t kind) { return (kind & DeclarationKinds) && !(kind & MemberBit); }

    void ListFullyQualifiedNames(const NodeSequence& nodes, std::span<const syntax::Name> prefix) {
        nodes.ForEach([&](const std::shared_ptr<const nodes::INode>& node) {
            if (!node || !IsDeclaration(KindOf(node.get())))
                return;
            if (const syntax::QualifiedName* name = QualifiedNameOf(*node))
                AddQualifiedName(false, node, *name, prefix);
        });
    }

    static std::vector<syntax::Name> ResolveNamespace(std::span<const syntax::Name> prefix,
                                                      const syntax::NamingContext* naming) {
        std::vector<syntax::Name> resolved;
        if (!prefix.empty() && prefix.front().View() == u"namespace") {
            if (naming && naming->CurrentNamespace()) {
                std::span<const syntax::Name> current = naming->CurrentNamespace()->Namespaces();
                resolved.assign(current.begin(), current.end());
            }
            resolved.insert(resolved.end(), prefix.begin() + 1, prefix.end());
        } else {
            resolved.assign(prefix.begin(), prefix.end());
        }
        return resolved;
    }

    void ListQualifiedNames(const NodeSequence& nodes, std::span<const syntax::Name> typed,
                            const syntax::NamingContext* naming) {
        const std::vector<syntax::Name> prefix = ResolveNamespace(typed, naming);
        // `namespace\` made the prefix absolute: the names must stay absolute
        // too, not be taken relative to the current namespace.
        const bool absolute = typed.front().View() == u"namespace";
        nodes.ForEach([&](const std::shared_ptr<const nodes::INode>& node) {
            if (node && IsDeclaration(KindOf(node.get())))
                TranslateAndAddQualifiedName(false, node, prefix, absolute ? nullptr : naming);
        });
        if (!naming || !naming->Aliases() || naming->Aliases()->empty() || prefix.empty())
            return;
        const syntax::AliasTable& aliases = *naming->Aliases();
        auto found = aliases.find(syntax::Alias(typed.front(), syntax::AliasKind::Type));
        if (found == aliases.end())
            return;
        const std::vector<syntax::Name> target = parser::NameUtils::ToNameArray(found->second);
        nodes.ForEach([&](const std::shared_ptr<const nodes::INode>& node) {
            if (!node || !IsDeclaration(KindOf(node.get())))
                return;
            const syntax::QualifiedName* name = QualifiedNameOf(*node);
            if (!name || !IsInNamespace(target, *name))
                return;
            std::span<const syntax::Name> parts = name->Namespaces();
            std::vector<syntax::Name> seen;
            seen.reserve(parts.size() - target.size() + 1);
            seen.push_back(found->first.Name);
            seen.insert(seen.end(), parts.begin() + target.size(), parts.end());
            AddQualifiedName(false, node, syntax::QualifiedName(name->Name(), std::move(seen), false), prefix);
        });
    }

    void ListUseClause(const NodeSequence& nodes) {
        nodes.ForEach([&](const std::shared_ptr<const nodes::INode>& node) {
            if (!node)
                return;
            if (const nodes::ITypeNode* type = node->AsType(); type && type->IsAnonymous())
                return;
            Add(node->Name(), node);
            const syntax::QualifiedName* name = QualifiedNameOf(*node);
            if (name && !name->Namespaces().empty())
                AddNamespaceLevel(name->Namespaces(), 1);
        });
    }

    void ListNames(const NodeSequence& nodes) {
        nodes.ForEach([&](const std::shared_ptr<const nodes::INode>& node) {
            if (!node)
                return;
            const int32_t kind = KindOf(node.get());
            if ((kind & DeclarationKinds) && !(kind & (MemberBit | NamedNonDeclarations))) {
                TranslateAndAddQualifiedName(true, node, {}, naming_);
                return;
            }
            text::SharedString name = node->Name();
            if (kind & MemberBit) {
                const bool staticAccess = usage_ == StaticPropertyUsage || usage_ == StaticMemberUsage;
                Add((kind & VariableBits) && staticAccess ? Concat(u"$", name.View()) : name, node);
            } else if (kind & NamedNonDeclarations) {
                if ((kind & static_cast<int32_t>(NodeKind::IsMagicConstant)) &&
                    (name.View() == u"TRUE" || name.View() == u"FALSE" || name.View() == u"NULL")) {
                    Add(text::SharedString::Make(parser::NameUtils::ToLowerAscii(name.View())), node);
                }
                Add(name, node);
            } else if (kind & DeclarationKinds) {
                TranslateAndAddQualifiedName(true, node, {}, naming_);
            } else if (kind & VariableBits) {
                Add(Concat(u"$", name.View()), node);
            } else if (kind & static_cast<int32_t>(NodeKind::NamedArgument)) {
                Add(Concat(name.View(), u":"), node);
            } else if (kind & static_cast<int32_t>(NodeKind::Value)) {
                Add(name, node);
            } else if (kind == static_cast<int32_t>(NodeKind::Path)) {
                std::u16string_view path = name.View();
                const std::size_t slash = path.find_last_of(u"\\/");
                Add(slash == std::u16string_view::npos ? name : text::SharedString::Make(path.substr(slash + 1)), node);
            }
        });
        ListAliases(nodes);
    }

    static int32_t AliasKindAsNodeKind(syntax::AliasKind kind) {
        switch (kind) {
        case syntax::AliasKind::Function:
            return FunctionBit;
        case syntax::AliasKind::Constant:
            return ConstantBit;
        default:
            return TypeBit | NamespaceBit;
        }
    }

    void ListAliases(const NodeSequence& nodes) {
        const int32_t kind = static_cast<int32_t>(ctx_.NodeKind());
        if (!naming_ || !naming_->Aliases() || naming_->Aliases()->empty() || kind == 0 || (usage_ & NoAliasUsage))
            return;
        if (kind == static_cast<int32_t>(NodeKind::Keyword) && usage_ != PhpDocUsage)
            return;
        // Keyed by target, in the alias table's order within each target.
        std::unordered_map<syntax::QualifiedName, std::vector<NodeItemList2::AliasInfo>> byTarget;
        std::vector<syntax::QualifiedName> targets;
        for (const auto& [alias, target] : *naming_->Aliases()) {
            auto [at, added] = byTarget.try_emplace(target);
            if (added)
                targets.push_back(target);
            at->second.push_back({alias.Name, AliasKindAsNodeKind(alias.Kind)});
        }
        nodes.ForEach([&](const std::shared_ptr<const nodes::INode>& node) {
            if (byTarget.empty())
                return false;
            if (!node)
                return true;
            const syntax::QualifiedName* name = QualifiedNameOf(*node);
            if (!name)
                return true;
            auto found = byTarget.find(*name);
            if (found == byTarget.end())
                return true;
            const int32_t nodeKind = KindOf(node.get());
            std::vector<NodeItemList2::AliasInfo>& entries = found->second;
            for (auto entry = entries.begin(); entry != entries.end();) {
                if (entry->Mask & nodeKind) {
                    Add(entry->Name, node);
                    entry = entries.erase(entry);
                } else {
                    ++entry;
                }
            }
            if (entries.empty())
                byTarget.erase(found);
            return true;
        });
        if (usage_ == PhpDocUsage)
            return;
        for (const syntax::QualifiedName& target : targets) {
            auto found = byTarget.find(target);
            if (found == byTarget.end())
                continue;
            for (const NodeItemList2::AliasInfo& entry : found->second)
                if (entry.Mask & NamespaceBit)
                    Add(entry.Name, std::make_shared<const tables::NamespaceNode>(found->first));
        }
    }

    void AddInaccessibleNodes(bool autoImportFull) {
        for (const std::shared_ptr<const nodes::INode>& node : imports_) {
            // Read in place: a copy of the name writes the shared counts of
            // all its parts, for each of thousands of declarations.
            const syntax::QualifiedName* own = QualifiedNameOf(*node);
            std::optional<syntax::QualifiedName> parsed;
            if (!own)
                parsed = syntax::QualifiedName::Parse(node->Name().View(), false);
            const syntax::QualifiedName& name = own ? *own : *parsed;
            if (name.IsSimpleName())
                Add(Concat(u"\\", name.Name().View()), node);
            if (!autoImportFull)
                Add(name.Name(), node, NodeItem::NeedsImport);
        }
    }

    NodeItemList2::ItemSet& set_;
    const parser::ICodeSenseNodeInfo& ctx_;
    const syntax::NamingContext* naming_;
    int32_t usage_;
    std::vector<std::shared_ptr<const nodes::INode>> imports_;
    std::unordered_multimap<uint64_t, std::shared_ptr<const tables::NamespaceNode>> levels_;
};

} // namespace

// ---- comparers ----

NodeItemList2::NodeItemComparer::NodeItemComparer()
    : pool_([this] { return std::make_unique<ItemSet>(*this); }, syntax::PoolSizeForProcessors(),
            [](ItemSet& set) { set.Clear(); }) {}

NodeItemList2::NodeItemComparer::~NodeItemComparer() = default;

const NodeItemList2::NodeItemComparer& NodeItemList2::NodeItemComparer::GetComparer(int32_t mode) {
    static const ComparerSimple simple;
    static const ComparerDisplay display;
    static const ComparerFullName fullName;
    switch (mode) {
    case 0:
        return simple;
    case 1:
        return display;
    case 2:
        return fullName;
    default:
        throw ArgumentOutOfRangeException("mode");
    }
}

int32_t NodeItemList2::NodeItemComparer::GetHashCode(const NodeItem& item) noexcept {
    return GetHashCode(item, syntax::Name::HashIgnoringCase(item.Text.View()));
}

int32_t NodeItemList2::NodeItemComparer::GetHashCode(const NodeItem& item, int32_t textHash) noexcept {
    return textHash ^ (KindOf(item.Node.get()) & TypeMaskBits);
}

int32_t NodeItemList2::NodeItemComparer::Compare(const NodeItem& a, const NodeItem& b) noexcept {
    auto head = [](std::u16string_view text) {
        if (!text.empty() && text.front() == u'$')
            text.remove_prefix(1);
        return text.substr(0, std::min(text.size(), ComparedChars));
    };
    const int32_t byText = nodes::NodeComparer::CompareOrdinalIgnoreCase(head(a.Text.View()), head(b.Text.View()));
    if (byText != 0)
        return byText;
    return static_cast<int32_t>(a.Flags) - static_cast<int32_t>(b.Flags);
}

std::unique_ptr<NodeItemList2::ItemSet> NodeItemList2::NodeItemComparer::Allocate() const {
    return pool_.Allocate();
}

void NodeItemList2::NodeItemComparer::Free(std::unique_ptr<ItemSet> set) const {
    pool_.Free(std::move(set));
}

// ---- the set ----

bool NodeItemList2::ItemSet::Add(NodeItem item) {
    const int32_t hash = NodeItemComparer::GetHashCode(item);
    return Insert(std::move(item), hash);
}

bool NodeItemList2::ItemSet::Add(NodeItem item, int32_t textHash) {
    const int32_t hash = NodeItemComparer::GetHashCode(item, textHash);
    return Insert(std::move(item), hash);
}

bool NodeItemList2::ItemSet::Insert(NodeItem&& item, int32_t hash) {
    if ((items_.size() + 1) * 2 > slots_.size())
        Grow(std::max<std::size_t>(64, slots_.size() * 2));
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = static_cast<uint32_t>(hash) & mask;
    while (int32_t slot = slots_[at]) {
        const std::size_t index = static_cast<std::size_t>(slot - 1);
        if (hashes_[index] == hash && comparer_->Equals(items_[index], item))
            return false;
        at = (at + 1) & mask;
    }
    slots_[at] = static_cast<int32_t>(items_.size() + 1);
    items_.push_back(std::move(item));
    hashes_.push_back(hash);
    return true;
}

void NodeItemList2::ItemSet::Reserve(std::size_t count) {
    items_.reserve(count);
    hashes_.reserve(count);
    std::size_t slots = 64;
    while (slots < count * 2 + 2)
        slots *= 2;
    if (slots > slots_.size())
        Grow(slots);
}

void NodeItemList2::ItemSet::Grow(std::size_t slots) {
    slots_.assign(slots, 0);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = 0; i < hashes_.size(); ++i) {
        std::size_t at = static_cast<uint32_t>(hashes_[i]) & mask;
        while (slots_[at])
            at = (at + 1) & mask;
        slots_[at] = static_cast<int32_t>(i + 1);
    }
}

std::vector<NodeItem> NodeItemList2::ItemSet::TakeItems() {
    std::vector<NodeItem> items = std::move(items_);
    items_.clear();
    return items;
}

void NodeItemList2::ItemSet::Clear() {
    items_.clear();
    hashes_.clear();
    // A set grown by one huge listing does not keep its table for the next.
    if (slots_.size() > (1u << 16))
        std::vector<int32_t>().swap(slots_);
    else
        std::fill(slots_.begin(), slots_.end(), 0);
}

// ---- the list ----

void NodeItemList2::ResolveDisplayText(const NodeSequence* nodes, const parser::ICodeSenseNodeInfo* ctx,
                                       bool autoImportFull, int32_t duplicityMode, bool sort) {
    if (!nodes)
        throw ArgumentNullException("nodes");
    if (!ctx)
        throw ArgumentNullException("ctx");
    const NodeItemComparer& comparer = NodeItemComparer::GetComparer(duplicityMode);
    std::unique_ptr<ItemSet> set = comparer.Allocate();
    struct GiveBack {
        const NodeItemComparer& comparer;
        std::unique_ptr<ItemSet>& set;
        ~GiveBack() { comparer.Free(std::move(set)); }
    } giveBack{comparer, set};

    // The last list is the best guess at this one's length: a list of
    // thousands is filled without growing.
    set->Reserve(items_.size());
    Listing(*set, *ctx).Run(*nodes, autoImportFull);

    // Finalize.
    std::vector<NodeItem> items = set->TakeItems();
    const std::vector<std::u16string>& except = ctx->Except();
    if (!except.empty()) {
        std::erase_if(items, [&](const NodeItem& item) {
            return std::find(except.begin(), except.end(), item.Text.View()) != except.end();
        });
    }
    if (static_cast<int32_t>(ctx->Usage()) == PhpDocUsage && ctx->NodeKind() == NodeKind::Keyword) {
        for (NodeItem& item : items)
            if (item.Text.View().empty() || item.Text.View().front() != u'@')
                item.Text = Concat(u"@", item.Text.View());
    }
    if (sort)
        std::sort(items.begin(), items.end(),
                  [](const NodeItem& a, const NodeItem& b) { return NodeItemComparer::Compare(a, b) < 0; });
    items_ = std::move(items);
}

} // namespace quorvale::php::codesense::completion
