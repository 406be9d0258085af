// "quorvale:organizeUses": sorts the block of use statements, removes the
// unused ones, or both, in the document the commands were offered for.
#pragma once

#include "protocol/Command.h"
#include "server/commands/CommandHandler.h"
#include "text/SharedSlot.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quorvale::php::languageserver {

class PhpSourceUnit;

class OrganizeUses final : public CommandHandler {
public:
    static constexpr std::u16string_view Name = u"quorvale:organizeUses";
    std::u16string_view Command() const noexcept override { return Name; }

    /// The commands offered for the use block ending at `offset`, in the
    /// order remove-and-sort, remove, sort (each when its flag is set), with
    /// the arguments [action name, offset, uri]. Offering at least one
    /// remembers `unit`, replacing the previous offer.
    std::vector<::quorvale::languageserver::protocol::Command> Create(std::shared_ptr<PhpSourceUnit> unit,
                                                                      std::u16string_view uri, bool removeAndSort,
                                                                      bool remove, bool sort, int32_t offset);

    /// Arguments [action name, offset, uri]; fewer, or an offset that is no
    /// number, fail and keep the offer. Nothing remembered: nothing happens.
    /// A document other than the offer's, or one parsed anew since: the
    /// warning "Command '…' failed. It has been called in an unexpected
    /// order." and no edit. Otherwise one "workspace/applyEdit" (or an
    /// information message when there are syntax errors or nothing to sort)
    /// and the offer is spent. The result is null.
    AnyValue InvokeObj(PhpLanguageServer& server, const Arguments& arguments) override;

private:
    /// What the latest offer points into: the unit keeps its tree alive.
    struct Offer {
        std::shared_ptr<PhpSourceUnit> Unit;
        std::u16string Uri;
    };
    text::SharedSlot<Offer> offer_{nullptr};
};

} // namespace quorvale::php::languageserver
