// The kind bits of a declaration node, under the semantic model's name.
#pragma once

#include "syntax/NodeKind.h"

namespace quorvale::php::nodes {

using NodeKind = quorvale::languageserver::protocol::NodeKind;

} // namespace quorvale::php::nodes
