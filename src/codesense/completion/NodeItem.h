// One completion item: the text the editor shows and inserts, the candidate
// it stands for and how the text may be used.
#pragma once

#include "text/SharedString.h"
#include "types/nodes/NodeInterfaces.h"

#include <cstdint>
#include <memory>

namespace quorvale::php::codesense::completion {

struct NodeItem {
    /// Usable as written.
    static constexpr uint8_t Accessible = 0;
    /// A declaration of another namespace the file does not import: the core
    /// adds a use statement or writes the full name.
    static constexpr uint8_t NeedsImport = 3;

    text::SharedString Text;
    std::shared_ptr<const nodes::INode> Node;
    uint8_t Flags = Accessible;
};

} // namespace quorvale::php::codesense::completion
