// What PHP code can use without a book declaring it: superglobals, the
// console-script variables, magic methods, the language constructs that
// look like functions, the language keywords, and the books a project gets
// when its configuration names none.
//
// The shared lists are built once per process, then only read.
#pragma once

#include "library/nodes/KeywordNode.h"
#include "library/nodes/LibraryVariableNode.h"

#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace quorvale::php::library {

class LibraryNode;

class ManualNodes {
public:
    /// $argv and $argc.
    static const nodes::NodeList<nodes::IVariableNode>& ConsoleAppGlobalVariables();
    /// The ten superglobals, names without "$".
    static const nodes::NodeList<nodes::IVariableNode>& Superglobals();
    /// The fifteen magic methods a class may declare.
    static const nodes::NodeList<nodes::IFunctionNode>& MagicMethods();
    /// The 66 language keywords in completion order.
    static const nodes::NodeList<nodes::IKeywordNode>& GlobalKeywords();
    /// The 66 keyword nodes, made anew on each call.
    static nodes::NodeList<nodes::IKeywordNode> EnumerateLanguageKeywords();
    /// New nodes of include, include_once, require, require_once and clone,
    /// owned by `library`, which must still be building.
    static std::vector<const nodes::IFunctionNode*> GetFunctions(LibraryNode& library);
    /// The books of a project whose configuration names none, in order.
    static std::span<const std::u16string_view> DefaultBooks();
    /// The library node of each named book that exists, in order, from the
    /// shared library provider.
    static std::vector<std::shared_ptr<const LibraryNode>> GetBookNodes(std::span<const std::u16string_view> names);
};

} // namespace quorvale::php::library
