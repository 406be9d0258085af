/*
 * Answers a file path with the locations of its sibling Blade components. The lookup is a
 * replaceable function, so Invoke only checks its input, calls it and converts paths to client
 * uris.
 */
#include "server/commands/SwitchBladeViewClass.h"

#include "server/PhpLanguageServer.h"
#include "server/WorkspaceProject.h"
#include "services/BladeFeature.h"

namespace quorvale::php::languageserver {

using ::quorvale::languageserver::protocol::Location;

SwitchBladeViewClass::SwitchBladeViewClass(ComponentFiles components) : components_(std::move(components)) {}

SwitchBladeViewClass::ComponentFiles SwitchBladeViewClass::BladeComponents() {
    return [](WorkspaceProject& project, std::u16string_view path) {
        std::vector<std::optional<std::u16string>> files;
        // A null component becomes an empty entry, which Invoke later skips.
        for (const auto& component : ::quorvale::languageserver::utils::BladeFeature::SelectOtherComponentsWithTheSameId(&project, path))
            files.push_back(component ? component->FilePath : std::nullopt);
        return files;
    };
}

std::vector<Location> SwitchBladeViewClass::Invoke(PhpLanguageServer& server, const Arguments& arguments) {
    std::vector<Location> locations;
    const std::optional<std::u16string>* path = ArgumentAt(arguments, 0);
    // The last test matters because calling an empty std::function throws.
    if (!path || !*path || !components_)
        return locations;
    // With three entries of which one has no path, two locations come back, in the lookup's order.
    for (std::optional<std::u16string>& file : components_(server.RootProject(), **path))
        if (file) {
            Location location;
            location.Uri = ToClientUri(*file);
            locations.push_back(std::move(location));
        }
    return locations;
}

} // namespace quorvale::php::languageserver
