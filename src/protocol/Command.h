// A command for the editor to run, shown with a title. The member names are
// the wire names.
#pragma once

#include "support/JsonMember.h"

#include <optional>
#include <string>
#include <vector>

namespace quorvale::languageserver::protocol {

struct Command {
    std::optional<std::u16string> title;
    std::optional<std::u16string> command;
    std::optional<std::vector<std::optional<std::u16string>>> arguments;

    Command() = default;
    Command(std::optional<std::u16string> title, std::optional<std::u16string> command,
            std::optional<std::vector<std::optional<std::u16string>>> arguments)
        : title(std::move(title)), command(std::move(command)), arguments(std::move(arguments)) {}

    /// The same command text and equal arguments; the title plays no part.
    friend bool operator==(const Command& a, const Command& b) noexcept {
        return a.command == b.command && a.arguments == b.arguments;
    }
    /// Hashes the command text (equal commands hash alike whatever their titles).
    std::size_t Hash() const noexcept;

    static constexpr auto JsonMembers() {
        return std::tuple{jsonrpc::Member("title", &Command::title), jsonrpc::Member("command", &Command::command),
                          jsonrpc::Member("arguments", &Command::arguments)};
    }
};

} // namespace quorvale::languageserver::protocol
