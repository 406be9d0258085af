/*
 * Checks the embedded PHP manual books in three steps: which names are listed, how a name leads to
 * a resource, and what the parsed content holds. The names from GetBookNames are passed back to
 * GetManual, so listing and lookup have to agree on the exact spelling. The tests share nothing
 * but constant data and small helpers and can run in any order. Adding or removing a book means
 * changing the table of expected names together with the counts of 168.
 */
#include "library/manual/ManualProvider.h"
#include "library/manual/FileNotFoundException.h"
#include "library/manual/model/VersionRange.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using namespace quorvale::php::manual;
using namespace quorvale::php::manual::model;

namespace {

// Cuts each UTF-16 unit down to one char, which is right for ASCII such as the book names. It does
// not produce UTF-8 for anything else.
std::string Narrow(std::u16string_view text) {
    return std::string(text.begin(), text.end());
}

// The order has no effect, because the test puts the names into a set before it compares them.
const char* const ExpectedBooks[] = {
    "apache",     "apcu",          "bc",           "bzip2",      "calendar",
    "cmark",      "com",           "componere",    "composer",   "ctype",
    "cubrid",     "curl",          "dba",          "dbase",      "default",
    "dio",        "dom",           "ds",           "eio",        "enchant",
    "ev",         "event",         "exif",         "expect",     "fann",
    "fdf",        "ffi",           "fileinfo",     "filesystem", "filter",
    "fpm",        "ftp",           "gearman",      "gender",     "geoip",
    "gettext",    "gmagick",       "gmp",          "gnupg",      "hash",
    "hrtime",     "ibase",         "ibm-db2",      "iconv",      "igbinary",
    "image",      "imagick",       "imap",         "info",       "inotify",
    "intl",       "json",          "ldap",         "libxml",     "lua",
    "luasandbox", "lzf",           "mail",         "mailparse",  "mbstring",
    "mcrypt",     "memcache",      "memcached",    "mhash",      "mongodb",
    "mqseries",   "mysql-xdevapi", "mysql",        "mysqli",     "network",
    "newrelic",   "oauth",         "oci8",         "opcache",    "openal",
    "openssl",    "parallel",      "parle",        "password",   "pcntl",
    "pcre",       "pdo-odbc",      "pdo",          "pdo_mysql",  "pgsql",
    "phar",       "php-amqp",      "phpdbg",       "posix",      "ps",
    "pspell",     "pthreads",      "quickhash",    "radius",     "random",
    "rar",        "readline",      "recode",       "redis",      "reflection",
    "rnp",        "rpminfo",       "rrd",          "runkit7",    "scalar_objects",
    "scoutapm",   "seaslog",       "sem",          "session",    "shmop",
    "simdjson",   "simplexml",     "snmp",         "soap",       "sockets",
    "sodium",     "solr",          "spl",          "sqlite3",    "sqlsrv",
    "ssdeep",     "ssh2",          "stats",        "stomp",      "stream",
    "svm",        "svn",           "swoole",       "sync",       "taint",
    "tcpwrap",    "tidy",          "tokenizer",    "trader",     "ui",
    "uodbc",      "uopz",          "uri",          "url",        "v8js",
    "varnish",    "wddx",          "win32service", "wincache",   "wkhtmltox",
    "wordpress",  "xattr",         "xdebug",       "xdiff",      "xhprof",
    "xlswriter",  "xml",           "xmldiff",      "xmlreader",  "xmlrpc",
    "xmlwriter",  "xpass",         "xsl",          "yac",        "yaconf",
    "yaf",        "yaml",          "yar",          "yaz",        "zip",
    "zlib",       "zmq",           "zookeeper",
};

// Keeps the order of the enumeration, so comparing two results also compares their order.
std::vector<std::string> BookNames() {
    std::vector<std::string> names;
    for (const std::u16string& name : ManualProvider::GetBookNames())
        names.push_back(Narrow(name));
    return names;
}

// Passes just when FileNotFoundException is thrown with the full resource name in its message.
// ADD_FAILURE is reached if the call returns normally, and an exception of another type leaves
// this function and fails the test.
void ExpectNotFound(std::optional<std::u16string_view> name, const std::string& resource) {
    try {
        ManualProvider::GetManualJsonStream(name);
        ADD_FAILURE() << resource << " was found";
    } catch (const FileNotFoundException& e) {
        EXPECT_EQ(std::string(e.what()), "Resource '" + resource + "' was not found.");
    }
}

} // namespace

