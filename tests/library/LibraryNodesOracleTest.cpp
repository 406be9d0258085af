// The nodes of every committed book against PHP itself: every entry builds;
// signatures equal Reflection's; constant values equal constant(); literals
// of corpus constants equal what PHP evaluates; availability per version
// agrees with function_exists/class_exists of PHP 7.4 to 8.5.
#include "LibraryNodesSupport.h"
#include "PhpWasm.h"

#include "library/manual/ManualProvider.h"
#include "library/nodes/LibraryTypeNode.h"
#include "text/Utf.h"

#include "CorpusFiles.h"
#include "OracleAvailability.h"
#include "ScriptOutput.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace quorvale::php::library {
namespace {

namespace fs = std::filesystem;
using manual::ManualProvider;
using manual::model::Content;
using text::Utf16ToUtf8;

// Keeps the parsed content next to the nodes built from it, so that a test can count one against
// the other.
struct Book {
    std::u16string Name;
    manual::model::Content Content;
    std::shared_ptr<LibraryNode> Library;
};

// Every book read and built once for the whole program.
const std::vector<Book>& Books() {
    // Built on first use and kept until the program ends. The tests rely on this when they store
    // raw node pointers in their maps.
    static const std::vector<Book> books = [] {
        std::vector<Book> all;
        for (const std::u16string& name : ManualProvider::GetBookNames()) {
            // A name without a readable manual becomes an empty book, which then contributes no
            // entries.
            Book book{name, ManualProvider::GetManual(name).value_or(Content{}), nullptr};
            book.Library = testing::BuildLibrary(book.Content, u"en", true, name);
            // Moving the book does not move its nodes, because Library is a shared pointer. Node
            // addresses survive the growth of the vector.
            all.push_back(std::move(book));
        }
        return all;
    }();
    return books;
}

// Version 8.2 prints "82". If the command is missing, its error goes to /dev/null and the output
// does not match, so the answer is false.
bool HavePhp82() {
    return quorvale::testing::ReadCommandOutput("php -r 'echo PHP_MAJOR_VERSION . PHP_MINOR_VERSION;' 2>/dev/null") ==
           "82";
}

std::string OracleScript() {
    return std::string(QV_SOURCE_DIR) + "/tests/library/LibraryNodesOracle.php";
}

// Runs the oracle script on a list (one PHP process per list) and gives its
// lines split at tabs.
std::vector<std::vector<std::string>> RunOracle(const std::string& php, const std::string& mode,
                                                const std::vector<std::string>& list) {
    // The process id keeps test programs that run side by side from writing to the same file. Two
    // runs with the same mode in one process share the name, so they have to follow each other.
    fs::path file = fs::temp_directory_path() / ("qv-library-" + mode + "-" + std::to_string(::getpid()));
    {
        // The block closes the stream, which writes out what is still buffered. Without it PHP
        // could read an incomplete list.
        std::ofstream out(file);
        for (const std::string& line : list)
            out << line << "\n";
    }
    // The paths are quoted for the shell, but the command is not, so it may consist of several
    // words.
    std::string output = quorvale::testing::ReadCommandOutput(php + " '" + OracleScript() + "' " + mode + " '" +
                                                              file.string() + "' 2>/dev/null");
    fs::remove(file);
    std::vector<std::vector<std::string>> result;
    std::stringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> fields;
        std::stringstream parts(line);
        for (std::string field; std::getline(parts, field, '\t');)
            fields.push_back(field);
        // getline yields no field after a final tab, so an empty last column would be lost. The
        // line "n" followed by a tab would give one field and now gives two, "n" and an empty one.
        // The callers count fields, so this matters.
        if (line.ends_with('\t'))
            fields.emplace_back();
        result.push_back(std::move(fields));
    }
    return result;
}

// The lines keyed by their first `keyFields` fields (the rest as the value).
std::map<std::string, std::vector<std::string>> Keyed(const std::vector<std::vector<std::string>>& lines,
                                                      std::size_t keyFields) {
    // With keyFields 1, a line of the fields 3, i and 42 is stored under "3" with the value {i,
    // 42}. If a key comes twice, the later line replaces the earlier.
    std::map<std::string, std::vector<std::string>> result;
    for (const auto& fields : lines) {
        // A line too short to hold its key is dropped; without this the loop below would read past
        // its end.
        if (fields.size() < keyFields)
            continue;
        std::string key;
        for (std::size_t i = 0; i < keyFields; ++i)
            key += (i ? "\t" : "") + fields[i];
        result[key] = std::vector<std::string>(fields.begin() + static_cast<std::ptrdiff_t>(keyFields), fields.end());
    }
    return result;
}

