// The selection's generation actions of a code-action request with the
// server's own commands: offered only where PHP accepts what they generate.
#include "ServerFixture.h"

#include "server/CodeActionHandlers.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace quorvale::php::languageserver::testing {
namespace {

constexpr const char* Uri = "file:///test/selection.php";

/// The titles of the constructor and accessor actions of the caret's line.
std::vector<std::string> GenerationTitles(const std::string& marked) {
    std::string code = marked;
    const ::quorvale::languageserver::protocol::Position caret = ServerFixture::TakeCaret(code);
    ServerFixture s;
    s.Initialize();
    s.Open(Uri, code);
    ::quorvale::languageserver::protocol::CodeActionParams params;
    params.textDocument.Uri = text::Utf8ToUtf16(Uri);
    params.range = ::quorvale::languageserver::protocol::Range(caret, caret);
    const auto actions = CodeActionHandlers::ProcessCodeAction(s.server, params, {});
    std::vector<std::string> titles;
    if (actions)
        for (const auto& action : *actions) {
            const std::string title = text::Utf16ToUtf8(action.title.value_or(u""));
            if (title.starts_with("Add __construct") || title.starts_with("Add get") || title.starts_with("Add set"))
                titles.push_back(title);
        }
    std::sort(titles.begin(), titles.end());
    return titles;
}

TEST(SelectionActionsTest, GenerationOfferedOnlyWherePhpAcceptsTheCode) {
    struct Row {
        const char* Code;
        std::vector<std::string> Titles;
    };
    const Row rows[] = {
        {"<?php\nclass |A {\n    private int $count;\n}\n",
         {"Add __construct ...", "Add __construct from properties ..."}},
        // PHP: "Interface function I::__construct() cannot contain body".
        {"<?php\ninterface |I {\n    public function f();\n}\n", {}},
        // PHP: "Enum E cannot include magic method __construct".
        {"<?php\nenum |E {\n    case One;\n}\n", {}},
        // Only static properties: no constructor takes them.
        {"<?php\nclass |S {\n    private static $count = 0;\n}\n", {"Add __construct ..."}},
        // PHP: "Cannot redeclare A::getCount()": only the setter is left.
        {"<?php\nclass A {\n    private int $co|unt;\n    public function GETCOUNT() { return 0; }\n}\n",
         {"Add setCount"}},
        {"<?php\nclass A {\n    private int $co|unt;\n    function getCount() {}\n    function setCount($c) {}\n}\n",
         {}},
        {"<?php\nclass A {\n    private int $co|unt;\n}\n",
         {"Add getCount", "Add getCount and setCount", "Add setCount"}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(GenerationTitles(row.Code), row.Titles) << row.Code;
}

} // namespace
} // namespace quorvale::php::languageserver::testing
