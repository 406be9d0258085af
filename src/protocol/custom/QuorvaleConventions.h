// The answer of "quorvale/conventions": a JSON object from convention name to
// QuorvaleConvention whose members keep the order in which they were added.
// Setting a name again replaces the value in place.
#pragma once

#include "protocol/CodeActionInfo.h"
#include "protocol/custom/QuorvaleConvention.h"

#include <span>
#include <string>
#include <utility>
#include <vector>

namespace quorvale::languageserver::jsonrpc {
class JsonReader;
class JsonWriter;
} // namespace quorvale::languageserver::jsonrpc

namespace quorvale::php::languageserver::protocol::custom {

/// A formatter setting as the conventions list shows it.
struct FormatterConvention {
    /// The setting's .editorconfig rule name ("php_format_" + adjusted name).
    std::u16string RuleName;
    std::optional<std::u16string> Description;
};

struct QuorvaleConventionsConverter;

class QuorvaleConventions {
public:
    using JsonConverter = QuorvaleConventionsConverter;
    using Entry = std::pair<std::u16string, QuorvaleConvention>;

    /// The list the server announces: one entry per known code action (named
    /// by its convention name, with the severities it may be given), then one
    /// per browsable formatter setting (no values).
    static QuorvaleConventions
    Collect(std::span<const ::quorvale::languageserver::protocol::CodeActionInfo> codeActions,
            std::span<const FormatterConvention> formatterSettings);

    /// Adds `name` at the end, or replaces its value where it already is.
    void Set(std::u16string name, QuorvaleConvention convention);
    const std::vector<Entry>& Entries() const noexcept { return entries_; }

private:
    std::vector<Entry> entries_;
};

struct QuorvaleConventionsConverter {
    static bool Read(::quorvale::languageserver::jsonrpc::JsonReader& reader, QuorvaleConventions& value);
    static void Write(::quorvale::languageserver::jsonrpc::JsonWriter& writer, const QuorvaleConventions& value);
};

} // namespace quorvale::php::languageserver::protocol::custom