TEST(ManualProviderTest, ListsExactlyTheBooksAndTheSameOnEveryEnumeration) {
    std::vector<std::string> names = BookNames();
    std::set<std::string> expected(std::begin(ExpectedBooks), std::end(ExpectedBooks));
    // Checks the table itself: a name entered twice would shrink the set below 168.
    ASSERT_EQ(expected.size(), 168u);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), expected);
    // The set comparison above hides duplicates, so the size of the plain list is checked as well.
    EXPECT_EQ(names.size(), 168u) << "no name twice";
    for (const std::string& name : names) {
        EXPECT_EQ(name.find(".json"), std::string::npos) << name;
        EXPECT_EQ(name.find(".gz"), std::string::npos) << name;
    }
    EXPECT_EQ(BookNames(), names);
}

TEST(ManualProviderTest, BookNamesComeFromTheResourceNames) {
    struct Case {
        const char* resource;
        const char* book; // null: not a book
    } cases[] = {
        {"Quorvale.PHP.Manual.Resources.default.json.gz", "default"},
        {"Quorvale.PHP.Manual.Resources.pdo-odbc.json.gz", "pdo-odbc"},
        {"x.RESOURCES.a.JSON", "a"},                  // both found ignoring case
        {"x.Resources.a.json.b.json.gz", "a.json.b"}, // the last ".json"
        {".Resources.a.json.gz", nullptr},            // ".Resources." must not start the name
        {"x.Resources.a.gz", nullptr},
        {"x.json.Resources.", nullptr}, // ".json" before the name
        {"x.Resources..json", ""},
    };
    for (const auto& c : cases) {
        // The name lies between ".Resources." and the last ".json". In "x.Resources..json" the
        // marker starts at 1 and is 11 long, so the name starts at 12, where ".json" starts too,
        // and the book name is empty but present. In "x.json.Resources." the name would start at
        // 17 while ".json" is at 1, so there is no book.
        auto name = ManualProvider::BookNameOf(c.resource);
        if (c.book == nullptr) {
            EXPECT_FALSE(name) << c.resource;
        } else {
            // Must be an ASSERT, since the next line dereferences name.
            ASSERT_TRUE(name) << c.resource;
            EXPECT_EQ(Narrow(*name), c.book) << c.resource;
        }
    }
}

TEST(ManualProviderTest, OpensBooksByExactName) {
    // Passing no name opens the default book.
    auto byNull = ManualProvider::GetManualJsonStream(std::nullopt)->ReadToEnd();
    auto byName = ManualProvider::GetManualJsonStream(u"default")->ReadToEnd();
    EXPECT_EQ(byNull, byName);
    // Equal texts alone would prove little if both were empty, so a minimum size is asked for too.
    EXPECT_GT(byName.size(), 100000u);
    ExpectNotFound(u"", "Quorvale.PHP.Manual.Resources..json.gz");
    // Opening a book respects case, unlike BookNameOf, which finds its markers in any case.
    ExpectNotFound(u"Default", "Quorvale.PHP.Manual.Resources.Default.json.gz");
    ExpectNotFound(u"PDO", "Quorvale.PHP.Manual.Resources.PDO.json.gz");
    // The name is put between the fixed prefix and ".json.gz" without a look at its ending, so
    // passing a file name doubles the suffix.
    ExpectNotFound(u"default.json.gz", "Quorvale.PHP.Manual.Resources.default.json.gz.json.gz");
    EXPECT_THROW(ManualProvider::GetManual(u"nope"), FileNotFoundException);
}

