// Installs the library's factories into the semantic model of source files
// (enum members, trait methods under their visible names).
#pragma once

namespace quorvale::php::library {

/// Safe to call any number of times, from any thread.
void InstallSemanticModelHooks();

} // namespace quorvale::php::library
