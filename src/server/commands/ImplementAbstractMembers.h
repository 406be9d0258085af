// "quorvale:implementabstracts": writes a stub for every abstract method a
// class misses, before the class's closing brace, from the diagnostic that
// reported them.
//
//   interface Shape { function area(): float; }
//   class Square implements Shape {}      // "Implement abstracts" adds
//                                         // public function area(): float {}
//
// Threads: `CreateCommand` runs on the pool with the code-action request,
// `InvokeObj` on the loop thread; the latest offer is one immutable record.
#pragma once

#include "protocol/Command.h"
#include "protocol/TextEdit.h"
#include "syntax/Name.h"
#include "server/commands/CommandHandler.h"
#include "text/SharedSlot.h"
#include "types/errors/CommonError.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quorvale::php::nodes {
class ITypeNode;
}
namespace quorvale::php::nodes::tables {
class ITables;
}
namespace quorvale::languageserver::projection {
class ITextProjection;
}

namespace quorvale::php::languageserver {

class PhpSourceUnit;

class ImplementAbstractMembers final : public CommandHandler {
public:
    static constexpr std::u16string_view Name = u"quorvale:implementabstracts";
    std::u16string_view Command() const noexcept override { return Name; }

    using CommonError = controlflow::analysis::errors::CommonError;

    /// "Implement abstracts" with the argument [the qualified name of the
    /// error's class]; remembers the error with the parse it was offered on
    /// (`unit`, open as `uri`). None for an error of another kind.
    std::optional<::quorvale::languageserver::protocol::Command>
    CreateCommand(std::shared_ptr<PhpSourceUnit> unit, std::u16string_view uri, const CommonError& error);

    /// The stubs of `methods` for `type`, each name once and in order (PHP
    /// refuses a second method of one name); a method no stub comes for is
    /// left out. Each edit replaces the stub's span, mapped to the document
    /// through `mapping`, and its line breaks are `newLine`.
    static std::vector<::quorvale::languageserver::protocol::TextEdit>
    ImplementMethodOverrides(const std::shared_ptr<const nodes::tables::ITables>& tables, const nodes::ITypeNode& type,
                             const std::vector<syntax::Name>& methods, bool withDocBlock,
                             std::u16string_view indentation, std::u16string_view newLine,
                             const ::quorvale::languageserver::projection::ITextProjection& mapping);

    /// The stubs break their lines with "\r\n"; `text` with each of those
    /// made `newLine`.
    static std::u16string WithLineBreaks(std::u16string text, std::u16string_view newLine);

    /// Arguments [type name]. Nothing remembered: fails ("Unexpected; no
    /// error to fix."). Another type's name, or a document parsed anew since
    /// the offer: the warning "Command '…' failed. It has been called in an
    /// unexpected order." and no edit. Otherwise one "workspace/applyEdit"
    /// labelled "Implement methods", and the offer is spent.
    AnyValue InvokeObj(PhpLanguageServer& server, const Arguments& arguments) override;

private:
    struct Offer {
        CommonError Error;
        /// The parse the error was offered on; keeps the class's tree alive.
        std::shared_ptr<PhpSourceUnit> Unit;
        std::u16string Uri;
        std::u16string TypeName;
    };
    text::SharedSlot<Offer> offer_{nullptr};
};

} // namespace quorvale::php::languageserver
