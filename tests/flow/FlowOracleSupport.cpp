/*
 * Runs PHP fixtures through the php command and sorts what they print by fixture. RunAll writes a
 * driver and one file per source into a folder that lives as long as its PhpFixtures object, then
 * passes the paths to RunPhp. The driver prints a numbered heading before each fixture, and
 * SplitOutput groups the lines by it.
 */
#include "FlowOracleSupport.h"

#include "../ScriptOutput.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace quorvale::php::controlflow::analysis::testing {

namespace fs = std::filesystem;

bool PhpAvailable() {
    // PHP 8.2 gives 8 * 10 + 2 = 82 and exits with 0; a missing command also yields false.
    return std::system("php -n -r 'exit(PHP_MAJOR_VERSION * 10 + PHP_MINOR_VERSION == 82 ? 0 : 1);'") == 0;
}

std::string RunPhp(const std::string& arguments) {
    return quorvale::testing::ReadCommandOutput("php -n " + arguments + " 2>&1");
}

int32_t LineOf(std::u16string_view text, int32_t offset) {
    int32_t line = 1;
    for (int32_t i = 0; i < offset && static_cast<std::size_t>(i) < text.size(); ++i)
        line += text[static_cast<std::size_t>(i)] == u'\n';
    return line;
}

PhpFixtures::PhpFixtures() : Folder(fs::temp_directory_path() / ("qv-flow-oracle-" + std::to_string(::getpid()))) {
    fs::create_directories(Folder);
}

PhpFixtures::~PhpFixtures() {
    std::error_code ec;
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    fs::remove_all(Folder, ec);
}

std::string PhpFixtures::RunAll(const std::vector<std::string>& sources, const std::string& prelude, bool ownScope) {
    std::string driver =
        "<?php function var_export_line($l, $v) { echo $l, ':', var_export($v, true), \"\\n\"; }\n" + prelude + "\n";
    // Including from a function gives each fixture fresh local variables.
    if (ownScope)
        driver += "function qv_include_fixture($qvFixture) { include $qvFixture; }\n";
    driver += "foreach (array_slice($argv, 1) as $i => $f) { echo '#', $i, \"\\n\"; try { ";
    driver += ownScope ? "qv_include_fixture($f);" : "include $f;";
    driver += " } catch (Throwable $t) { echo get_class($t), \"\\n\"; } }";
    // The temporary stream closes at the end of this statement, so the file is complete before PHP
    // starts.
    std::ofstream(Folder / "driver.php", std::ios::binary) << driver;
    std::string arguments = "'" + (Folder / "driver.php").string() + "'";
    for (std::size_t i = 0; i < sources.size(); ++i) {
        std::ofstream(PathOf(i), std::ios::binary) << sources[i];
        arguments += " '" + PathOf(i) + "'";
    }
    return RunPhp(arguments);
}

std::string PhpFixtures::PathOf(std::size_t index) const {
    return (Folder / ("f" + std::to_string(index) + ".php")).string();
}

std::map<int, std::vector<std::string>> SplitOutput(const std::string& output) {
    std::map<int, std::vector<std::string>> lines;
    // Output before the first heading is filed under -1.
    int current = -1;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] == '#')
            current = std::stoi(line.substr(1));
        else
            lines[current].push_back(line);
    }
    return lines;
}

} // namespace quorvale::php::controlflow::analysis::testing
