// The place of a built-in declaration: a position in a real file of its
// package, or in a PHP source generated for it.
//
// A generated span works out its file, line and column on the first question
// that needs them, and writes the file then (only when its text changed), so
// every new span compares the file with a freshly generated text.
// Write failures reach the caller of that question.
#pragma once

#include "library/nodes/BaseLibraryNode.h"
#include "types/nodes/NodeInterfaces.h"
#include "types/nodes/PositionRange.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace quorvale::php::library {

class LibraryNodeSpan final : public nodes::INodeSpan {
public:
    /// A span into the generated source of `node`; a null node fails with an
    /// argument-null error naming "node".
    explicit LibraryNodeSpan(std::shared_ptr<const BaseLibraryNode> node);
    /// A position in a real file (not generated).
    LibraryNodeSpan(std::shared_ptr<const BaseLibraryNode> node, std::u16string fileName, int32_t line, int32_t column);

    /// The node held alive by its library node (when that is shared).
    static std::shared_ptr<const BaseLibraryNode> Share(const BaseLibraryNode& node);

    /// The declaration whose generated file holds `node`: the containing type
    /// of a type member, else the node itself.
    static const BaseLibraryNode& OwnerOf(const BaseLibraryNode& node);

    const BaseLibraryNode& Node() const noexcept { return *node_; }

    text::SharedString FileName() const override;
    syntax::ShortPosition Position() const override;
    syntax::ShortPosition PositionInFile() const override { return Position(); }
    nodes::PositionRange RangeInFile() const override;
    bool IsPseudoCode() const override { return generated_; }

    /// The generated source of the owner's declaration, and the line and
    /// column of the node's declaration in it; false (no code, 0, 0) for a
    /// span into a real file.
    bool IsPseudoCode(std::u16string& code, int32_t& line, int32_t& column) const;

private:
    // Names the generated file and writes it when its text differs.
    void InitializeLocation() const;
    void EnsureLocation() const;

    std::shared_ptr<const BaseLibraryNode> node_;
    bool generated_;
    mutable std::once_flag initialized_;
    mutable text::SharedString fileName_;
    mutable int32_t line_ = 0;
    mutable int32_t column_ = 0;
};

} // namespace quorvale::php::library
