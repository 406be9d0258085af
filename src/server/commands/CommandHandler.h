// The workspace commands the editor runs through "workspace/executeCommand":
// one handler per command name, kept by the server in a table whose names
// compare ignoring case and whose order is the one announced at "initialize".
#pragma once

#include "support/AnyValue.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvale::php::languageserver {

class PhpLanguageServer;

class CommandHandler {
public:
    /// Every argument as text (objects and arrays as their JSON).
    using Arguments = std::optional<std::vector<std::optional<std::u16string>>>;
    using AnyValue = ::quorvale::languageserver::jsonrpc::AnyValue;

    /// One row of the table: a name and its handler, null while the
    /// command's engine does not exist (the name answers null then).
    struct Entry {
        std::u16string_view Name;
        std::shared_ptr<CommandHandler> Handler;
    };

    virtual ~CommandHandler() = default;

    /// The name the editor sends.
    virtual std::u16string_view Command() const noexcept = 0;
    /// Runs the command on the loop thread; its value is the response's
    /// result (null for none). A command that fails throws.
    virtual AnyValue InvokeObj(PhpLanguageServer& server, const Arguments& arguments) = 0;

    /// The thirteen commands in table order.
    static std::vector<Entry> CollectCommands();

    /// The argument at `index`, none when the list is missing or shorter.
    static const std::optional<std::u16string>* ArgumentAt(const Arguments& arguments, std::size_t index) noexcept;
    /// A file name as a project keeps it (a URI, or a local path) as the
    /// "file://" URI the editor reads.
    static std::u16string ToClientUri(std::u16string_view fileName);
};

/// A handler with a typed result, written through the protocol's catalogue.
template <class T>
class TypedCommandHandler : public CommandHandler {
public:
    virtual T Invoke(PhpLanguageServer& server, const Arguments& arguments) = 0;
    AnyValue InvokeObj(PhpLanguageServer& server, const Arguments& arguments) final {
        return AnyValue::From(Invoke(server, arguments));
    }
};

/// The server's commands by name, names compared ordinally ignoring case.
class CommandTable {
public:
    explicit CommandTable(std::vector<CommandHandler::Entry> entries);

    /// The handler of a name in the table; null for a missing name, a name
    /// outside the table and a command whose handler does not exist yet.
    CommandHandler* Find(const std::optional<std::u16string>& name) const noexcept;
    /// The handler of a name, shared; null as `Find`.
    std::shared_ptr<CommandHandler> Shared(std::u16string_view name) const;
    /// Whether the name is in the table, with or without a handler.
    bool HasCommand(const std::optional<std::u16string>& name) const noexcept;
    /// The names in table order, as the initialize response lists them.
    const std::vector<std::u16string>& Names() const noexcept { return names_; }

private:
    const CommandHandler::Entry* Lookup(const std::optional<std::u16string>& name) const noexcept;

    std::vector<CommandHandler::Entry> entries_;
    std::vector<std::u16string> names_;
};

} // namespace quorvale::php::languageserver
