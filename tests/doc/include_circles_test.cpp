// The house's rule that no two units (a header with its source file) include each other,
// directly or through others: the includes of src/ read as a graph of units, which must have no
// circle.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace talvek {
namespace {

namespace fs = std::filesystem;

using Graph = std::map<std::string, std::set<std::string>>;

// "console/display" for src/console/display.hpp and src/console/display.cpp.
std::string unit_of(const std::string& path) { return path.substr(0, path.rfind('.')); }

Graph unit_graph() {
    const fs::path src = fs::path(__FILE__).parent_path().parent_path().parent_path() / "src";
    const std::regex include(R"re(^\s*#include "([^"]+)")re");
    Graph graph;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        const auto extension = entry.path().extension();
        if (extension != ".hpp" && extension != ".cpp") continue;
        const std::string unit = unit_of(fs::relative(entry.path(), src).generic_string());
        graph[unit];
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);) {
            std::smatch match;
            if (std::regex_search(line, match, include) && unit_of(match[1]) != unit) graph[unit].insert(unit_of(match[1]));
        }
    }
    return graph;
}

// A circle through the graph as the units on it, or nothing.
std::vector<std::string> find_circle(const Graph& graph) {
    std::map<std::string, int> state;  // 1 on the path, 2 done
    std::vector<std::string> path;
    std::vector<std::string> circle;
    const std::function<bool(const std::string&)> visit = [&](const std::string& unit) {
        state[unit] = 1;
        path.push_back(unit);
        const auto edges = graph.find(unit);
        if (edges != graph.end()) {
            for (const auto& next : edges->second) {
                if (graph.count(next) == 0) continue;
                if (state[next] == 1) {
                    circle.assign(std::find(path.begin(), path.end(), next), path.end());
                    return true;
                }
                if (state[next] == 0 && visit(next)) return true;
            }
        }
        path.pop_back();
        state[unit] = 2;
        return false;
    };
    for (const auto& [unit, edges] : graph) {
        if (state[unit] == 0 && visit(unit)) return circle;
    }
    return {};
}

TEST(TheHouse, NoTwoUnitsIncludeEachOther) {
    const Graph graph = unit_graph();
    ASSERT_GT(graph.size(), 50u) << "the sources were not found";
    std::string shown;
    for (const auto& unit : find_circle(graph)) shown += unit + " -> ";
    EXPECT_TRUE(shown.empty()) << shown;
}

}  // namespace
}  // namespace talvek
