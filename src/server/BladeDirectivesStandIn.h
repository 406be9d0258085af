// The directives templates are offered until the framework model gives them:
// the known Blade directives, then those the project's frameworks add.
#pragma once

#include "services/IBladeDirectivesProvider.h"

#include <memory>

namespace quorvale::php::languageserver {

std::shared_ptr<const quorvale::languageserver::utils::IBladeDirectivesProvider> MakeBladeDirectivesStandIn();

} // namespace quorvale::php::languageserver
