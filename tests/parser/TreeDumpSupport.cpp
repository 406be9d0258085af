/*
 * Walks a syntax tree in pre-order with an explicit stack and appends one text line per node to a
 * single string. ClassName supplies each label from run-time type information, and Excerpt
 * supplies the quoted source, if any was passed in. A null root gives an empty string.
 */
#include "TreeDump.h"

#include "syntax/TraverseChildrenVisitor.h"
#include "text/Utf.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>
#include <utility>
#include <vector>

namespace quorvale::php::syntax::testing {

namespace {
std::string ClassName(const ast::LangElement& node) {
    int status = 0;
    // __cxa_demangle returns a malloc'ed buffer, hence the deleter std::free. If demangling fails,
    // the mangled name is used instead.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(typeid(node).name(), nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && demangled ? demangled.get() : typeid(node).name();
    // Keep nested classes ("EchoStmt::MultiEcho"), drop the namespaces.
    std::size_t ast = name.rfind("ast::");
    return ast == std::string::npos ? name : name.substr(ast + 5);
}

std::string Excerpt(std::u16string_view source, Span span) {
    // A span that ends past the source gives no excerpt, so substr below stays in range.
    if (!span.IsValid() || span.End() > static_cast<int32_t>(source.size()))
        return {};
    std::u16string_view text =
        source.substr(static_cast<std::size_t>(span.Start()), static_cast<std::size_t>(span.Length()));
    // The limit counts UTF-16 units before escaping, so a shown newline adds two characters but
    // uses up one of the 40.
    bool cut = text.size() > 40;
    if (cut)
        text = text.substr(0, 40);
    std::string out;
    for (char16_t c : text) {
        if (c == u'\n')
            out += "\\n";
        else if (c == u'\r')
            out += "\\r";
        else
            text::AppendUtf16ToUtf8(out, std::u16string_view(&c, 1));
    }
    return cut ? out + "..." : out;
}
} // namespace

std::string DumpTree(ast::LangElement* root, std::u16string_view source) {
    std::string out;
    helpers::TraverseChildrenVisitor visitor;
    std::vector<std::pair<ast::LangElement*, int>> stack;
    if (root)
        stack.emplace_back(root, 0);
    std::vector<ast::LangElement*> children;
    while (!stack.empty()) {
        // Copied out of the stack, because pop_back destroys the entry.
        auto [node, depth] = stack.back();
        stack.pop_back();
        out.append(static_cast<std::size_t>(depth) * 2, ' ');
        out += ClassName(*node);
        Span span = node->Span();
        if (span.IsValid())
            out += " [" + std::to_string(span.Start()) + "," + std::to_string(span.End()) + ")";
        if (!source.empty()) {
            std::string excerpt = Excerpt(source, span);
            if (!excerpt.empty())
                out += " \"" + excerpt + "\"";
        }
        out += '\n';
        children.clear();
        visitor.CollectChildren(node, &children);
        // Pushed last to first, so that the first child is popped next and its whole subtree is
        // printed before its sibling.
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            if (*it)
                stack.emplace_back(*it, depth + 1);
    }
    return out;
}

} // namespace quorvale::php::syntax::testing
