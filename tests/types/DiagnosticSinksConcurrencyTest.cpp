// Pooled sinks and the no-return flags of one declaration under many threads.
#include "parser/CodeSourceUnit.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/ast/Statements.h"
#include "types/NoReturnsFlagsProperty.h"
#include "types/errors/CommonErrorSink.h"
#include "types/errors/Err.h"
#include "types/errors/ErrorSink.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

namespace {

using namespace quorvale::php;
using controlflow::analysis::errors::CommonError;
using controlflow::analysis::errors::Err;
using controlflow::analysis::errors::ErrorSink;
using controlflow::analysis::helpers::CommonErrorSinkPool;
using controlflow::analysis::helpers::NoReturnsFlagsProperty;

TEST(DiagnosticSinksConcurrencyTest, SixteenThreadsShareSinksAndOneFlagsObject) {
    auto unit = syntax::CodeSourceUnit::ParseCode(u"<?php function f() {}", u"t.php");
    ASSERT_NE(unit->Ast(), nullptr);
    // The node belongs to the unit, which therefore has to stay alive until the last check on the
    // flags.
    syntax::ast::LangElement* declaration = unit->Ast()->Statements().front();
    ASSERT_NE(syntax::ast::NodeCast<syntax::ast::FunctionDecl>(declaration), nullptr);

    constexpr int threadCount = 16;
    constexpr int rounds = 2000;
    const uint8_t bits[] = {2, 4, 8, 16};
    // Sized up front, so each thread writes a slot of its own and the vector needs no lock.
    std::vector<const NoReturnsFlagsProperty*> seen(threadCount);
    std::atomic<int> dirty{0};
    std::atomic<int> ready{0};
    {
        // The inner scope joins the threads before the results are read, and the locals captured
        // by reference outlive them.
        std::vector<std::thread> threads;
        for (int t = 0; t < threadCount; ++t)
            threads.emplace_back([&, t] {
                // A start gate: no thread goes on before all sixteen have arrived, so their rounds
                // overlap instead of running one after another.
                ready.fetch_add(1);
                while (ready.load() < threadCount)
                    std::this_thread::yield();
                for (int i = 0; i < rounds; ++i) {
                    auto sink = CommonErrorSinkPool::Pool().Allocate();
                    if (!sink->Errors().empty())
                        dirty.fetch_add(1);
                    // Each round leaves an error behind, so a sink that was pooled without being
                    // cleared is noticed by its next borrower.
                    sink->Add(CommonError(Err::UnknownClass(), syntax::Span(t, 1), std::u16string(u"A")));
                    CommonErrorSinkPool::Pool().Free(std::move(sink));

                    auto parse = ErrorSink::Pool().Allocate();
                    // The error flag is asked for as well as the list, since a sink could drop its
                    // errors and keep the flag.
                    if (!parse->Errors().empty() || parse->HasError())
                        dirty.fetch_add(1);
                    parse->Add(CommonError(Err::AbstractClassCreated(), syntax::Span(t, 1)));
                    ErrorSink::Pool().Free(std::move(parse));
                }
                // The threads race to create the flags of one declaration, and all must get the
                // same object.
                NoReturnsFlagsProperty& flags = NoReturnsFlagsProperty::GetOrAdd(declaration);
                // Four threads set each bit, so the flags end as 2 | 4 | 8 | 16 = 30 unless
                // updates overwrite one another.
                flags.AddFlags(static_cast<nodes::NoReturnFlags>(bits[t % 4]));
                seen[t] = &flags;
            });
        for (auto& thread : threads)
            thread.join();
    }
    EXPECT_EQ(dirty.load(), 0) << "a sink came out of its pool with errors in it";
    EXPECT_EQ(std::set<const NoReturnsFlagsProperty*>(seen.begin(), seen.end()).size(), 1u);
    const NoReturnsFlagsProperty* stored = nullptr;
    ASSERT_TRUE(NoReturnsFlagsProperty::TryGet(declaration, stored));
    EXPECT_EQ(stored, seen[0]);
    EXPECT_EQ(static_cast<uint8_t>(stored->Flags()), 2 | 4 | 8 | 16);
}

} // namespace
