// A file rename inside a workspace edit.
#pragma once

#include "protocol/RenameFileOptions.h"

#include <optional>
#include <string>

namespace quorvale::languageserver::protocol {

// Holds a rename operation whose kind is fixed: callers can set the other members, but the kind
// has only a getter and a read-only entry in the member table.
class RenameFile {
public:
    std::optional<std::u16string> oldUri;
    std::optional<std::u16string> newUri;
    std::optional<RenameFileOptions> options;
    std::optional<std::u16string> AnnotationId;

    /// Always "rename".
    const std::u16string& kind() const noexcept { return kind_; }

    static constexpr auto JsonMembers() {
        // Omit::Never exempts the kind from the omission default of the options in use.
        return std::tuple{jsonrpc::ReadOnlyMember("kind", &RenameFile::kind_, jsonrpc::Omit::Never),
                          jsonrpc::Member("oldUri", &RenameFile::oldUri),
                          jsonrpc::Member("newUri", &RenameFile::newUri),
                          jsonrpc::Member("options", &RenameFile::options),
                          jsonrpc::Member("annotationId", &RenameFile::AnnotationId)};
    }

private:
    // Not declared const, because a const member would take away the class's assignment operators.
    std::u16string kind_ = u"rename";
};

} // namespace quorvale::languageserver::protocol
