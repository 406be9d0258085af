// Oracle tests ask real tools through a shell command and read what they print.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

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

/// Runs a PHP oracle script over files `first` to `first + count - 1` of
/// `files`, handed to it as a list file (one path a line, written to `list`).
/// Such a script prints per file "@ <index>" when it read the file or
/// "! <index> <message>" when it could not, then the file's data lines: each
/// header goes to `onFile(first + index, read)`, each data line (its fields
/// after the first character) to `onLine(first + index, kind, fields)`.
template <class OnFile, class OnLine>
void RunPhpListScript(const std::filesystem::path& script, const std::vector<std::string>& files, std::size_t first,
                      std::size_t count, const std::filesystem::path& list, OnFile onFile, OnLine onLine) {
    {
        std::ofstream listing(list);
        for (std::size_t i = first; i < first + count; ++i)
            listing << files[i] << '\n';
    }
    std::istringstream lines(ReadCommandOutput("php -d memory_limit=-1 '" + script.string() + "' '" + list.string() +
                                               "' </dev/null 2>/dev/null"));
    bool inFile = false;
    std::size_t current = 0;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        char kind = 0;
        fields >> kind;
        if (kind == '@' || kind == '!') {
            std::size_t index = 0;
            fields >> index;
            inFile = index < count;
            current = first + index;
            if (inFile)
                onFile(current, kind == '@');
        } else if (inFile) {
            onLine(current, kind, fields);
        }
    }
}

/// Runs the programs of `files` in one `interpreter` process through
/// `script` (`tools/oracles/run_programs.php`; the list is written to
/// `list`): per program index, everything it printed as the JSON text of
/// one string.
inline std::map<std::size_t, std::string> RunProgramList(const std::string& interpreter,
                                                         const std::filesystem::path& script,
                                                         const std::filesystem::path& list,
                                                         const std::vector<std::string>& files) {
    {
        std::ofstream listing(list);
        for (const std::string& file : files)
            listing << file << '\n';
    }
    std::istringstream lines(ReadCommandOutput(interpreter + " '" + script.string() + "' '" + list.string() +
                                               "' </dev/null 2>/dev/null"));
    std::map<std::size_t, std::string> outputs;
    std::size_t current = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("@ "))
            current = std::stoul(line.substr(2));
        else if (line.starts_with("= "))
            outputs[current] = line.substr(2);
    }
    return outputs;
}

} // namespace quorvale::testing