// Every committed book reads strictly; entries have names and their version texts name versions.
TEST(ManualProviderTest, EveryBookReadsStrictlyWithNamedEntriesAndVersionTexts) {
    // Counts what the lambdas have seen. The minimums at the end keep the test from passing on
    // books that read as empty.
    size_t entries = 0, ranges = 0;
    auto checkCompatibility = [&](const Member& m, const std::string& where) {
        if (!m.Compatibility)
            return;
        EXPECT_TRUE(m.Compatibility->HasValue()) << where;
        if (m.Compatibility->AvailableVersionRange) {
            ++ranges;
            // A range is optional, but one that is given has to limit something, as "*-7.4" does;
            // a text that parses to any version fails.
            EXPECT_FALSE(VersionRange::Parse(*m.Compatibility->AvailableVersionRange).IsAny()) << where;
        }
        if (m.Compatibility->DeprecatedFrom) {
            EXPECT_FALSE(VersionPrefix::Parse(*m.Compatibility->DeprecatedFrom).IsUnspecified()) << where;
        }
    };
    auto checkMember = [&](const Member& m, const std::string& book) {
        ++entries;
        // An ASSERT in a lambda leaves the lambda alone. That is enough to protect the uses of
        // *m.Name below it, and the loops go on with the next member.
        ASSERT_TRUE(m.Name && !m.Name->empty()) << "entry without name in " << book;
        EXPECT_FALSE(m.Summary) << "no manual text is carried: " << Narrow(*m.Name);
        checkCompatibility(m, book + ": " + Narrow(*m.Name));
    };
    for (const std::u16string& name : ManualProvider::GetBookNames()) {
        std::string book = Narrow(name);
        std::optional<Content> content;
        ASSERT_NO_THROW(content = ManualProvider::GetManual(name)) << book;
        ASSERT_TRUE(content) << book;
        EXPECT_FALSE(content->PhpVersion) << book;
        // A list that is absent is treated as empty. value_or returns a vector of its own, which
        // the range-for keeps alive until the loop ends; the same holds for the loops below.
        for (const Function& f : content->Functions.value_or(std::vector<Function>{})) {
            checkMember(f, book);
            for (const FunctionParameter& p : f.Parameters.value_or(std::vector<FunctionParameter>{}))
                EXPECT_TRUE(p.Name && !p.Name->empty()) << book << ": " << Narrow(*f.Name);
        }
        for (const ConstantOrProperty& c : content->Constants.value_or(std::vector<ConstantOrProperty>{}))
            checkMember(c, book);
        for (const Type& t : content->Types.value_or(std::vector<Type>{})) {
            // The type counts as an entry itself, and then so do its methods, constants and
            // properties, so nested members meet the same rules as top-level ones.
            checkMember(t, book);
            for (const Function& m : t.Methods.value_or(std::vector<Function>{}))
                checkMember(m, book);
            for (const ConstantOrProperty& p : t.ConstantsAndProperties.value_or(std::vector<ConstantOrProperty>{}))
                checkMember(p, book);
        }
    }
    EXPECT_GT(entries, 10000u);
    EXPECT_GT(ranges, 100u);
}

TEST(ManualProviderTest, CoreBookHoldsTheLanguageConstantsAndFunctions) {
    auto content = ManualProvider::GetManual(std::nullopt);
    ASSERT_TRUE(content && content->Constants && content->Functions && content->Types);
    std::set<std::string> constants;
    for (const auto& c : *content->Constants) {
        // Lower-cased first, so the check does not depend on how the book writes a constant such
        // as PHP_VERSION or null.
        std::string lower = Narrow(*c.Name);
        std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
        constants.insert(lower);
    }
    for (const char* name : {"null", "true", "false", "php_version", "e_all", "php_int_max"})
        EXPECT_TRUE(constants.count(name)) << name;

    // Looks for the exact name, case included, and returns null if there is none. The pointer
    // leads into content and is valid as long as content is unchanged.
    auto find = [&](std::u16string_view name) -> const Function* {
        for (const auto& f : *content->Functions)
            if (f.Name == name)
                return &f;
        return nullptr;
    };
    const Function* strlen = find(u"strlen");
    ASSERT_TRUE(strlen);
    EXPECT_EQ(strlen->ReturnTypeHint, u"int");
    EXPECT_EQ(strlen->Uri, u"function.strlen");
    const Function* each = find(u"each"); // removed in PHP 8.0
    ASSERT_TRUE(each && each->Compatibility);
    // The range is open at the start and closes with 7.4, the last release before 8.0, where each
    // no longer exists.
    EXPECT_EQ(each->Compatibility->AvailableVersionRange, u"*-7.4");
    EXPECT_EQ(find(u"fopen"), nullptr) << "file functions have their own book";
}
