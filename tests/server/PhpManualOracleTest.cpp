// Every declaration page of the "default" book, judged by PHP 8.2: the page
// tokenizes with TOKEN_PARSE (so it parses), the line the page gives names
// the declaration, and the page's "phpmanual://" address leads back to a
// declaration of the same help address.
#include "OracleAvailability.h"
#include "ScriptOutput.h"

#include "library/provider/LibraryNodesProvider.h"
#include "library/stubs/PackageStubCache.h"
#include "server/manual/PhpManualCollection.h"
#include "text/Unicode.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace quorvale::php::languageserver;
using quorvale::text::Utf16ToUtf8;

namespace {

// For each page file: "PAGE <index> OK <identifiers of the line>" or
// "PAGE <index> ERROR <message>".
constexpr const char* CheckPages = R"(<?php
$lines = file($argv[1], FILE_IGNORE_NEW_LINES);
foreach ($lines as $i => $entry) {
    [$file, $line] = explode(' ', $entry);
    try {
        $words = [];
        foreach (PhpToken::tokenize(file_get_contents($file), TOKEN_PARSE) as $t) {
            if ($t->line !== (int)$line + 1) continue;
            if (in_array($t->id, [T_STRING, T_NAME_QUALIFIED, T_NAME_FULLY_QUALIFIED, T_VARIABLE], true))
                $words[] = ltrim($t->text, '\\$');
            elseif ($t->id === T_CONSTANT_ENCAPSED_STRING)
                $words[] = trim($t->text, "'\"");
        }
        echo "PAGE $i OK ", implode(' ', $words), "\n";
    } catch (Throwable $e) {
        echo "PAGE $i ERROR ", str_replace("\n", ' ', $e->getMessage()), "\n";
    }
}
)";

// A case's place in the vector is also its line in pages.txt, and so the index PHP prints after
// "PAGE"; the three must stay in step.
struct PageCase {
    std::string name;
    std::u16string shortName;
    std::string file;
};

// The language constructs the manual lists as functions: PHP reserves their
// names, so no page can declare them as PHP would read it.
bool IsReservedName(std::u16string_view name) {
    // The comparison ignores case, as PHP does for these words.
    for (std::u16string_view word :
         {u"clone", u"die", u"exit", u"include", u"include_once", u"require", u"require_once", u"eval", u"empty",
          u"isset", u"unset", u"list", u"echo", u"print", u"array"})
        if (quorvale::text::EqualsIgnoreCase(name, word))
            return true;
    return false;
}

// Gives the part after the last backslash, so `A\b` becomes `b`, and a name without one is
// returned whole. A declaration inside a namespace block is written with its short name, which is
// what the line's tokens are compared with.
std::u16string ShortName(std::u16string_view name) {
    std::size_t slash = name.rfind(u'\\');
    return std::u16string(slash == std::u16string_view::npos ? name : name.substr(slash + 1));
}

} // namespace

