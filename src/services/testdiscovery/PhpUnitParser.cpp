/*
 * Reads a PHPUnit XML configuration into test suites and tells which suites a source path belongs
 * to. `GetTestSuites` resolves files and folders against the configuration's folder through
 * `Combine`, so the stored paths are absolute and normalised, and it expands folder patterns on
 * disk at that moment. `FindTestSuites` later compares text only, so its caller has to pass paths
 * in the same form. A configuration without a size gives no suites, while an oversized or
 * malformed one throws.
 */
#include "services/testdiscovery/PhpUnitParser.h"

#include "text/Exceptions.h"
#include "text/Unicode.h"
#include "text/Utf.h"

#include <algorithm>
#include <filesystem>
#include <fnmatch.h>
#include <pugixml.hpp>

namespace quorvale::php::testadapter::phpunit {

namespace {

// Text made up solely of the given characters gives an empty string, which callers use to skip
// blank entries.
std::u16string Trim(std::u16string_view text, std::u16string_view characters = u" \t\r\n") {
    const std::size_t start = text.find_first_not_of(characters);
    if (start == std::u16string_view::npos)
        return {};
    const std::size_t end = text.find_last_not_of(characters);
    return std::u16string(text.substr(start, end - start + 1));
}

std::u16string FromXml(const char* value) { return text::Utf8ToUtf16(value ? value : ""); }

/// Every folder below `root` (links followed, each folder once by identity,
/// never a link back to an ancestor) whose path relative to the root
/// matches `pattern`: by the whole relative path when the pattern has a
/// separator, else by the folder's own name.
void MatchFolders(const ITestFiles& files, const std::u16string& root, const std::string& pattern,
                  std::vector<std::u16string>& matched) {
    const bool byPath = pattern.find('/') != std::string::npos;
    struct Pending {
        std::u16string Path;
        std::u16string Relative;
    };
    std::vector<Pending> stack{{root, {}}};
    // Identities are remembered instead of paths, because a link cycle yields ever new paths to
    // the same folder. The root goes in first so that a link back to it is skipped.
    std::vector<ITestFiles::FolderIdentity> seen;
    if (auto identity = files.Identify(root))
        seen.push_back(*identity);
    while (!stack.empty()) {
        Pending folder = std::move(stack.back());
        stack.pop_back();
        std::vector<ITestFiles::Entry> entries = files.List(folder.Path);
        std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.Name < b.Name; });
        // Pushed in reverse so the walk visits names in order.
        for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
            if (!entry->IsFolder)
                continue;
            std::u16string path = folder.Path + u"/" + entry->Name;
            const auto identity = files.Identify(path);
            // A folder that cannot be identified is left out together with everything below it.
            if (!identity || std::find(seen.begin(), seen.end(), *identity) != seen.end())
                continue;
            seen.push_back(*identity);
            std::u16string relative = folder.Relative.empty() ? entry->Name : folder.Relative + u"/" + entry->Name;
            const std::string subject = text::Utf16ToUtf8(byPath ? relative : entry->Name);
            if (::fnmatch(pattern.c_str(), subject.c_str(), byPath ? FNM_PATHNAME : 0) == 0)
                matched.push_back(path);
            // Matched folders are walked as well, so a match nested inside another match is also
            // listed.
            stack.push_back({std::move(path), std::move(relative)});
        }
    }
    // Matches were appended in reverse name order within each folder; this sort gives the result
    // its order.
    std::sort(matched.begin(), matched.end());
}

std::u16string WithoutTrailingSeparators(std::u16string path) {
    // Stopping at one character keeps a bare "/" from becoming empty, which `TestSuiteDirectory`
    // would reject.
    while (path.size() > 1 && path.back() == u'\\')
        path.pop_back();
    while (path.size() > 1 && path.back() == u'/')
        path.pop_back();
    return path;
}

} // namespace

// An empty path is refused because it would count as a prefix of every absolute path in
// `FindTestSuites`.
TestSuiteDirectory::TestSuiteDirectory(std::u16string path, std::u16string prefix, std::u16string suffix)
    : Path(std::move(path)), Prefix(std::move(prefix)), Suffix(std::move(suffix)) {
    if (Path.empty())
        throw ArgumentException("path", "A test suite folder needs a path.");
}

bool PhpUnitTestSuite::HasFile(std::u16string_view path) const { return fileSet_.contains(std::u16string(path)); }

// The set filters out repeats while `Files` keeps the order of first insertion. The set takes a
// copy, so the path can still be moved afterwards.
void PhpUnitTestSuite::AddFile(std::u16string path) {
    if (fileSet_.insert(path).second)
        Files.push_back(std::move(path));
}

// A path without a separator gives an empty folder, which `Combine` then resolves against the
// current directory.
std::u16string PhpUnitParser::FolderOf(std::u16string_view path) {
    const std::size_t slash = path.find_last_of(u"/\\");
    return slash == std::u16string_view::npos ? std::u16string() : std::u16string(path.substr(0, slash));
}

// Normalisation is lexical and follows no links: "/app/tests" with "../src/" gives "/app/src". An
// absolute second argument ignores the folder.
std::u16string PhpUnitParser::Combine(std::u16string_view folder, std::u16string_view relative) {
    std::filesystem::path path(text::Utf16ToUtf8(relative));
    if (!path.is_absolute())
        path = std::filesystem::path(text::Utf16ToUtf8(folder)) / path;
    if (!path.is_absolute())
        path = std::filesystem::absolute(path);
    std::string normal = path.lexically_normal().string();
    while (normal.size() > 1 && normal.back() == '/')
        normal.pop_back();
    return text::Utf8ToUtf16(normal);
}

