// The inlay-hint resolver as the editor services make it, for the tests.
#pragma once

#include "codesense/inlayhints/InlayHintsResolver.h"

#include <functional>
#include <string>
#include <vector>

namespace quorvale::php::codesense::inlayhints::testing {

/// Analyses routines on demand over their project's tables, with the
/// built-in library; `onAnalysis` runs before each analysis asked for.
InlayHintsResolver MakeResolver(std::function<void()> onAnalysis = {});

/// The code with each hint written where it stands as «text|kind», a tooltip
/// as «text|kind|tooltip»; hints at one offset in list order.
std::string Render(const std::u16string& code, const std::vector<InlayHintValue>& hints);

} // namespace quorvale::php::codesense::inlayhints::testing
