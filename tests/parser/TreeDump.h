// Test helper: a syntax tree as text, one node per line, for golden comparisons.
#pragma once

#include "syntax/ast/LangElement.h"

#include <string>
#include <string_view>

namespace quorvale::php::syntax::testing {

/// Each node on its own line, indented two spaces per level: the node's class
/// (without namespaces), its span as [start,end), and the source text of the
/// span when `source` is given (newlines shown as "\n", cut after 40
/// characters). Children come in the visitor's order.
std::string DumpTree(ast::LangElement* root, std::u16string_view source = {});

} // namespace quorvale::php::syntax::testing