TEST(PhpManualOracle, DefaultBookPagesParseAndNameTheirDeclaration) {
    // The exit status is non-zero both when php cannot be started and when it lacks the PhpToken
    // class, so one check covers both.
    if (std::system("php -r 'exit(class_exists(\"PhpToken\") ? 0 : 1);' > /dev/null 2>&1") != 0)
        QV_ORACLE_UNAVAILABLE("php 8 with PhpToken");
    namespace fs = std::filesystem;
    // The process id in the name keeps runs going on at the same time from overwriting each
    // other's pages.
    fs::path dir = fs::temp_directory_path() / ("qv-manual-oracle-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    quorvale::php::library::PackageStubCache cache(dir / "cache");
    PhpManualCollection collection(quorvale::php::library::LibraryNodesProvider::Instance(), cache);
    ASSERT_TRUE(collection.SetStubs({u"default"}, false));
    const auto root = collection.Roots().at(0);

    std::vector<const quorvale::php::nodes::INode*> declarations;
    for (const auto* node : root->Functions())
        declarations.push_back(node);
    // Methods are reached only through their type, so they are added right after it; types and
    // methods alike must have a page below.
    for (const auto* node : root->Types()) {
        declarations.push_back(node);
        for (const auto& method : node->Methods())
            declarations.push_back(method.get());
    }
    for (const auto* node : root->Constants())
        declarations.push_back(node);
    // Guards against a nearly empty library, with which the loops below would pass while checking
    // almost nothing.
    ASSERT_GT(declarations.size(), 500u);

    std::vector<PageCase> pages;
    std::ofstream list(dir / "pages.txt");
    int withoutPage = 0, generated = 0, reserved = 0;
    for (const auto* node : declarations) {
        std::u16string uri;
        int32_t line = 0;
        if (!collection.TryGetPhpManualUri(node, uri, line)) {
            // Constants without a manual page of their own have no address;
            // every function, class and method has one.
            if (!node->AsConstant())
                ADD_FAILURE() << "no page: " << Utf16ToUtf8(node->Name().View());
            ++withoutPage;
            continue;
        }
        std::string name = Utf16ToUtf8(node->Name().View());
        // Only plain functions are left out. PHP accepts words such as `list` or `print` as method
        // names, so methods of those names are still checked.
        if (node->AsFunction() && !node->AsMethod() && IsReservedName(node->Name().View())) {
            ++reserved;
            continue;
        }
        // The address leads back to a declaration of the same help page.
        auto back = collection.TryGetNode(uri);
        ASSERT_NE(back, nullptr) << name << " " << Utf16ToUtf8(uri);
        EXPECT_TRUE(PhpManualCollection::HasUri(back.get(), uri)) << name;
        EXPECT_TRUE(quorvale::text::EqualsIgnoreCase(
            PhpManualCollection::ManualUriPath(back->AsNodeWithHelp()->F1HelpUrl().View()),
            PhpManualCollection::ManualUriPath(node->AsNodeWithHelp()->F1HelpUrl().View())))
            << name;
        // The last page is state of the collection that other page requests can replace, so it is
        // fetched here, before the loop asks about the next declaration.
        auto page = collection.LastPage();
        ASSERT_NE(page, nullptr);
        if (page->Code.find(u"\r\n\r\n") + 4 < page->Code.size())
            ++generated;
        // The size is read before the push below, so page0.php belongs to case 0, page1.php to
        // case 1, and so on.
        std::string file = (dir / ("page" + std::to_string(pages.size()) + ".php")).string();
        // Binary mode keeps the line ends as generated, and the temporary stream is closed at the
        // end of the statement, so the file is complete before PHP opens it.
        std::ofstream(file, std::ios::binary) << Utf16ToUtf8(page->Code);
        // The line is zero-based while PHP counts from one; the script adds the one when it
        // compares.
        list << file << " " << line << "\n";
        pages.push_back({name, ShortName(node->Name().View()), file});
    }
    // Closing flushes the list; PHP could otherwise read it with its last entries missing.
    list.close();
    EXPECT_LT(withoutPage, static_cast<int>(declarations.size()) / 2);
    if (generated == 0) {
        fs::remove_all(dir);
        QV_SKIP_OR_FAIL_UNDER_CI("no page holds generated code", "library declarations generate no code yet ("
                                                                     << pages.size() << " addresses checked)");
    }

    std::ofstream(dir / "check.php") << CheckPages;
    // Error output is merged into the same stream, so a warning or fatal message from PHP turns up
    // as a line without the "PAGE" tag and fails the assertion below instead of passing unnoticed.
    std::istringstream output(quorvale::testing::ReadCommandOutput("php '" + (dir / "check.php").string() + "' '" +
                                                                   (dir / "pages.txt").string() + "' 2>&1"));
    std::size_t checked = 0;
    int failures = 0;
    for (std::string line; std::getline(output, line);) {
        std::istringstream words(line);
        std::string tag, verdict;
        std::size_t index = 0;
        words >> tag >> index >> verdict;
        ASSERT_EQ(tag, "PAGE") << line;
        ASSERT_LT(index, pages.size());
        ++checked;
        const PageCase& page = pages[index];
        // The declaration counts as named if at least one word on its line equals the short name,
        // ignoring case. The line also holds other identifiers, such as parameter and type names,
        // so the first word alone would not do.
        bool named = false;
        for (std::string word; words >> word;)
            named = named || quorvale::text::EqualsIgnoreCase(quorvale::text::Utf8ToUtf16(word), page.shortName);
        if (verdict != "OK" || !named) {
            // The counter goes on past twenty while the messages stop, which keeps the log
            // readable and the final count exact.
            if (++failures <= 20)
                ADD_FAILURE() << page.name << ": " << line << " (" << page.file << ")";
        }
    }
    // If PHP ends early, the pages it did not reach print no line at all; only this count reveals
    // them.
    EXPECT_EQ(checked, pages.size());
    // Bounds the pages left out as reserved words, so the exemption cannot quietly grow to hide
    // real failures.
    EXPECT_LE(reserved, 8);
    std::printf("%zu pages checked, %d constants without a page, %d reserved names\n", pages.size(), withoutPage,
                reserved);
    EXPECT_EQ(failures, 0);
    // After a failure the directory stays, because the messages above name page files inside it.
    if (failures == 0)
        fs::remove_all(dir);
}
