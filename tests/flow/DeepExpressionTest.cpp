// Long and deeply nested expressions are typed without deep recursion: a
// concatenation of 10,000 parts, an `&&` chain of 10,000, a fluent chain of
// 5,000 calls, an array literal nested 2,000 deep and a ternary chain of
// 5,000. The work is counted: the expression visits of the full size are at
// most about twice those of half the size (a walk that revisits inner parts
// grows faster), and at least one per part (the count sees the walk). Work
// that no visit shows (a helper that walks a chain again from each of its
// nodes) is caught by comparing the process's CPU time for a quarter of the
// size and the full size, with a ratio twice the linear one (a quadratic
// walk gives four times it); the least of three runs, so a busy machine
// cannot fail it. The timings themselves are in the benchmark.
#include "FlowTestSupport.h"

#include "flow/ExpressionAnalysisVisitor.h"
#include "flow/RoutineAnalysis.h"
#include "nodes/Routines.h"
#include "syntax/ast/Declarations.h"
#include "syntax/ast/Expressions.h"
#include "syntax/ast/NodeCast.h"
#include "syntax/ast/Statements.h"
#include "text/Utf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <functional>

namespace quorvale::php::controlflow::analysis {
namespace {

using namespace syntax::ast;

/// The visitor every analysis gets, counting the elements it visits.
using Visitor = ExpressionAnalysisVisitor;
class CountingVisitor final : public Visitor {
public:
    using Visitor::Visitor;
    int64_t Visits = 0;
    void VisitElement(LangElement* element) override {
        ++Visits;
        Visitor::VisitElement(element);
    }
    // The calls of a chain are typed without a visit each.
    TypeRefMask HandleFunctionCall(FunctionCall& x, int32_t branch, Access access) override {
        ++Visits;
        return Visitor::HandleFunctionCall(x, branch, access);
    }
};

struct Shape {
    const char* Name;
    int32_t Parts;
    std::function<std::string(int32_t)> Expression;
    const char* Type; // the mask of `$x` once assigned
};

std::string Repeat(const std::string& text, int32_t times) {
    std::string result;
    result.reserve(text.size() * static_cast<std::size_t>(times));
    for (int32_t i = 0; i < times; ++i)
        result += text;
    return result;
}

const Shape Shapes[] = {
    {"concatenation", 10000, [](int32_t n) { return "$a" + Repeat(" . 'x'", n - 1); }, "string"},
    {"&& chain", 10000, [](int32_t n) { return "$a" + Repeat(" && $b", n - 1); }, "bool"},
    {"fluent chain", 5000, [](int32_t n) { return "$o" + Repeat("->f()", n); }, "mixed"},
    // Array types nest two deep, then plain arrays.
    {"nested array", 2000, [](int32_t n) { return Repeat("[", n) + "1" + Repeat("]", n); }, "array[]"},
    {"ternary chain", 5000, [](int32_t n) { return Repeat("($a ? 1 : ", n - 1) + "2.5" + Repeat(")", n - 1); },
     "float|int"},
};

struct Typed {
    std::string Type;
    int64_t Visits = 0;
    /// The least CPU time of three more passes.
    double Seconds = 0;
};

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool UnderSanitiser = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool UnderSanitiser = true;
#else
constexpr bool UnderSanitiser = false;
#endif
#else
constexpr bool UnderSanitiser = false;
#endif

double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

/// Analyses `function f($a, $b, $o) { $x = <expression>; }` and gives the
/// assignment's mask and the visits.
Typed Analyse(const std::string& expression) {
    auto parsed = testing::Parse(text::Utf8ToUtf16("<?php function f($a, $b, $o) { $x = " + expression + "; }"));
    auto* function = NodeCast<FunctionDecl>(parsed.Root().Statements()[0]);
    auto routine = RoutineFactory::CreateRoutine(*function);
    AnalysisChain chain;
    auto analysis = State::CreateAnalysis(routine, nullptr, chain);
    CountingVisitor visitor(*analysis->Table);
    State::InitVariables(*analysis->Table, *analysis->Initial, nullptr);
    EXPECT_TRUE(visitor.AnalyseGraph(*analysis->Graph, *analysis->Initial, false));
    auto* statement = NodeCast<ExpressionStmt>(function->Body()->Statements()[0]);
    const nodes::typeref::TypeRefMask mask(statement->Expression()->TypeRefMask());
    Typed typed{testing::MaskText(*analysis->Table, mask), visitor.Visits};
    // Deep trees are walked on a thread of their own: the process's time counts it.
    typed.Seconds = 1e9;
    for (int run = 0; run < 3; ++run) {
        const double started = ProcessCpuSeconds();
        visitor.AnalyseGraph(*analysis->Graph, *analysis->Initial, false);
        typed.Seconds = std::min(typed.Seconds, ProcessCpuSeconds() - started);
    }
    return typed;
}

TEST(DeepExpressionTest, LongExpressionsAreTypedInLinearWork) {
    for (const Shape& shape : Shapes) {
        SCOPED_TRACE(shape.Name);
        const Typed quarter = Analyse(shape.Expression(shape.Parts / 4));
        const Typed half = Analyse(shape.Expression(shape.Parts / 2));
        const Typed full = Analyse(shape.Expression(shape.Parts));
        EXPECT_EQ(full.Type, shape.Type);
        EXPECT_GE(full.Visits, shape.Parts);
        EXPECT_LE(full.Visits, 2 * half.Visits + 64) << "half: " << half.Visits << ", full: " << full.Visits;
        // 5 ms more for the timer's grain on the shapes typed in microseconds.
        // Under a sanitiser the time is mostly the sanitiser's own (shadow
        // memory, a quarantining allocator): there the visits alone are judged.
        if (!UnderSanitiser) {
            EXPECT_LE(full.Seconds, 8 * quarter.Seconds + 0.005)
                << "a quarter: " << quarter.Seconds << " s, full: " << full.Seconds << " s";
        }
    }
}

} // namespace
} // namespace quorvale::php::controlflow::analysis
