// One test method found by test discovery.
#pragma once

#include "support/JsonMember.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvale::languageserver::protocol::custom {

struct TestCaseResult {
    std::optional<std::u16string> SuiteName;
    /// The fully qualified name of the class declaring the method.
    std::optional<std::u16string> ClassName;
    /// The URI of the class's file, or the test's own file when not found.
    std::optional<std::u16string> ClassFileName;
    std::optional<std::u16string> MethodName;
    /// The URI of the file holding the test.
    std::optional<std::u16string> FileName;
    int32_t LineNumber = 0;
    std::optional<std::vector<std::u16string>> Groups;

    static constexpr auto JsonMembers() {
        return std::tuple{jsonrpc::Member("suitename", &TestCaseResult::SuiteName),
                          jsonrpc::Member("classname", &TestCaseResult::ClassName),
                          jsonrpc::Member("classfile", &TestCaseResult::ClassFileName),
                          jsonrpc::Member("fnname", &TestCaseResult::MethodName),
                          jsonrpc::Member("file", &TestCaseResult::FileName),
                          jsonrpc::Member("line", &TestCaseResult::LineNumber),
                          jsonrpc::Member("groups", &TestCaseResult::Groups, jsonrpc::Omit::WhenNull)};
    }
};

} // namespace quorvale::languageserver::protocol::custom
