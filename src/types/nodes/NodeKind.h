// The kind bits of a declaration node. The enumeration itself is the
// protocol's (code lenses carry it on the wire); the semantic model names it
// here so that its users need not know where it lives.
#pragma once

#include "protocol/NodeKind.h"

namespace quorvale::php::nodes {

using NodeKind = quorvale::languageserver::protocol::NodeKind;

} // namespace quorvale::php::nodes
