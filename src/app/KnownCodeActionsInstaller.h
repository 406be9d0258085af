// Gives the formatting settings the refactorings' catalogue of code actions.
#pragma once

namespace quorvale::php::app {

/// The settings' code-action rule keys then come from the 40 known actions.
void InstallKnownCodeActions();

} // namespace quorvale::php::app
