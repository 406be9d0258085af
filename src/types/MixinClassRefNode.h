// A class reached through a PHPDoc mixin tag, with the collector's flags.
#pragma once

#include <cstdint>

namespace quorvale::php::controlflow {

class ClassRefNode;

/// The flag values belong to the collectors that add entries; the graph only
/// ORs them and tests the bits 4 and 8.
struct MixinClassRefNode {
    ClassRefNode* Node = nullptr;
    int32_t Flags = 0;
};

} // namespace quorvale::php::controlflow
