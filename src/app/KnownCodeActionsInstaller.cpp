/*
 * Copies the refactorings' catalogue into the form the formatting settings use and registers a
 * function that returns it.
 */
#include "app/KnownCodeActionsInstaller.h"

#include "formatter/settings/EditorConfigFormatSettings.h"
#include "refactoring/codeactions/KnownCodeActions.h"

#include <vector>

namespace quorvale::php::app {

namespace {

// The list is built on the first call only, and C++ makes that initialisation safe across threads.
// The returned span stays valid because the vector never changes afterwards.
std::span<const formatter::settings::CodeActionName> Catalogue() {
    // Views into the catalogue, which lives as long as the process.
    static const std::vector<formatter::settings::CodeActionName> names = [] {
        std::vector<formatter::settings::CodeActionName> all;
        for (const auto& known : refactoring::codeactions::KnownCodeActions::Names())
            all.push_back({known.Id, known.ConventionName});
        return all;
    }();
    return names;
}

} // namespace

void InstallKnownCodeActions() { formatter::settings::EditorConfigFormatSettings::SetKnownCodeActions(&Catalogue); }

} // namespace quorvale::php::app
