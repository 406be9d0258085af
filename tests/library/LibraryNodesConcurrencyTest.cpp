// A built library node read by several threads at once: lookups, texts,
// links, values and types, each thread with its own type table.
#include "LibraryNodesSupport.h"

#include "library/manual/ManualProvider.h"
#include "types/TypeRefContext.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace quorvale::php::library {
namespace {

// The library is complete before the first thread starts and is shared through a pointer to const.
// The lambdas capture it and the counter by reference, which is sound because all threads are
// joined before either goes out of scope.
TEST(LibraryNodesConcurrencyTest, ThreadsReadOneBuiltLibrary) {
    auto content = manual::ManualProvider::GetManual(u"default");
    ASSERT_TRUE(content.has_value());
    std::shared_ptr<const LibraryNode> library = testing::BuildLibrary(*content);
    std::atomic<std::size_t> answers{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&library, &answers] {
            // Types are added to the table during the queries, so each thread needs its own.
            controlflow::typeref::TypeRefContext table;
            std::size_t local = 0;
            // The later rounds repeat the same questions, so a thread can ask for something again
            // while another asks for it the first time.
            for (int round = 0; round < 3; ++round) {
                for (const nodes::IFunctionNode* function : library->Functions()) {
                    const auto& node = dynamic_cast<const BaseLibraryNode&>(*function);
                    local += !node.Summary().IsNull();
                    local += !node.F1HelpUrl().IsNull();
                    std::u16string uri;
                    int32_t anchor = 0;
                    local += node.TryGetUri(uri, anchor);
                    // Parameter 0 exists only if the function has parameters.
                    if (function->ParamsCount() > 0)
                        local += !function->GetExpectedParamType(table, 0, nullptr).IsVoid();
                }
                for (const nodes::IConstantNode* constant : library->Constants()) {
                    nodes::tables::ConstantValue value;
                    local += constant->TryGetValue(value);
                }
                for (const nodes::ITypeNode* type : library->Types()) {
                    for (const auto& method : type->Methods())
                        local += type->GetMethod(method->MemberName()) != nullptr;
                    local += !library->GetOrAdd(type->Name().View()).IsNull();
                }
            }
            answers += local;
        });
    }
    for (auto& thread : threads)
        thread.join();
    // The joins above make the total final. The lower bound shows that the loops did real work and
    // did not just run over empty lists.
    EXPECT_GT(answers.load(), 1000u);
}

} // namespace
} // namespace quorvale::php::library
