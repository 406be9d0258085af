/*
 * Builds the list of workspace commands, resolves command names to handlers, and holds two small
 * helpers for handlers' arguments and file names. CollectCommands pairs each name with a handler,
 * and CommandTable takes such a list and keeps it unchanged from then on. Find, Shared and
 * HasCommand all go through Lookup, so they agree on which names match.
 */
#include "server/commands/CommandHandler.h"

#include "server/commands/AddDocBlockCommand.h"
#include "server/commands/ExtractFunctionCommand.h"
#include "server/commands/FormatCodeCommand.h"
#include "server/commands/ImplementAbstractMembers.h"
#include "server/commands/ImplementCtor.h"
#include "server/commands/ImplementGetterSetter.h"
#include "server/commands/OrganizeUses.h"
#include "server/commands/PeekCodeLensNodesCommand.h"
#include "server/commands/ShowMessageCommand.h"
#include "server/commands/SwitchBladeViewClass.h"
#include "support/ClientUri.h"
#include "text/Unicode.h"

namespace quorvale::php::languageserver {

std::vector<CommandHandler::Entry> CommandHandler::CollectCommands() {
    // The four peek handlers share this one object.
    std::shared_ptr<IPeekSearches> searches = IPeekSearches::Default();
    // The order here is visible outside: CommandTable copies the names in the same sequence, and
    // Lookup returns the first match.
    return {
        {ImplementAbstractMembers::Name, std::make_shared<ImplementAbstractMembers>()},
        {ImplementGetterSetter::Name, std::make_shared<ImplementGetterSetter>()},
        {ImplementCtor::Name, std::make_shared<ImplementCtor>()},
        {OrganizeUses::Name, std::make_shared<OrganizeUses>()},
        {PeekReferencesCommand::Name, std::make_shared<PeekReferencesCommand>(searches)},
        {PeekImplementationsCommand::Name, std::make_shared<PeekImplementationsCommand>(searches)},
        {PeekTraitUsesCommand::Name, std::make_shared<PeekTraitUsesCommand>(searches)},
        {PeekBaseImplementationCommand::Name, std::make_shared<PeekBaseImplementationCommand>(searches)},
        {AddDocBlockCommand::Name, std::make_shared<AddDocBlockCommand>()},
        {FormatCodeCommand::Name, std::make_shared<FormatCodeCommand>()},
        {SwitchBladeViewClass::Name, std::make_shared<SwitchBladeViewClass>(SwitchBladeViewClass::BladeComponents())},
        {ExtractFunctionCommand::Name, std::make_shared<ExtractFunctionCommand>()},
        {ShowMessageCommand::Name, std::make_shared<ShowMessageCommand>()},
    };
}

// There are two kinds of absence to tell apart. With two arguments, index 2 gives a null pointer,
// while index 1 gives a pointer that may still lead to an empty optional. The pointer leads into
// the caller's list and must not outlive it.
const std::optional<std::u16string>* CommandHandler::ArgumentAt(const Arguments& arguments,
                                                                std::size_t index) noexcept {
    if (!arguments || index >= arguments->size())
        return nullptr;
    return &(*arguments)[index];
}

std::u16string CommandHandler::ToClientUri(std::u16string_view fileName) {
    using ::quorvale::languageserver::textdocument::ClientUri;
    if (!fileName.empty() && fileName.find(u"://") == std::u16string_view::npos)
        return ClientUri::FromLocalPath(fileName).ToUriString();
    return ClientUri(fileName).ToUriString();
}

CommandTable::CommandTable(std::vector<CommandHandler::Entry> entries) : entries_(std::move(entries)) {
    // Reads entries_ and not the parameter, which has already been moved from.
    names_.reserve(entries_.size());
    for (const CommandHandler::Entry& entry : entries_)
        names_.emplace_back(entry.Name);
}

// The result points into entries_, which no method changes after construction, so it stays valid
// as long as the table does.
const CommandHandler::Entry* CommandTable::Lookup(const std::optional<std::u16string>& name) const noexcept {
    if (!name)
        return nullptr;
    for (const CommandHandler::Entry& entry : entries_)
        if (text::EqualsIgnoreCase(entry.Name, *name))
            return &entry;
    return nullptr;
}

CommandHandler* CommandTable::Find(const std::optional<std::u16string>& name) const noexcept {
    const CommandHandler::Entry* entry = Lookup(name);
    return entry ? entry->Handler.get() : nullptr;
}

// Unlike Find's raw pointer, the returned handler stays alive even if the table is destroyed
// first.
std::shared_ptr<CommandHandler> CommandTable::Shared(std::u16string_view name) const {
    const CommandHandler::Entry* entry = Lookup(std::u16string(name));
    return entry ? entry->Handler : nullptr;
}

bool CommandTable::HasCommand(const std::optional<std::u16string>& name) const noexcept {
    // Tests the row and not its handler: a row with a null handler gives true here but null from
    // Find.
    return Lookup(name) != nullptr;
}

} // namespace quorvale::php::languageserver
