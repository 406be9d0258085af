// Running PHP 8.2 (Debian's CLI) over a set of fixtures in one process, as the
// flow oracles do: one start for the whole set, each fixture's output after
// a line "#<index>".
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace quorvale::php::controlflow::analysis::testing {

/// Whether `php` is PHP 8.2.
bool PhpAvailable();

/// What `php -n <arguments>` prints, standard error included.
std::string RunPhp(const std::string& arguments);

/// The 1-based line of a UTF-16 offset.
int32_t LineOf(std::u16string_view text, int32_t offset);

/// A scratch folder for one run's fixtures, removed afterwards.
struct PhpFixtures {
    std::filesystem::path Folder;
    PhpFixtures();
    ~PhpFixtures();
    PhpFixtures(const PhpFixtures&) = delete;
    PhpFixtures& operator=(const PhpFixtures&) = delete;

    /// Writes the files and runs them in one PHP process, each after a line
    /// "#<index>", and gives the output. `prelude` is PHP code (no open tag)
    /// the driver runs first; a fixture that throws prints the class of what
    /// it threw. With `ownScope` each fixture's global code runs inside a
    /// function of its own, so no fixture sees another's variables.
    std::string RunAll(const std::vector<std::string>& sources, const std::string& prelude = {}, bool ownScope = false);
    std::string PathOf(std::size_t index) const;
};

/// Output lines per fixture index.
std::map<int, std::vector<std::string>> SplitOutput(const std::string& output);

} // namespace quorvale::php::controlflow::analysis::testing
