// The editor services over the model: what the caret names, what a
// declaration looks like to the editor (symbols, hover, completion), each
// feature in its own source file behind this one class.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace quorvale::php::codesense::parser {
class ICodeSenseNodeInfo;
class TokensBuffer;
} // namespace quorvale::php::codesense::parser
namespace quorvale::php::nodes {
class GlobalCodeNode;
class INode;
} // namespace quorvale::php::nodes
namespace quorvale::php::nodes::tables {
class ITables;
}
namespace quorvale::php::nodes::project {
class IProject;
}
namespace quorvale::php::syntax {
class NamingContext;
}

namespace quorvale::languageserver::utils {

class NodeUtils {
public:
    NodeUtils() = delete;

    // ---- completion and hover: NodeUtilsCompletion.cpp -----------------

    /// What fills the completion list once the caret is recognised.
    class ICompletionTarget {
    public:
        virtual ~ICompletionTarget() = default;
        virtual void Resolve(const std::shared_ptr<const php::codesense::parser::ICodeSenseNodeInfo>& info,
                             const std::shared_ptr<const php::nodes::tables::ITables>& tables, int32_t position,
                             int32_t flags) = 0;
    };

    /// One completion request over a PHP document.
    struct CompletionRequest {
        /// The tree of the newest text that parsed.
        const php::nodes::GlobalCodeNode* File = nullptr;
        /// The tokens of the editor's current text.
        php::codesense::parser::TokensBuffer* Tokens = nullptr;
        std::shared_ptr<const php::nodes::tables::ITables> Tables;
        /// The caret in the editor's text.
        int32_t Offset = -1;
        /// The same caret in the text of `File`.
        int32_t Position = -1;
        /// 1 invoked, 2 a trigger character, 3 an incomplete list again; 0 none.
        int32_t TriggerKind = 0;
        std::optional<char16_t> TriggerCharacter;
        int32_t Flags = 0;
    };

    /// Recognises the caret and lets `target` fill the list; false when the
    /// caret offers no completion (then the target is left as it was).
    static bool ResolvePhpCompletion(ICompletionTarget& target, const CompletionRequest& request);
    /// Whether the trigger at `offset` asks for completion there.
    static bool IsAllowedPhpCompletion(php::codesense::parser::TokensBuffer* tokens, int32_t offset,
                                       int32_t triggerKind, std::optional<char16_t> triggerCharacter);
    /// "(" is the next token after the caret, or the one after it.
    static bool CheckParenthesesFollow(php::codesense::parser::TokensBuffer& tokens, int32_t offset);

    /// A declaration's one-line header and its summary.
    struct NodeHover {
        std::u16string Signature;
        std::u16string Text;
    };
    /// None when the node has no header or no summary.
    static std::optional<NodeHover> GetNodeHover(const php::nodes::INode& node,
                                                 const php::nodes::project::IProject* project,
                                                 const php::syntax::NamingContext* naming);
    /// The hover as Markdown: the header in a "phpx" code block, a blank
    /// line, the summary.
    static std::u16string HoverMarkdown(const NodeHover& hover);

    // ---- symbols, selection ranges, token queries: NodeUtilsSymbols.cpp --
};

} // namespace quorvale::languageserver::utils
