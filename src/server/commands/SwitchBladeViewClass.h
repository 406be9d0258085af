// "quorvale:executeBladeSwitchViewClass": from a Blade view to the class of
// the same component and back; the editor opens the locations it answers.
#pragma once

#include "protocol/Location.h"
#include "server/commands/CommandHandler.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvale::php::languageserver {

class WorkspaceProject;

class SwitchBladeViewClass final
    : public TypedCommandHandler<std::vector<::quorvale::languageserver::protocol::Location>> {
public:
    /// The files of the other components that share the component id of the
    /// file at `path`, in order (none for a component without a file).
    using ComponentFiles =
        std::function<std::vector<std::optional<std::u16string>>(WorkspaceProject& project, std::u16string_view path)>;

    static constexpr std::u16string_view Name = u"quorvale:executeBladeSwitchViewClass";

    /// Without `components` no file is a known component.
    explicit SwitchBladeViewClass(ComponentFiles components = {});
    /// The components the Blade feature knows in the project.
    static ComponentFiles BladeComponents();

    std::u16string_view Command() const noexcept override { return Name; }
    /// Arguments [path]: one location with the empty range per other
    /// component that has a file; empty without arguments or for a file that
    /// is no known component.
    std::vector<::quorvale::languageserver::protocol::Location> Invoke(PhpLanguageServer& server,
                                                                       const Arguments& arguments) override;

private:
    ComponentFiles components_;
};

} // namespace quorvale::php::languageserver
