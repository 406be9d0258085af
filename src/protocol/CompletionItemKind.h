// What a completion item stands for.
#pragma once

#include <cstdint>

namespace quorvale::languageserver::protocol {

// The numbers are the protocol's own, and CompletionItem::Serialize casts them straight to the
// wire, so they must not be renumbered. No name has the value 0 that a default-constructed item
// holds.
enum class CompletionItemKind : int32_t {
    Text = 1,
    Method = 2,
    Function = 3,
    Constructor = 4,
    Field = 5,
    Variable = 6,
    Class = 7,
    Interface = 8,
    Module = 9,
    Property = 10,
    Unit = 11,
    Value = 12,
    Enum = 13,
    Keyword = 14,
    Snippet = 15,
    Color = 16,
    File = 17,
    Reference = 18,
    Folder = 19,
    EnumMember = 20,
    Constant = 21,
    Struct = 22,
    Event = 23,
    Operator = 24,
    TypeParameter = 25,
};

} // namespace quorvale::languageserver::protocol
