// .editorconfig resolution compared with the reference `editorconfig` tool on
// the cases where this system's rules and the standard's agree.
//
// Deliberate differences, not compared here:
// - within one file the first matching section wins (the standard: the last);
// - root = true does not stop the walk up to the workspace root;
// - keys and values keep their case; "#" does not start a comment, and text
//   after ";" on a value line belongs to the value;
// - globs match ignoring case, are not anchored to the .editorconfig's
//   folder, a single "*" needs at least one character, "\" is a separator,
//   a "," outside braces is dropped, and "{n..m}" ranges are not numeric.
#include "TempFolder.h"

#include "project/editorconfig/ConventionProviderFactory.h"
#include "project/editorconfig/FileContext.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>

using namespace quorvale::editorconfig;
using quorvale::text::Utf16ToUtf8;
using quorvale::text::Utf8ToUtf16;

namespace {

std::map<std::string, std::string> Tool(const std::string& file) {
    std::map<std::string, std::string> values;
    FILE* pipe = popen(("editorconfig '" + file + "'").c_str(), "r");
    if (!pipe)
        return values;
    char line[1024];
    while (fgets(line, sizeof line, pipe)) {
        std::string l(line);
        while (!l.empty() && (l.back() == '\n' || l.back() == '\r'))
            l.pop_back();
        std::size_t eq = l.find('=');
        if (eq != std::string::npos)
            values[l.substr(0, eq)] = l.substr(eq + 1);
    }
    pclose(pipe);
    return values;
}

} // namespace

TEST(EditorConfigOracle, AgreesWithTheReferenceTool) {
    quorvale::testing::TempFolder dir;
    dir.Write(".editorconfig",
              "root = true\n[*.php]\nindent = top\nonly_top = yes\n[*.{inc,module}]\nkind = inc\n"
              "[a?.txt]\nq = one\n[[xy].md]\nset = xy\n[[!xy].md]\nset = other\n[c+.txt]\nplus = lit\n");
    dir.Write("src/.editorconfig", "[*.php]\nindent = src\n");
    dir.Write("src/deep/.editorconfig", "[*.php]\nindent = deep\n[*.inc]\nkind = deep\n");
    const char* files[] = {"x.php",    "src/x.php",      "src/deep/x.php", "src/deep/more/y.php",
                           "m.module", "src/deep/i.inc", "ab.txt",         "abc.txt",
                           "x.md",     "z.md",           "c+.txt",         "cc.txt",
                           "none.js"};
    const char* keys[] = {"indent", "only_top", "kind", "q", "set", "plus"};
    auto ws = std::make_shared<Workspace>(Utf8ToUtf16(dir.Path().string()),
                                          ConventionProviderFactory().GetFileReaderCreator());
    for (const char* relative : files) {
        std::string path = (dir / relative).string();
        std::map<std::string, std::string> expected = Tool(path);
        std::map<std::string, std::string> actual;
        FileContext context(ws, Utf8ToUtf16(path));
        for (const char* key : keys) {
            std::optional<std::u16string> value;
            if (context.TryGetConvention(Utf8ToUtf16(key), value))
                actual[key] = Utf16ToUtf8(*value);
        }
        expected.erase("root");
        EXPECT_EQ(actual, expected) << relative;
    }
}