// The loop variable is unsigned so that bytes from 0x80 up index the digits correctly: 0xE9 gives
// "e9", where a signed char would shift to a negative index.
std::string Hex(std::string_view bytes) {
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : bytes) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

// Reads two digits at a time, so a single digit left at the end is ignored. A pair that does not
// begin like a hexadecimal number makes stoi throw.
std::string Unhex(std::string_view hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
    return bytes;
}

// Decodes and encodes again. Bytes that are not valid UTF-8 do not survive the round trip
// unchanged, so equality is the test.
bool IsUtf8(std::string_view bytes) {
    return Utf16ToUtf8(text::Utf8ToUtf16(bytes)) == bytes;
}

// A value as the oracle script prints it; `phpHex` is PHP's string, when it
// printed one.
std::string Describe(const nodes::tables::ConstantValue& value, std::string_view phpHex = {}) {
    // Each alternative becomes a type letter, a tab and the value, so an integer 1 and a boolean
    // true stay different. Null keeps its tab with nothing behind it, which is what Join makes of
    // the two fields "n" and empty.
    struct Visitor {
        std::string operator()(std::monostate) const { return "n\t"; }
        std::string operator()(int64_t v) const { return "i\t" + std::to_string(v); }
        std::string operator()(bool v) const { return std::string("b\t") + (v ? "1" : "0"); }
        // Doubles are compared by their bits and not by a decimal text, so no rounding can hide a
        // difference. The lowest byte comes first whatever the machine's byte order: 1.0 gives
        // 000000000000f03f.
        std::string operator()(double v) const {
            uint64_t bits = std::bit_cast<uint64_t>(v);
            std::string bytes(8, '\0');
            for (int i = 0; i < 8; ++i)
                bytes[static_cast<std::size_t>(i)] = static_cast<char>(bits >> (8 * i));
            return "d\t" + Hex(bytes);
        }
        // PHP strings are bytes. Text that is UTF-8 is compared as such; bytes
        // that are not are read one character each.
        std::string operator()(const std::u16string& v) const {
            std::string utf8 = Utf16ToUtf8(v);
            // Which form to use depends on what PHP printed. The character U+00E9 is written as
            // c3a9 when PHP's bytes are UTF-8, but as the single byte e9 when they are not.
            if (IsUtf8(phpBytes) || v.empty())
                return "s\t" + Hex(utf8);
            std::string raw;
            // A character above 0xFF cannot stand for one byte and turns into a question mark.
            for (char16_t c : v)
                raw += c < 0x100 ? static_cast<char>(c) : '?';
            return "s\t" + Hex(raw);
        }
        std::string phpBytes;
    };
    // phpHex is decoded for every kind of value, though only the string case looks at the bytes.
    return std::visit(Visitor{Unhex(phpHex)}, value);
}

// Both sides of a comparison are put together here, PHP's fields and mostly our own, so they meet
// in the same form.
std::string Join(const std::vector<std::string>& fields) {
    std::string joined;
    for (const auto& field : fields)
        joined += (joined.empty() ? "" : "\t") + field;
    return joined;
}

// The report stops after 60 entries to stay readable, while the message still gives the full
// number of differences.
void ExpectNoDifferences(const std::vector<std::string>& differences, std::size_t compared) {
    std::string report;
    for (std::size_t i = 0; i < differences.size() && i < 60; ++i)
        report += differences[i] + "\n";
    EXPECT_TRUE(differences.empty()) << differences.size() << " of " << compared << " differ:\n" << report;
}