std::vector<PhpUnitTestSuite> PhpUnitParser::GetTestSuites(std::u16string_view configurationPath,
                                                           std::optional<std::u16string>& bootstrap,
                                                           const ITestFiles& files) {
    bootstrap.reset();
    std::vector<PhpUnitTestSuite> suites;
    const std::optional<int64_t> size = files.FileSize(configurationPath);
    if (!size)
        return suites;
    const std::string name = text::Utf16ToUtf8(configurationPath);
    // The size is tested before reading, so an oversized file is not loaded into memory.
    if (*size > MaxConfigurationBytes)
        throw TestDiscoveryException("The configuration '" + name + "' is larger than " +
                                     std::to_string(MaxConfigurationBytes) + " bytes.");
    const std::string bytes = files.ReadBytes(configurationPath);
    pugi::xml_document document;
    // The default options read no document type and expand no entities but
    // the five of XML itself, so a configuration cannot pull in other files.
    const pugi::xml_parse_result parsed = document.load_buffer(bytes.data(), bytes.size());
    if (!parsed)
        throw TestDiscoveryException("The configuration '" + name + "' is not well-formed XML: " +
                                     parsed.description() + " at offset " + std::to_string(parsed.offset) + ".");
    // Combining with "." just normalises the folder: "/app/phpunit.xml" gives "/app".
    const std::u16string folder = Combine(FolderOf(configurationPath), u".");
    if (const pugi::xml_attribute attribute = document.document_element().attribute("bootstrap"))
        bootstrap = Combine(folder, FromXml(attribute.value()));

    for (const pugi::xpath_node& found : document.select_nodes("//phpunit/testsuites/testsuite")) {
        const pugi::xml_node element = found.node();
        PhpUnitTestSuite suite;
        suite.Name = Trim(FromXml(element.attribute("name").value()));
        for (const pugi::xml_node child : element.children()) {
            if (child.type() != pugi::node_element)
                continue;
            const std::string_view tag = child.name();
            if (tag == "file") {
                const std::u16string file = Trim(FromXml(child.child_value()));
                // Patterns are expanded for folders alone; a file entry with an asterisk is
                // skipped.
                if (!file.empty() && file.find(u'*') == std::u16string::npos)
                    suite.AddFile(Combine(folder, file));
            } else if (tag == "directory") {
                const std::u16string prefix = Trim(FromXml(child.attribute("prefix").value()));
                const pugi::xml_attribute suffixAttribute = child.attribute("suffix");
                // The default stands in for an absent attribute; one that is present but blank
                // stays empty.
                const std::u16string suffix = suffixAttribute ? Trim(FromXml(suffixAttribute.value()))
                                                              : std::u16string(TestSuiteDirectory::DefaultSuffix);
                std::u16string text = Trim(FromXml(child.child_value()), u" \t/");
                if (text.empty())
                    continue;
                if (text.find(u'*') == std::u16string::npos) {
                    suite.Directories.emplace_back(WithoutTrailingSeparators(Combine(folder, text)), prefix, suffix);
                    continue;
                }
                while (text.starts_with(u"./"))
                    text.erase(0, 2);
                std::vector<std::u16string> matched;
                MatchFolders(files, folder, text::Utf16ToUtf8(text), matched);
                // Each matched folder becomes its own entry with the same prefix and suffix; a
                // pattern that matches nothing adds none.
                for (std::u16string& path : matched)
                    suite.Directories.emplace_back(std::move(path), prefix, suffix);
            }
        }
        // A suite left with neither files nor folders is dropped, so a configured name can be
        // absent from the result.
        if (!suite.Files.empty() || !suite.Directories.empty())
            suites.push_back(std::move(suite));
    }
    return suites;
}

// The pointers refer into `suites`, which must outlive them and stay unmodified. A path held by
// several suites returns each of them, in their order.
std::vector<const PhpUnitTestSuite*> PhpUnitParser::FindTestSuites(std::u16string_view path,
                                                                   const std::vector<PhpUnitTestSuite>& suites) {
    std::vector<const PhpUnitTestSuite*> found;
    for (const PhpUnitTestSuite& suite : suites) {
        bool holds = suite.HasFile(path);
        // Folders are tried only when the file is not listed by name, up to the first that holds
        // it. The length test comes first so that the character after the folder can be read;
        // requiring a separator there keeps "/app/tests" from claiming "/app/tests2/ATest.php".
        for (std::size_t i = 0; !holds && i < suite.Directories.size(); ++i) {
            const TestSuiteDirectory& directory = suite.Directories[i];
            // Either separator follows the folder: configurations are written
            // on both kinds of systems.
            holds = path.size() > directory.Path.size() && text::StartsWithIgnoreAsciiCase(path, directory.Path) &&
                    (path[directory.Path.size()] == u'/' || path[directory.Path.size()] == u'\\') &&
                    text::EndsWithIgnoreAsciiCase(path, directory.Suffix);
        }
        if (holds)
            found.push_back(&suite);
    }
    return found;
}

} // namespace quorvale::php::testadapter::phpunit
