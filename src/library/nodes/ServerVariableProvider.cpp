/*
 * Answers which type text belongs to a $_SERVER key from one fixed table, which is kept in two
 * forms: an array handed out in its own order, and a hash map filled from it once for lookups by
 * key. Descriptions come from the manual's strings instead of the table.
 */
#include "library/nodes/ServerVariableProvider.h"

#include "library/resources/PhpManual.h"

namespace quorvale::php::library {

namespace {

constexpr ServerVariableProvider::Entry Keys[] = {
    {u"PHP_SELF", u"string"},
    {u"SERVER_ADDR", u"string"},
    {u"SERVER_NAME", u"string"},
    {u"SERVER_SOFTWARE", u"string"},
    {u"SERVER_PROTOCOL", u"string"},
    {u"PATH_INFO", u"string"},
    {u"PATH_TRANSLATED", u"string"},
    {u"ORIG_PATH_INFO", u"string"},
    {u"DOCUMENT_ROOT", u"string"},
    {u"QUERY_STRING", u"string"},
    {u"SCRIPT_NAME", u"string"},
    {u"SCRIPT_FILENAME", u"string"},
    {u"REQUEST_URI", u"string"},
    {u"REQUEST_TIME_FLOAT", u"double"},
    {u"REQUEST_TIME", u"integer"},
    {u"REQUEST_METHOD", u"string"},
    {u"REMOTE_ADDR", u"string"},
    {u"REMOTE_HOST", u"string"},
    {u"GATEWAY_INTERFACE", u"string"},
    {u"HTTP_ACCEPT", u"string"},
    {u"HTTP_ACCEPT_CHARSET", u"string"},
    {u"HTTP_REFERER", u"string"},
    {u"HTTP_HOST", u"string"},
    {u"argv", u"array"},
    {u"argc", u"int"},
};

} // namespace

ServerVariableProvider::ServerVariableProvider() {
    // The map holds views, not copies, which works because the table's strings are literals that
    // live as long as the program.
    for (const Entry& entry : Keys)
        map_.emplace(entry.Key, entry.Type);
}

const ServerVariableProvider& ServerVariableProvider::Instance() {
    static const ServerVariableProvider instance;
    return instance;
}

std::optional<std::u16string_view> ServerVariableProvider::TryGetType(std::u16string_view key) const {
    auto found = map_.find(key);
    if (found == map_.end())
        return std::nullopt;
    return found->second;
}

std::span<const ServerVariableProvider::Entry> ServerVariableProvider::Entries() const noexcept {
    return Keys;
}

text::SharedString ServerVariableProvider::GetDescription(std::u16string_view key) {
    // The key isn't looked up in the table first, so whether there is a description depends on the
    // manual's strings alone.
    return resources::PhpManual::GetString(u"SERVER_", key);
}

} // namespace quorvale::php::library
