// What a symbol stands for.
#pragma once

#include <cstdint>

namespace quorvale::languageserver::protocol {

// The numbers are the protocol's own and go out as they are through SymbolInformation::Serialize,
// so they must not be renumbered. Counting starts at 1, leaving 0 without a name.
enum class SymbolKind : int32_t {
    File = 1,
    Module = 2,
    Namespace = 3,
    Package = 4,
    Class = 5,
    Method = 6,
    Property = 7,
    Field = 8,
    Constructor = 9,
    Enum = 10,
    Interface = 11,
    Function = 12,
    Variable = 13,
    Constant = 14,
    String = 15,
    Number = 16,
    Boolean = 17,
    Array = 18,
    Object = 19,
    Key = 20,
    Null = 21,
    EnumMember = 22,
    Struct = 23,
    Event = 24,
    Operator = 25,
    TypeParameter = 26,
};

} // namespace quorvale::languageserver::protocol
