// The TODO markers of comments: what each comment form yields, with the
// texts its spans cover.
#include "services/ToDoProvider.h"

#include "text/Utf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvale::languageserver::services {
namespace {

using quorvale::php::syntax::LanguageFeatures;
using quorvale::text::Utf16ToUtf8;
using quorvale::text::Utf8ToUtf16;

/// "tag|text of the tag span|content|text of the location" per marker.
std::vector<std::string> Markers(const std::string& code) {
    const std::u16string text = Utf8ToUtf16(code);
    std::vector<ToDoEntry> entries;
    ToDoProvider::CollectToDoLocations(text, LanguageFeatures::PhpLevel84, entries);
    std::vector<std::string> rows;
    for (const ToDoEntry& entry : entries) {
        // Spans are offsets in UTF-16 units, so they are cut from the converted text and not from
        // the UTF-8 argument.
        auto of = [&](quorvale::php::syntax::Span span) {
            return Utf16ToUtf8(std::u16string_view(text).substr(span.Start(), span.Length()));
        };
        rows.push_back(Utf16ToUtf8(entry.Tag) + "|" + of(entry.TagSpan) + "|" + Utf16ToUtf8(entry.Content) + "|" +
                       of(entry.Location));
    }
    return rows;
}

TEST(ToDoProviderTest, EachCommentFormYieldsItsMarkers) {
    const struct {
        std::string code;
        std::vector<std::string> expected;
    } rows[] = {
        {"<?php\n// TODO: fix this\n", {"TODO|TODO:|fix this|// TODO: fix this"}},
        {"<?php\n#   @todo later \n", {"@todo|@todo|later|#   @todo later "}},
        {"<?php\n//Todo\n", {"Todo|Todo||//Todo"}},
        {"<?php\n// todos are not markers\n// a todo later in the line\n", {}},
        {"<?php\n/** Summary.\n * @todo doc tag text\n */\nfunction f() {}\n",
         {"@todo|@todo|doc tag text|@todo"}},
        {"<?php\n/** @TODO as written */\n", {"@TODO|@TODO|as written|@TODO"}},
        {"<?php\n/*\n * TODO first\n *   @todo second one\n * TODOS no\n * todo1 no\n */\n",
         {"TODO|TODO|first|/*\n * TODO first\n *   @todo second one\n * TODOS no\n * todo1 no\n */",
          "@todo|@todo|second one|/*\n * TODO first\n *   @todo second one\n * TODOS no\n * todo1 no\n */"}},
        {"<?php\r\n/* todo: one line */\r\n", {"todo|todo|: one line|/* todo: one line */"}},
        {"<?php\n$s = '// TODO not a comment';\n?>\nTODO in the page\n", {}},
        {"<?php\n//td\n$a = 1; // nothing to do\n", {}},
        {"<?php\n$a = 1; // TODO trailing\n", {"TODO|TODO|trailing|// TODO trailing"}},
    };
    // The code is printed on failure because the rows have no names of their own.
    for (const auto& row : rows)
        EXPECT_EQ(Markers(row.code), row.expected) << row.code;
}

} // namespace
} // namespace quorvale::languageserver::services
