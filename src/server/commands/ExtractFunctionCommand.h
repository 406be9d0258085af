// "quorvale:extractfn": applies an offered extraction (a function, method or
// constant) to the open document and sends the edits to the editor as a
// snippet ("workspace/applyExtractMethod"), whose tab stop is the new name.
#pragma once

#include "protocol/CodeAction.h"
#include "server/commands/CommandHandler.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace quorvale::php::refactoring::codeactions {
class IExtractCodeAction;
}

namespace quorvale::php::languageserver {

class PhpSourceUnit;

class ExtractFunctionCommand final : public CommandHandler {
public:
    static constexpr std::u16string_view Name = u"quorvale:extractfn";
    std::u16string_view Command() const noexcept override { return Name; }

    /// Remembers the action under its id (actions of another unit are
    /// forgotten first) and answers the code action that runs it, with the
    /// arguments [uri, selection start, id].
    ::quorvale::languageserver::protocol::CodeAction
    CreateAction(std::shared_ptr<PhpSourceUnit> unit, std::u16string_view uri, int32_t selectionStart,
                 std::shared_ptr<refactoring::codeactions::IExtractCodeAction> action);

    /// Arguments [uri, selection start, action id]. Not three, or a start
    /// that is no number: "quorvale:extractfn expects 3 arguments."; an id
    /// never offered, or offered for a text the document no longer holds:
    /// "Command is uninitialized."; no open document with a tree: "File
    /// <uri> is unexpected.". The result is null.
    AnyValue InvokeObj(PhpLanguageServer& server, const Arguments& arguments) override;

private:
    std::mutex lock_;
    std::shared_ptr<PhpSourceUnit> unit_;
    std::map<std::u16string, std::shared_ptr<refactoring::codeactions::IExtractCodeAction>> actions_;
};

} // namespace quorvale::php::languageserver
