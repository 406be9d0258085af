// One found occurrence of an element, and the collections finders put them in.
#pragma once

#include "nodes/GlobalCodeNode.h"
#include "refactoring/MatchKind.h"
#include "text/Span.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvale::php::syntax::ast {
class LangElement;
class SimpleUse;
} // namespace quorvale::php::syntax::ast

namespace quorvale::php::refactoring {

/// A small value, copied freely. The file pointer keeps the tree alive, so
/// `Element` (a node of that tree, or an element made for a name found in
/// text, which the record owns) stays valid as long as the record does.
class NodeReference {
public:
    enum Flags : uint8_t { IsDefiniteFlag = 1, IsDeclarationFlag = 2, IncludesDollarFlag = 4, IsWrittenDifferentlyFlag = 8 };

    NodeReference() = default;
    NodeReference(std::shared_ptr<const nodes::GlobalCodeNode> file, const syntax::ast::LangElement* element,
                  const syntax::ast::SimpleUse* useItem, uint8_t flags, syntax::Span span,
                  std::shared_ptr<const syntax::ast::LangElement> madeElement = nullptr)
        : file_(std::move(file)), madeElement_(std::move(madeElement)), element_(element), useItem_(useItem),
          span_(span), flags_(flags) {}

    /// The file the occurrence was found in; null for a declaration outside
    /// parsed files.
    const std::shared_ptr<const nodes::GlobalCodeNode>& File() const noexcept { return file_; }
    const syntax::ast::LangElement* Element() const noexcept { return element_; }
    const syntax::ast::SimpleUse* UseItem() const noexcept { return useItem_; }
    syntax::Span Span() const noexcept { return span_; }
    uint8_t FlagBits() const noexcept { return flags_; }
    bool IsDefinite() const noexcept { return flags_ & IsDefiniteFlag; }
    bool IsDeclaration() const noexcept { return flags_ & IsDeclarationFlag; }
    bool IncludesDollar() const noexcept { return flags_ & IncludesDollarFlag; }
    bool IsWrittenDifferently() const noexcept { return flags_ & IsWrittenDifferentlyFlag; }

    /// Equal spans in the same file; files are told apart as the file system
    /// does (on Linux `A.php` and `a.php` are two files).
    bool operator==(const NodeReference& other) const noexcept;
    std::size_t Hash() const noexcept;

    static uint8_t MakeFlags(MatchKind match, bool isDeclaration, bool includesDollar,
                             bool isWrittenDifferently) noexcept {
        return static_cast<uint8_t>((static_cast<int32_t>(match) & 1) | (isDeclaration ? IsDeclarationFlag : 0) |
                                    (includesDollar ? IncludesDollarFlag : 0) |
                                    (isWrittenDifferently ? IsWrittenDifferentlyFlag : 0));
    }

private:
    std::shared_ptr<const nodes::GlobalCodeNode> file_;
    std::shared_ptr<const syntax::ast::LangElement> madeElement_;
    const syntax::ast::LangElement* element_ = nullptr;
    const syntax::ast::SimpleUse* useItem_ = nullptr;
    syntax::Span span_ = syntax::Span::Invalid();
    uint8_t flags_ = 0;
};

struct NodeReferenceHash {
    std::size_t operator()(const NodeReference& reference) const noexcept { return reference.Hash(); }
};

/// Where a finder puts what it finds. `name` serves collectors that count
/// references per member name; most finders pass none.
class IReferenceCollection {
public:
    virtual ~IReferenceCollection() = default;
    virtual void Add(const NodeReference& reference, const std::optional<std::u16string>& name) = 0;
    virtual void AddRange(const IReferenceCollection& other) = 0;
};

/// The finders' own collection: in the order of adding, no de-duplication;
/// the list is made on the first `Add`.
class ReferencesList final : public IReferenceCollection {
public:
    void Add(const NodeReference& reference, const std::optional<std::u16string>& name) override;
    /// Appends only another `ReferencesList` that holds references.
    void AddRange(const IReferenceCollection& other) override;
    std::size_t Count() const noexcept { return list_ ? list_->size() : 0; }
    /// The references; empty while none was added.
    std::vector<NodeReference> Take();
    const std::vector<NodeReference>* List() const noexcept { return list_.get(); }

private:
    std::unique_ptr<std::vector<NodeReference>> list_;
};

} // namespace quorvale::php::refactoring
