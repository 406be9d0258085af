// The layering of the house, checked over the include lines of src/: the model
// knows no wire (no protocol, JSON-RPC, services or server), and the feature
// areas know no JSON-RPC and no server. The thread pool, cancellation, URIs
// and JSON come from the support area, positions in text terms from the text
// area.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct AreaRule {
    const char* area;
    std::vector<std::string> forbidden; // first folder of an include path
};

const std::vector<AreaRule>& Rules() {
    static const std::vector<AreaRule> rules{
        {"types", {"protocol", "jsonrpc", "services", "server"}},
        {"nodes", {"protocol", "jsonrpc", "services", "server"}},
        {"library", {"protocol", "jsonrpc", "services", "server"}},
        {"project", {"protocol", "jsonrpc", "services", "server"}},
        {"flow", {"protocol", "jsonrpc", "services", "server"}},
        {"codesense", {"jsonrpc", "server"}},
        {"refactoring", {"jsonrpc", "server"}},
        {"formatter", {"jsonrpc", "server"}},
        {"frameworks", {"jsonrpc", "server"}},
        {"support",
         {"syntax", "parser", "blade", "phpdoc", "jsonrpc", "protocol", "types", "nodes", "library", "project", "flow",
          "codesense", "services", "refactoring", "formatter", "frameworks", "pcre", "server", "app"}},
    };
    return rules;
}

// Every "area/..." include of a file that the area's rule forbids, as
// "file:line: text".
std::vector<std::string> Violations(const fs::path& file, const std::string& shown, const AreaRule& rule) {
    static const std::regex include(R"(^\s*#\s*include\s*["<]([A-Za-z0-9_]+)/)");
    std::vector<std::string> found;
    std::ifstream in(file);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::smatch m;
        if (!std::regex_search(line, m, include))
            continue;
        for (const auto& area : rule.forbidden)
            if (m[1].str() == area)
                found.push_back(shown + ":" + std::to_string(number) + ": " + line);
    }
    return found;
}

std::vector<std::string> AreaViolations(const fs::path& src, const AreaRule& rule) {
    std::vector<std::string> found;
    fs::path dir = src / rule.area;
    if (!fs::is_directory(dir))
        return found;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (!entry.is_regular_file())
            continue;
        auto ext = entry.path().extension();
        if (ext != ".h" && ext != ".cpp" && ext != ".inc" && ext != ".hpp")
            continue;
        auto more = Violations(entry.path(), fs::relative(entry.path(), src.parent_path()).string(), rule);
        found.insert(found.end(), more.begin(), more.end());
    }
    return found;
}

TEST(AreaIncludesTest, NoAreaIncludesWhatItMustNotKnow) {
    fs::path src = fs::path(QV_SOURCE_DIR) / "src";
    ASSERT_TRUE(fs::is_directory(src / "nodes")) << src;
    for (const auto& rule : Rules()) {
        auto found = AreaViolations(src, rule);
        std::string list;
        for (const auto& v : found)
            list += "\n  " + v;
        EXPECT_TRUE(found.empty()) << "src/" << rule.area << " includes an area it must not know:" << list;
    }
}

// The scan itself: a file with a forbidden include is found, with quotes or
// angle brackets and spaces after '#', while names that merely start alike
// ("protocolish/") and comments are not.
TEST(AreaIncludesTest, ScanFindsForbiddenIncludesOnly) {
    fs::path dir = fs::temp_directory_path() / ("qv-area-includes-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::path file = dir / "Probe.h";
    {
        std::ofstream out(file);
        out << "#include \"text/Span.h\"\n"
               "#include \"protocol/Range.h\"\n"
               "#  include <jsonrpc/RpcRequest.h>\n"
               "#include \"protocolish/Thing.h\"\n"
               "// #include \"jsonrpc/Commented.h\"\n"
               "#include \"support/ThreadPool.h\"\n";
    }
    AreaRule rule{"probe", {"protocol", "jsonrpc"}};
    auto found = Violations(file, "Probe.h", rule);
    fs::remove_all(dir);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], "Probe.h:2: #include \"protocol/Range.h\"");
    EXPECT_EQ(found[1], "Probe.h:3: #  include <jsonrpc/RpcRequest.h>");
}

} // namespace
