// The editor services over the model: what the caret names, what a
// declaration looks like to the editor (symbols, hover, completion), each
// feature in its own source file behind this one class.
#pragma once

namespace quorvale::languageserver::utils {

class NodeUtils {
public:
    NodeUtils() = delete;

    // ---- completion and hover: NodeUtilsCompletion.cpp -----------------

    // ---- symbols, selection ranges, token queries: NodeUtilsSymbols.cpp --
};

} // namespace quorvale::languageserver::utils
