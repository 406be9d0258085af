// A problem found in a document, as the editor shows it.
#pragma once

#include "protocol/DiagnosticSeverity.h"
#include "protocol/DiagnosticTag.h"
#include "protocol/Range.h"
#include "support/IJsonSerializable.h"

#include <optional>
#include <string>
#include <vector>

namespace quorvale::languageserver::protocol {

struct Diagnostic final : jsonrpc::IJsonSerializable {
    std::optional<std::u16string> Code;
    std::optional<std::u16string> Source;
    std::optional<std::u16string> Message;
    std::optional<std::vector<DiagnosticTag>> Tags;
    DiagnosticSeverity Severity{};
    protocol::Range Range;

    Diagnostic() = default;
    Diagnostic(const Diagnostic&) = default;
    Diagnostic(Diagnostic&&) noexcept = default;
    Diagnostic& operator=(const Diagnostic&) = default;
    Diagnostic& operator=(Diagnostic&&) noexcept = default;
    ~Diagnostic() = default;

    /// One diagnostic for the editor's purposes: the same code (exact; a
    /// missing code equals only a missing one) at the same range. Severity,
    /// source, message and tags do not count.
    bool Equals(const Diagnostic& other) const noexcept { return Code == other.Code && Range == other.Range; }
    friend bool operator==(const Diagnostic& a, const Diagnostic& b) noexcept { return a.Equals(b); }

    /// {"range","code","source","message","severity"[,"tags"]}: the texts
    /// always, as null when missing; "tags" only when there is one.
    void Serialize(jsonrpc::JsonWriter& writer) const override;

    /// Reading order; writing goes through Serialize.
    static constexpr auto JsonMembers() {
        return std::tuple{
            jsonrpc::Member("range", &Diagnostic::Range),     jsonrpc::Member("severity", &Diagnostic::Severity),
            jsonrpc::Member("code", &Diagnostic::Code),       jsonrpc::Member("source", &Diagnostic::Source),
            jsonrpc::Member("message", &Diagnostic::Message), jsonrpc::Member("tags", &Diagnostic::Tags)};
    }
};

} // namespace quorvale::languageserver::protocol
