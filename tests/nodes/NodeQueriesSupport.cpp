/*
 * Walks the declaration nodes of parsed PHP files and calls their query methods, throwing the
 * answers away: a query counts as working if it returns without an exception. QueryCorpus picks
 * files, parses each one and passes its root to QueryEveryMember, which goes down through
 * functions, constants and types to the members of the types. Each level first runs QueryNode for
 * the part that all nodes share, then its own queries. One QueryCounts is passed by reference all
 * the way down and is only added to, so totals build up over files and over calls.
 */
#include "NodeQueriesSupport.h"

#include "DeclNodesSupport.h"

#include "nodes/ConstantNode.h"
#include "nodes/FunctionNode.h"
#include "nodes/TypeNode.h"
#include "text/Utf.h"
#include "types/TypeRefContext.h"
#include "types/nodes/ConstantValue.h"

#include <fstream>
#include <iterator>

namespace quorvale::php::nodes::testing {

namespace {

using typeref::TypeRefContext;

// A fixed PHP 8.2.0 target, so that CheckTargetPlatform has something to compare with and its
// answer does not depend on the machine running the tests.
struct Environment final : environments::IPhpEnvironment {
    environments::PhpEnvironmentId Id{u"test", u"PHP", text::Version{8, 2, 0}};
    const environments::PhpEnvironmentId& EnvironmentId() const override { return Id; }
};

const Environment& TestEnvironment() {
    // Built on first use and kept until the program ends, so the returned reference stays valid
    // for every caller.
    static const Environment environment;
    return environment;
}

void QueryNode(const INode& node, QueryCounts& counts) {
    (void)node.Name();
    (void)node.Kind();
    (void)node.Summary();
    // The As... views are optional: a null pointer means the node lacks that ability, and the
    // query is skipped.
    if (const auto* withSpan = node.AsNodeWithSpan())
        (void)withSpan->NodeSpan();
    if (const auto* help = node.AsNodeWithHelp())
        (void)help->F1HelpUrl();
    if (const auto* seeAlso = node.AsNodeWithSeeAlso())
        (void)seeAlso->SeeAlso();
    if (const auto* platform = node.AsPlatform()) {
        std::u16string version, message;
        (void)platform->CheckTargetPlatform(TestEnvironment(), version, message);
    }
    if (const auto* throws = node.AsNodeWithThrows())
        (void)throws->Exceptions();
    // A flat amount per node, whichever optional views it has, so Queries is a measure of the work
    // done and not an exact number of calls.
    counts.Queries += 6;
}

void QueryFunction(const IFunctionNode& function, QueryCounts& counts) {
    QueryNode(function, counts);
    (void)function.QualifiedName();
    // Each source is asked alone and then all together, since combining hints may take another
    // path than reading one. ToString also makes the type print itself.
    for (auto sources : {TypeHintSources::TypeHint, TypeHintSources::PhpDoc, TypeHintSources::Inferred,
                         TypeHintSources::TypeHint | TypeHintSources::PhpDoc | TypeHintSources::Inferred})
        (void)function.GetReturnType(sources).ToString();
    (void)function.ReturnSummary();
    // Type masks have meaning only together with the context they were made in, so the queries get
    // a fresh table and share nothing with other functions.
    TypeRefContext table;
    (void)function.GetReturnType(table, nullptr, typeref::AnalysisContext());
    (void)function.ReturnsStatic();
    (void)function.ReturnsByRef();
    (void)function.IsPure();
    (void)function.NoReturnFlags();
    (void)function.RequiredParamsCount();
    (void)function.TypeArguments();
    int32_t index = 0;
    (void)function.TryGetParamByName(syntax::VariableName(u"value"), index);
    // Runs on purpose from one below the first index to two past the last, so bad indexes must be
    // answered without throwing. With two parameters i takes -1, 0, 1, 2 and 3, which adds 5 * 7 =
    // 35 to Queries.
    for (int32_t i = -1; i <= function.ParamsCount() + 1; ++i) {
        (void)function.GetParameterName(i);
        (void)function.GetParameterType(i, TypeHintSources::TypeHint | TypeHintSources::PhpDoc).ToString();
        (void)function.GetParameterSummary(i);
        (void)function.GetParameterInitValue(i);
        (void)function.IsParamByRef(i);
        (void)function.IsParamVariadic(i);
        TypeRefContext paramTable;
        (void)function.GetExpectedParamType(paramTable, i, nullptr);
        counts.Queries += 7;
    }
    if (const auto* member = function.AsTypeMember()) {
        (void)member->MemberAttributes();
        (void)member->MemberName();
        (void)member->MemberOf();
    }
    counts.Queries += 16;
}

void QueryField(const IFieldNode& field, QueryCounts& counts) {
    QueryNode(field, counts);
    TypeRefContext table;
    (void)field.GetExpectedType(table, nullptr, 0);
    (void)field.InitialValue();
    (void)field.VariableKeyword();
    (void)field.MemberAttributes();
    (void)field.MemberName();
    (void)field.MemberOf();
    counts.Queries += 6;
}

void QueryConstant(const IConstantNode& constant, QueryCounts& counts) {
    QueryNode(constant, counts);
    (void)constant.QualifiedName();
    (void)constant.KnownType();
    (void)constant.KnownValue();
    TypeRefContext table;
    (void)constant.GetType(table, nullptr);
    tables::ConstantValue value;
    (void)constant.TryGetValue(value);
    counts.Queries += 5;
}

void QueryType(const TypeNode& type, QueryCounts& counts) {
    QueryNode(type, counts);
    (void)type.QualifiedName();
    (void)type.IsClass();
    (void)type.IsInterface();
    (void)type.IsTrait();
    (void)type.IsEnum();
    (void)type.IsAbstract();
    (void)type.IsFinal();
    (void)type.IsAnonymous();
    (void)type.BaseClassName();
    (void)type.Implements();
    (void)type.TypeArguments();
    TypeRefContext table;
    (void)type.GetSelfTypeRef(table);
    (void)type.GetParentTypeRef(table);
    counts.Queries += 13;
    // Methods go through the same QueryFunction as global functions but are counted in Methods.
    // Each is then looked up again by its own name, so the list and the lookup are both exercised.
    for (const auto& method : type.Methods()) {
        ++counts.Methods;
        QueryFunction(*method, counts);
        (void)type.GetMethod(method->MemberName());
    }
    for (const auto& field : type.Fields()) {
        ++counts.Fields;
        QueryField(*field, counts);
        (void)type.GetField(syntax::VariableName(field->Name().View()));
    }
    for (const auto& constant : type.Constants()) {
        ++counts.Constants;
        QueryConstant(*constant, counts);
        (void)type.GetConstant(constant->Name().View());
    }
    (void)type.GetMethod(syntax::Name(u"__construct"));
    (void)type.GetField(syntax::VariableName(u"missing"));
    (void)type.GetConstant(u"MISSING");
}

} // namespace

// Does not catch anything: the first query that throws ends the walk, and the counts added up to
// then stay.
void QueryEveryMember(const GlobalCodeNode& root, QueryCounts& counts) {
    QueryNode(root, counts);
    for (const auto& function : root.Functions()) {
        ++counts.Functions;
        QueryFunction(*function, counts);
    }
    for (const auto& constant : root.Constants()) {
        ++counts.Constants;
        QueryConstant(*constant, counts);
    }
    for (const auto& type : root.Types()) {
        ++counts.Types;
        QueryType(*type, counts);
    }
}

std::size_t QueryCorpus(const std::vector<std::string>& files, std::size_t sample, QueryCounts& counts,
                        std::vector<std::string>& failures) {
    // Zero, or more than there are files, means all of them. For an empty list sample becomes 0
    // here, which is why the next line guards the division.
    if (sample == 0 || sample > files.size())
        sample = files.size();
    // Spreads the sample over the list. Ten files and a sample of 3 give a step of 3, so files 0,
    // 3 and 6 are taken; the limit on visited stops the loop before file 9.
    const std::size_t step = sample ? files.size() / sample : 1;
    std::size_t visited = 0;
    for (std::size_t i = 0; i < files.size() && visited < sample; i += step, ++visited) {
        std::ifstream in(files[i], std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A skipped file still counts as visited, because continue runs the loop's increments.
        // Skips therefore use up the sample and are not reported in failures.
        if (!text::IsValidUtf8(bytes))
            continue;
        auto unit = ParseUnit(text::Utf8ToUtf16(bytes), text::Utf8ToUtf16(files[i]));
        if (!unit->Ast())
            continue;
        // One failing file must not end the run. At most one line is added per file, as its
        // remaining queries are dropped after the first exception.
        try {
            QueryEveryMember(GlobalCodeNode::GetNode(*unit->Ast()), counts);
        } catch (const std::exception& error) {
            failures.push_back(files[i] + ": " + error.what());
        }
    }
    return visited;
}

} // namespace quorvale::php::nodes::testing
