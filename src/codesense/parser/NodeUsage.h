// What completion should offer at a recognised caret situation.
#pragma once

#include "text/EnumFlags.h"

#include <cstdint>

namespace quorvale::php::codesense::parser {

enum class NodeUsage : int32_t {
    None = 0,
    New = 0x1,
    Throw = 0x2,
    InstanceOf = 0x4,
    Extends = 0x8,
    Implements = 0x10,
    Expression = 0x20,
    StaticMember = 0x40,
    InstanceMember = 0x80,
    StaticProperty = 0x100,
    Variable = 0x200,
    GlobalVariable = 0x400,
    Label = 0x800,
    Keyword = 0x1000,
    DeclaredFunction = 0x2000,
    DeclaredType = 0x4000,
    DeclaredNamespace = 0x8000,
    DeclaredConstant = 0x10000,
    DeclaredProperty = 0x20000,
    DeclaredParameter = 0x40000,
    DeclaredHook = 0x80000,
    Alias = 0x100000,
    Use = 0x200000,
    Declaration = 0x400000,
    PhpDoc = 0x800000,
    Member = 0x1000000,
    Attribute = 0x2000000,
    ArrayKey = 0x4000000,
    TraitAdaptation = 0x8000000,
    FilePath = 0x10000000,
    StringLiteral = 0x20000000,
    TypeHint = 0x40000000,
};
QV_ENUM_FLAGS(NodeUsage)

} // namespace quorvale::php::codesense::parser
