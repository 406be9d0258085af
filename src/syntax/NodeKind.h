// The kind flags of a declaration: what the semantic model says a node
// declares, and what code lenses carry on the wire. It keeps its protocol
// name, which the reader's conversion errors print; the semantic model knows
// it as `nodes::NodeKind`.
#pragma once

#include "text/EnumFlags.h"

#include <cstdint>

namespace quorvale::languageserver::protocol {

enum class NodeKind : int32_t {
    Unknown = 0,
    GlobalVariable = 1,
    LocalVariable = 2,
    ThisVariable = 4,
    Variable = 7,
    Function = 8,
    Type = 16,
    Constant = 32,
    Namespace = 64,
    Label = 128,
    Keyword = 256,
    TypeMask = 447,
    IsTypeMember = 512,
    IsMagicConstant = 1024,
    IsInternal = 2048,
    NamedArgument = 4096,
    Value = 8192,
    IsIgnored = 16384,
    IsPrivate = 32768,
    IsAlias = 65536,
    IsSimpleName = 131072,
    IsTemplateTypeName = 262144,
    Path = 524288,
    MagicConstant = 1056,
    Method = 520,
    Field = 514,
    ClassConstant = 544,
};
QV_ENUM_FLAGS(NodeKind)

} // namespace quorvale::languageserver::protocol
