// The Blade directives a project's frameworks add, for folding and for
// re-indenting templates.
#pragma once

#include "blade/keywords/BladeKeywordMeta.h"

#include <span>

namespace quorvale::php::languageserver {

class WorkspaceProject;

/// Empty until the framework model fills it: the built-in blocks need none.
std::span<const blade::keywords::BladeKeywordMeta> ProjectBladeDirectives(WorkspaceProject* project);

} // namespace quorvale::php::languageserver
