// The base of every declaration node read from a manual book or a package
// stub: names and texts shared through the owning library node, the text
// store, the manual link, type-name normalisation and the availability check.
//
// A node is filled on the thread that builds its library node and is
// read-only afterwards.
#pragma once

#include "library/manual/model/LocalizedString.h"
#include "library/nodes/LibraryNodeCompatibility.h"
#include "library/nodes/LibraryNodeText.h"
#include "nodes/BaseNode.h"
#include "syntax/Name.h"
#include "syntax/QualifiedName.h"
#include "types/QualifiedNameSpec.h"
#include "types/nodes/PhpEnvironmentId.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvale::php::nodes::tables {
class ITables;
}

namespace quorvale::php::library {

class LibraryNode;

class BaseLibraryNode : public nodes::BaseNode,
                        public virtual nodes::INodePlatform,
                        public virtual nodes::INodeWithSeeAlso {
public:
    using SharedString = text::SharedString;

    /// The parent: the library node for a global declaration, the owning
    /// type for a member, null for a library node.
    const nodes::BaseNode* Parent() const noexcept { return parent_; }

    /// The first library node on the parent chain, starting at this node.
    const LibraryNode* OwningLibrary() const noexcept;
    /// The tables the node belongs to: those of the first library node on the
    /// parent chain, or of the project of the first source declaration.
    bool TryGetTables(const nodes::tables::ITables*& tables) const;

    // Interning through the owning library node.
    SharedString Intern(std::u16string_view text) const;
    syntax::Name InternName(std::u16string_view text) const;
    syntax::QualifiedName Intern(const syntax::QualifiedName& name) const;
    nodes::typeref::QualifiedNameSpec Intern(const nodes::typeref::QualifiedNameSpec& written) const;
    /// Each name replaced by its interned form; the library node shares equal
    /// namespace arrays while it is built.
    virtual syntax::QualifiedName::NameArray Intern(syntax::QualifiedName::NameArray names) const;

    /// A manual type text as the analysis reads it: classes that replaced
    /// resources keep the resource, a leading "?" becomes "|null"; missing for
    /// an empty result.
    static std::optional<std::u16string> NormalizeTypeName(std::optional<std::u16string_view> text);
    SharedString NormalizeAndIntern(const std::optional<std::u16string>& text) const;
    /// Missing stays missing and empty stays empty; any other text is interned.
    SharedString InternOptional(const std::optional<std::u16string>& text) const;

    /// 0 available, 1 not yet available, 2 removed, 3 deprecated in the target.
    int32_t CheckTargetPlatform(const nodes::environments::IPhpEnvironment& target, std::u16string& version,
                                std::u16string& message) const override;
    int32_t CheckTargetPlatform(const nodes::environments::PhpEnvironmentId& target, std::u16string& version) const;
    virtual const LibraryNodeCompatibility* Compatibility() const { return &LibraryNodeCompatibility::Empty(); }

    /// Appends the PHP source lines of this declaration; when the node written
    /// is `target`, `line` receives the index of its declaration line.
    virtual void GenerateCode(std::vector<std::u16string>& lines, const nodes::INode* target, int32_t& line) const {
        (void)lines, (void)target, (void)line;
    }

    std::vector<SharedString> SeeAlso() const override;
    bool TryGetSummary(SharedString& summary) const override;
    std::vector<std::pair<SharedString, SharedString>> ResolveThrows() const {
        return LibraryNodeText::ResolveThrows(texts_);
    }
    SharedString F1HelpUrl() const override;
    std::shared_ptr<const nodes::INodeSpan> NodeSpan() const override;

    /// The manual link without its "#" part, and the anchor (0 when none).
    bool TryGetUri(std::u16string& uri, int32_t& anchor) const;
    int32_t Anchor() const noexcept { return anchor_; }

    const nodes::INodePlatform* AsPlatform() const override { return this; }

    const LibraryNodeText* Texts() const noexcept { return texts_; }

protected:
    explicit BaseLibraryNode(const nodes::BaseNode* parent) noexcept : parent_(parent) {}

    // The store operations run while the library node is built.
    void StoreUri(const std::optional<std::u16string>& uri);
    void StoreSummary(const std::optional<manual::model::LocalizedString>& texts);
    void StoreReturnSummary(const std::optional<manual::model::LocalizedString>& texts);
    void StoreParamSummary(const std::optional<manual::model::LocalizedString>& texts, int32_t index);
    void StoreSeeAlso(const std::optional<std::u16string>& text);
    void StoreThrows(
        const std::optional<std::vector<std::pair<std::u16string, std::optional<manual::model::LocalizedString>>>>&
            throws);
    void StoreSummaryFunc(std::function<SharedString()> getter);
    void StoreReturnSummaryFunc(std::function<SharedString()> getter);

    /// A compatibility kept by the owning library node (the empty one when
    /// nothing is restricted or there is no library node).
    const LibraryNodeCompatibility*
    MakeCompatibility(const std::optional<manual::model::CompatibilityInfo>& info) const;
    const LibraryNodeCompatibility* MakeCompatibility(const std::optional<std::u16string>& range,
                                                      const std::optional<std::u16string>& deprecatedFrom) const;

    /// The owning library node while it is built; null afterwards or without one.
    LibraryNode* BuildingLibrary() const noexcept;

private:
    // The chosen text of `texts` in the library's language, else English;
    // missing when there is none or it is empty.
    SharedString ChooseText(const manual::model::LocalizedString& texts) const;

    const nodes::BaseNode* parent_;
    const LibraryNodeText* texts_ = nullptr;
    int32_t anchor_ = 0;
    int32_t packedLink_ = 0;
};

} // namespace quorvale::php::library
