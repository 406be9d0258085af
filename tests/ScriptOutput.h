// Oracle tests ask real tools through a shell command and read what they print.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace quorvale::testing {

/// Everything the command writes to standard output ("" when it cannot start).
inline std::string ReadCommandOutput(const std::string& command) {
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[65536];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, n);
        ::pclose(pipe);
    }
    return output;
}

/// Runs a Node.js script with one input file beside it, in a folder of its own
/// that is removed afterwards, and gives back what the script printed.
inline std::string RunNodeScript(const std::string& tag, const std::string& script, const std::string& input) {
    auto dir = std::filesystem::temp_directory_path() / ("qv-" + tag + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "oracle.js") << script;
    std::ofstream(dir / "input.json") << input;
    std::string output =
        ReadCommandOutput("node " + (dir / "oracle.js").string() + " " + (dir / "input.json").string());
    std::filesystem::remove_all(dir);
    return output;
}

} // namespace quorvale::testing
