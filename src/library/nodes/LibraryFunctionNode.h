// A global function of a book.
#pragma once

#include "library/nodes/LibraryFunctionNodeBase.h"

namespace quorvale::php::library {

// Builds a global function on the shared base, from a book's model or from texts and callbacks
// given in code. Both constructors pass false as the method flag, so the base parses the name as a
// qualified one. The second keeps a view of `parameters`, whose storage must outlive the node.
class LibraryFunctionNode final : public LibraryFunctionNodeBase {
public:
    LibraryFunctionNode(const manual::model::Function& model, const nodes::BaseNode* parent)
        : LibraryFunctionNodeBase(model, parent, false) {}
    /// A function the program declares itself.
    LibraryFunctionNode(std::u16string_view name, std::function<text::SharedString()> summary,
                        std::optional<std::u16string> returnType, std::function<text::SharedString()> returnSummary,
                        std::optional<std::u16string> availableRange, std::optional<std::u16string> deprecatedFrom,
                        const nodes::BaseNode* parent, std::span<const ParameterNode> parameters)
        : LibraryFunctionNodeBase(name, std::move(summary), std::move(returnType), std::move(returnSummary),
                                  std::move(availableRange), std::move(deprecatedFrom), parent, parameters, false) {}
};

} // namespace quorvale::php::library