TEST(LibraryNodesOracleTest, EveryEntryOfEveryBookBuilds) {
    std::size_t books = 0, declarations = 0;
    for (const Book& book : Books()) {
        ++books;
        SCOPED_TRACE(Utf16ToUtf8(book.Name));
        const Content& content = book.Content;
        // A book may have no list of functions or constants at all, which counts the same as an
        // empty one.
        EXPECT_EQ(book.Library->Functions().size(), content.Functions ? content.Functions->size() : 0u);
        EXPECT_EQ(book.Library->Constants().size(), content.Constants ? content.Constants->size() : 0u);
        std::size_t types = 0;
        // The eight names listed here get no type node, so they are left out of the expected
        // number. Any other entry that fails to build shows up as a wrong count.
        if (content.Types)
            for (const auto& type : *content.Types)
                types += !testing::IsAnyOf(type.Name.value_or(u""), {u"self", u"static", u"parent", u"null", u"true",
                                                                     u"false", u"array", u"callable"});
        // Ends the test on a mismatch, before the loops below go through the types.
        ASSERT_EQ(book.Library->Types().size(), types);
        declarations += book.Library->Functions().size() + book.Library->Constants().size() + types;
        for (const nodes::ITypeNode* type : book.Library->Types()) {
            const auto& node = dynamic_cast<const LibraryTypeNode&>(*type);
            EXPECT_FALSE(node.Name().IsNull());
            declarations += node.OwnMethods().size() + node.OwnFields().size() + node.OwnConstants().size();
            for (const LibraryMethodNode* method : node.OwnMethods()) {
                EXPECT_EQ(method->MemberOf(), &node);
                // Every method listed on a type must also be reachable by name. The check asks for
                // some method of that name, not for this very node.
                EXPECT_NE(node.GetMethod(method->MemberName()), nullptr) << Utf16ToUtf8(method->Name().View());
            }
        }
        for (const nodes::IFunctionNode* function : book.Library->Functions())
            EXPECT_FALSE(function->Name().IsEmpty());
    }
    // The exact number of books. Adding or removing one means changing it here, and a book that
    // silently disappears is noticed.
    EXPECT_EQ(books, 168u);
    RecordProperty("declarations", static_cast<int>(declarations));
}

// Each signature is reduced to five texts on both sides. The keys sent to PHP come back at the
// front of its lines, which is how an answer finds its node again.
TEST(LibraryNodesOracleTest, SignaturesEqualReflection) {
    if (!HavePhp82())
        QV_ORACLE_UNAVAILABLE("php 8.2 CLI is not installed");
    std::vector<std::string> list;
    std::map<std::string, const nodes::tables::ITableFunction*> ours;
    for (const Book& book : Books()) {
        for (const nodes::IFunctionNode* function : book.Library->Functions()) {
            std::string key = "f\t" + Utf16ToUtf8(function->Name().View());
            // The first declaration of a name is the one compared. Later ones with the same key
            // are neither listed nor checked, here and for the methods below.
            if (ours.emplace(key, function).second)
                list.push_back(key);
        }
        for (const nodes::ITypeNode* type : book.Library->Types())
            for (const LibraryMethodNode* method : dynamic_cast<const LibraryTypeNode&>(*type).OwnMethods()) {
                // Methods that come from a doc comment are unknown to Reflection, so there is
                // nothing to compare them with.
                if (method->IsFromDocBlock())
                    continue;
                std::string key = "m\t" + Utf16ToUtf8(type->Name().View()) + "\t" + Utf16ToUtf8(method->Name().View());
                if (ours.emplace(key, method).second)
                    list.push_back(key);
            }
    }
    std::map<std::string, std::vector<std::string>> reflected;
    for (const auto& fields : RunOracle("php", "params", list)) {
        // A function's key has two parts, "f" and the name; a method's has three, "m", the type
        // and the name. Five fields follow: parameter names, count, required count, by-reference
        // flags and variadic flags. For strlen that makes seven fields: f, strlen, string, 1, 1,
        // 0, 0.
        std::size_t keyParts = !fields.empty() && fields[0] == "f" ? 2 : 3;
        // Lines of another length are not signatures and are passed over.
        if (fields.size() != keyParts + 5)
            continue;
        std::string key;
        for (std::size_t i = 0; i < keyParts; ++i)
            key += (i ? "\t" : "") + fields[i];
        reflected[key] = std::vector<std::string>(fields.begin() + static_cast<std::ptrdiff_t>(keyParts), fields.end());
    }
    // Without a lower bound, a script that failed and printed nothing would make the test pass
    // with zero comparisons.
    ASSERT_GT(reflected.size(), 3000u);
    std::size_t compared = 0;
    std::vector<std::string> differences;
    for (const auto& [key, fields] : reflected) {
        // A key that was never sent makes at() throw, so a garbled answer cannot go unnoticed.
        const nodes::tables::ITableFunction* node = ours.at(key);
        const auto* named = node->AsFunctionNode();
        std::string names, byRef, variadic;
        // The flags get one digit per parameter, in order. preg_match, whose third of five
        // parameters is by reference, gives "00100", with count 5 and required count 2.
        for (int32_t i = 0; i < node->ParamsCount(); ++i) {
            names += (i ? "," : "") + Utf16ToUtf8(named->GetParameterName(i).View());
            byRef += node->IsParamByRef(i) ? '1' : '0';
            variadic += node->IsParamVariadic(i) ? '1' : '0';
        }
        std::string mine = Join(
            {names, std::to_string(node->ParamsCount()), std::to_string(node->RequiredParamsCount()), byRef, variadic});
        ++compared;
        if (mine != Join(fields))
            differences.push_back(key + "\n    ours: " + mine + "\n    php:  " + Join(fields));
    }
    RecordProperty("compared", static_cast<int>(compared));
    std::cout << "compared " << compared << " signatures\n";
    ExpectNoDifferences(differences, compared);
}

