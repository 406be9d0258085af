// The library built from the manual's core book: it also declares include,
// require and clone, which PHP code calls like functions.
#pragma once

#include "library/nodes/LibraryNodeFromContent.h"

namespace quorvale::php::library {

class PhpManualLibrary final : public LibraryNodeFromContent {
public:
    PhpManualLibrary(const manual::model::Content& content, std::u16string name, std::u16string language,
                     std::shared_ptr<const ILibraryNodeLocation> location = nullptr,
                     const nodes::tables::ITables* tables = nullptr)
        : LibraryNodeFromContent(WithPseudoFunctions{}, content, std::move(name), std::move(language),
                                 std::move(location), tables) {}
};

} // namespace quorvale::php::library
