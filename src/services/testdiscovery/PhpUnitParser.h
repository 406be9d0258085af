// The test suites of a PHPUnit configuration file: the files and folders
// each suite names, and which suites hold a given test file.
#pragma once

#include "services/testdiscovery/TestFiles.h"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace quorvale::php::testadapter::phpunit {

/// A folder of a suite: the PHP files below it whose names start with the
/// prefix and whose paths end with the suffix (both ignoring case).
struct TestSuiteDirectory {
    /// An empty path fails naming "path".
    TestSuiteDirectory(std::u16string path, std::u16string prefix = {}, std::u16string suffix = std::u16string(DefaultSuffix));

    static constexpr std::u16string_view DefaultSuffix = u"test.php";

    std::u16string Path;
    std::u16string Prefix;
    std::u16string Suffix;
};

struct PhpUnitTestSuite {
    std::u16string Name;
    /// In the order the configuration names them, each once.
    std::vector<std::u16string> Files;
    std::vector<TestSuiteDirectory> Directories;

    bool HasFile(std::u16string_view path) const;
    void AddFile(std::u16string path);

private:
    std::unordered_set<std::u16string> fileSet_;
};

class PhpUnitParser {
public:
    PhpUnitParser() = delete;

    /// The most a configuration file may hold; a larger one fails as
    /// malformed XML does.
    static constexpr int64_t MaxConfigurationBytes = 4 * 1024 * 1024;

    /// The suites with at least one file or folder; none for a missing
    /// file. XML that is not well formed fails with a
    /// `TestDiscoveryException`. `bootstrap` gets the absolute bootstrap
    /// path when the configuration names one.
    static std::vector<PhpUnitTestSuite> GetTestSuites(std::u16string_view configurationPath,
                                                       std::optional<std::u16string>& bootstrap,
                                                       const ITestFiles& files = LocalTestFiles::Instance());
    /// The suites that hold the file: by name, or below one of their
    /// folders (either separator) with the folder's suffix.
    static std::vector<const PhpUnitTestSuite*> FindTestSuites(std::u16string_view path,
                                                               const std::vector<PhpUnitTestSuite>& suites);

    /// `relative` taken from `folder` unless it is absolute, with "." and
    /// ".." parts resolved.
    static std::u16string Combine(std::u16string_view folder, std::u16string_view relative);
    /// The folder of a path ("" for a bare name).
    static std::u16string FolderOf(std::u16string_view path);
};

} // namespace quorvale::php::testadapter::phpunit