// Constants whose value depends on the build, its libraries or the machine.
const std::set<std::string> BuildDependentConstants = {
    "PHP_VERSION",
    "PHP_RELEASE_VERSION",
    "PHP_VERSION_ID",
    "PHP_EXTRA_VERSION",
    "PHP_BINARY",
    "PHP_OS",
    "PHP_OS_FAMILY",
    "PHP_MAXPATHLEN",
    "PHP_DEBUG",
    "PHP_ZTS",
    "PHP_FD_SETSIZE",
    "DEFAULT_INCLUDE_PATH",
    "PEAR_INSTALL_DIR",
    "PEAR_EXTENSION_DIR",
    "PHP_EXTENSION_DIR",
    "PHP_PREFIX",
    "PHP_BINDIR",
    "PHP_LIBDIR",
    "PHP_DATADIR",
    "PHP_SYSCONFDIR",
    "PHP_LOCALSTATEDIR",
    "PHP_CONFIG_FILE_PATH",
    "PHP_CONFIG_FILE_SCAN_DIR",
    "PHP_SHLIB_SUFFIX",
    "PHP_MANDIR",
    "LIBXML_VERSION",
    "LIBXML_DOTTED_VERSION",
    "LIBXML_LOADED_VERSION",
    "OPENSSL_VERSION_TEXT",
    "OPENSSL_VERSION_NUMBER",
    "PCRE_VERSION",
    "ZLIB_VERSION",
    "ICONV_VERSION",
    "INTL_ICU_VERSION",
    "INTL_ICU_DATA_VERSION",
    "LIBXSLT_VERSION",
    "LIBXSLT_DOTTED_VERSION",
    "LIBEXSLT_VERSION",
    "LIBEXSLT_DOTTED_VERSION",
    "CURL_VERSION_NUM",
    "MYSQLI_CLIENT_VERSION",
    "GMP_VERSION",
    "SODIUM_LIBRARY_VERSION",
};

// Global constants go under their bare name and class constants as Type::NAME, the two forms that
// PHP's constant() accepts.
TEST(LibraryNodesOracleTest, ConstantValuesEqualConstant) {
    if (!HavePhp82())
        QV_ORACLE_UNAVAILABLE("php 8.2 CLI is not installed");
    std::vector<std::string> list;
    std::map<std::string, const nodes::tables::ITableConstant*> ours;
    for (const Book& book : Books()) {
        for (const nodes::IConstantNode* constant : book.Library->Constants()) {
            std::string key = Utf16ToUtf8(constant->Name().View());
            if (ours.emplace(key, constant).second)
                list.push_back(key);
        }
        for (const nodes::ITypeNode* type : book.Library->Types())
            for (const LibraryClassConstantNode* constant :
                 dynamic_cast<const LibraryTypeNode&>(*type).OwnConstants()) {
                std::string key = Utf16ToUtf8(type->Name().View()) + "::" + Utf16ToUtf8(constant->Name().View());
                if (ours.emplace(key, constant).second)
                    list.push_back(key);
            }
    }
    auto php = Keyed(RunOracle("php", "constants", list), 1);
    ASSERT_GT(php.size(), 1000u);
    std::size_t compared = 0, withoutValue = 0;
    std::vector<std::string> differences;
    for (const auto& [key, fields] : php) {
        // These differ between two correct PHP installations, so an unequal value would say
        // nothing about the book.
        if (BuildDependentConstants.count(key))
            continue;
        nodes::tables::ConstantValue value;
        // A constant for which the book yields no value is counted and recorded, but it is not a
        // difference.
        if (!ours.at(key)->TryGetValue(value)) {
            ++withoutValue;
            continue;
        }
        ++compared;
        // Two fields mean a type letter and a value. The value is passed on because Describe must
        // know PHP's bytes to choose the form of a string.
        std::string mine = Describe(value, fields.size() == 2 ? fields[1] : "");
        if (mine != Join(fields))
            differences.push_back(key + " ours " + mine + " php " + Join(fields));
    }
    RecordProperty("compared", static_cast<int>(compared));
    RecordProperty("without_value", static_cast<int>(withoutValue));
    ExpectNoDifferences(differences, compared);
}

TEST(LibraryNodesOracleTest, CorpusConstantLiteralsEqualPhp) {
    if (!HavePhp82())
        QV_ORACLE_UNAVAILABLE("php 8.2 CLI is not installed");
    std::vector<std::string> files = quorvale::testing::CorpusFiles();
    if (files.empty())
        QV_ORACLE_UNAVAILABLE("no PHP corpus is installed");
    // Group 1 captures the literal, which must be followed directly by a semicolon or comma. An
    // expression such as 1 + 2 is therefore not taken, nor is a double-quoted string with an
    // unescaped dollar sign, since that could interpolate. In "const A = 1, B = 2;" only A's
    // literal is found, because each match needs the word const.
    static const std::regex literal(
        R"(\bconst\s+[A-Za-z_][A-Za-z0-9_]*\s*=\s*()"
        R"([-+]?(?:0[xX][0-9a-fA-F_]+|0[bB][01_]+|0[oO]?[0-7_]+|[0-9][0-9_]*(?:\.[0-9_]*)?(?:[eE][-+]?[0-9_]+)?|\.[0-9_]+(?:[eE][-+]?[0-9_]+)?))"
        R"(|'(?:[^'\\]|\\[\s\S])*')"
        R"(|"(?:[^"\\$]|\\[\s\S])*")"
        R"(|(?:true|false|null|TRUE|FALSE|NULL|True|False|Null)))"
        R"(\s*[;,])");
    // A set, so each distinct literal is evaluated once however often the corpus uses it.
    std::set<std::string> texts;
    for (const std::string& file : files) {
        // Line by line: a constant's literal is on the line of its name.
        std::ifstream in(file, std::ios::binary);
        for (std::string line; std::getline(in, line);) {
            // A cheap search that keeps the expensive expression away from most lines.
            if (line.find("const") == std::string::npos)
                continue;
            for (auto it = std::sregex_iterator(line.begin(), line.end(), literal); it != std::sregex_iterator(); ++it)
                texts.insert((*it)[1].str());
        }
    }
    // Fixes the order in which the literals are sent, because the script answers with a position
    // in the list and not with the text. They are sent as hex, so a tab or quote inside a literal
    // cannot break the line format.
    std::vector<std::string> ordered(texts.begin(), texts.end()), list;
    for (const std::string& text : ordered)
        list.push_back(Hex(text));
    auto php = Keyed(RunOracle("php", "eval", list), 1);
    ASSERT_GT(php.size(), 500u);
    std::size_t compared = 0;
    std::vector<std::string> differences;
    for (const auto& [index, fields] : php) {
        const std::string& text = ordered.at(std::stoul(index));
        nodes::tables::ConstantValue value;
        // Unlike in the constants test, a literal that yields no value is not skipped. It is
        // compared as "(none)" and reported.
        std::string mine = LibraryConstantNode::TryGetValue(text::Utf8ToUtf16(text), value)
                               ? Describe(value, fields.size() == 2 ? fields[1] : "")
                               : "(none)";
        ++compared;
        if (mine != Join(fields))
            differences.push_back(text + " ours " + mine + " php " + Join(fields));
    }
    RecordProperty("literals", static_cast<int>(compared));
    ExpectNoDifferences(differences, compared);
}

std::string PhpWasm(const std::string& version) {
    return quorvale::testing::PhpWasmCommand(version);
}

// Book names that are parts of the core and the standard extension rather
// than extensions of their own.
const std::set<std::string> CoreBooks = {"default", "filesystem", "info",   "network", "stream",
                                         "url",     "password",   "hrtime", "mail"};
// Functions of the standard extension that exist only when PHP is configured
// with them (System V IPC keys, the mhash emulation); the wasm builds are not.
const std::set<std::string> BuildOptionFunctions = {
    "ftok", "mhash", "mhash_count", "mhash_get_block_size", "mhash_get_hash_name", "mhash_keygen_s2k"};

// Compares only what every tested build can answer for. A function missing because its extension
// was not compiled in would look the same as one missing from that PHP version.
TEST(LibraryNodesOracleTest, AvailabilityAgreesWithEachPhpVersion) {
    const std::vector<std::string> versions = {"7.4", "8.0", "8.1", "8.2", "8.3", "8.4", "8.5"};
    if (PhpWasm("8.5").empty())
        QV_ORACLE_UNAVAILABLE("@php-wasm/cli is not installed under tools/node");
    // Extensions present in every build.
    std::set<std::string> everywhere;
    // Narrows the set down to the extensions that every version has loaded.
    for (std::size_t i = 0; i < versions.size(); ++i) {
        std::set<std::string> loaded;
        for (const auto& fields : RunOracle(PhpWasm(versions[i]), "extensions", {}))
            if (!fields.empty())
                loaded.insert(fields[0]);
        ASSERT_FALSE(loaded.empty()) << versions[i];
        // The first version has to fill the set; intersecting with the initial empty one would
        // leave nothing.
        if (i == 0) {
            everywhere = std::move(loaded);
        } else {
            std::set<std::string> both;
            for (const auto& name : everywhere)
                if (loaded.count(name))
                    both.insert(name);
            everywhere = std::move(both);
        }
    }
    std::vector<std::string> list;
    std::map<std::string, const BaseLibraryNode*> ours;
    for (const Book& book : Books()) {
        std::string name = Utf16ToUtf8(book.Name);
        // Core books are let through by name, since PHP lists no extension of their own for them.
        if (!everywhere.count(name) && !CoreBooks.count(name))
            continue;
        for (const nodes::IFunctionNode* function : book.Library->Functions()) {
            std::string key = "f\t" + Utf16ToUtf8(function->Name().View());
            // The exclusion is tested first, so a skipped function enters neither the map nor the
            // list.
            if (!BuildOptionFunctions.count(Utf16ToUtf8(function->Name().View())) &&
                ours.emplace(key, dynamic_cast<const BaseLibraryNode*>(function)).second)
                list.push_back(key);
        }
        for (const nodes::ITypeNode* type : book.Library->Types()) {
            std::string key = "c\t" + Utf16ToUtf8(type->Name().View());
            // The prefixes "c" and "f" keep a class and a function of the same name apart.
            if (ours.emplace(key, dynamic_cast<const BaseLibraryNode*>(type)).second)
                list.push_back(key);
        }
    }
    ASSERT_GT(list.size(), 1000u);
    std::size_t compared = 0;
    std::vector<std::string> differences;
    for (const std::string& version : versions) {
        // The whole list is checked once per version, with the target platform set to the version
        // that PHP process runs.
        nodes::environments::PhpEnvironmentId target;
        target.PhpVersion = text::Version::TryParse(text::Utf8ToUtf16(version));
        for (const auto& fields : RunOracle(PhpWasm(version), "exists", list)) {
            if (fields.size() != 3)
                continue;
            std::string key = fields[0] + "\t" + fields[1];
            std::u16string since;
            int32_t status = ours.at(key)->CheckTargetPlatform(target, since);
            // Deprecated still means present: each() is deprecated in PHP 7.4 but exists there,
            // and is gone in 8.0. Every other status counts as not available.
            bool available =
                status == nodes::INodePlatform::NoRestriction || status == nodes::INodePlatform::DeprecatedInVersion;
            ++compared;
            // PHP prints 1 for an entry that exists. The message adds our status and the version
            // text from CheckTargetPlatform, so a wrong range in a book can be read off the
            // report.
            if (available != (fields[2] == "1"))
                differences.push_back(version + " " + fields[1] + ": ours " + std::to_string(status) + " " +
                                      Utf16ToUtf8(since) + ", php " + fields[2]);
        }
    }
    std::cout << "compared " << compared << " entries over " << versions.size() << " versions, " << differences.size()
              << " differ\n";
    ExpectNoDifferences(differences, compared);
}

} // namespace
} // namespace quorvale::php::library
