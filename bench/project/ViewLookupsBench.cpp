// Lookups through a project's tables with references (the view analysis and
// the editor features read), from 1 and 8 threads: a project of 2000 files
// and one package reference of 1000, asked for classes, functions and
// constants that the project, the package, both or neither declare. Real
// time, so items per second show how the reads scale across threads.
#include "nodes/AstHelpers.h"
#include "nodes/AstSourceUnit.h"
#include "nodes/GlobalCodeNode.h"
#include "nodes/PhpNodesFactory.h"
#include "project/container/ProjectContainer.h"
#include "project/tables/ProjectAnalysis.h"
#include "text/ReadEpochs.h"
#include "types/errors/ErrorSink.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace quorvale::php;
using nodes::project::ContainerUpdateFlags;

std::u16string Text(const std::string& ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

class LookupProject final : public nodes::project::containers::ProjectContainer {
    struct Token {};

    class FixedReferences final : public nodes::project::IProjectReferences {
    public:
        explicit FixedReferences(nodes::project::ReferenceList references) : references_(std::move(references)) {}
        nodes::project::ReferenceList References() const override { return references_; }
        quorvale::utils::EventSource<const nodes::project::ReferencesChangedEventArgs&>&
        ReferencesChanged() const override {
            return changed_;
        }

    private:
        nodes::project::ReferenceList references_;
        mutable quorvale::utils::EventSource<const nodes::project::ReferencesChangedEventArgs&> changed_;
    };

public:
    LookupProject(Token, nodes::project::ReferenceList references)
        : references_(std::make_shared<FixedReferences>(std::move(references))) {}
    static std::shared_ptr<LookupProject> Create(nodes::project::ReferenceList references = {}) {
        return std::make_shared<LookupProject>(Token{}, std::move(references));
    }
    quorvale::text::SharedString ProjectName() const override { return quorvale::text::SharedString::Make(u"bench"); }
    quorvale::text::SharedString ProjectDir() const override { return {}; }
    bool EnableComposerNodes() const override { return false; }
    std::vector<std::shared_ptr<nodes::project::IProjectReferences>> ResolveReferences() const override {
        return {references_};
    }

    void Add(const std::u16string& path, const std::u16string& code) {
        controlflow::analysis::errors::ErrorSink sink;
        std::unique_ptr<nodes::AstSourceUnit> unit;
        std::unique_ptr<nodes::PhpNodesFactory> factory;
        nodes::AstHelpers::CreateUnit(code, path, &sink, unit, factory);
        unit->Parse(*factory, sink);
        nodes::AstHelpers::FinalizeSourceUnitProperties(*unit, nullptr, factory.get());
        std::shared_ptr<const syntax::CodeSourceUnit> shared(std::move(unit));
        UpdateNode(nodes::GlobalCodeNode::GetNode(shared), std::u16string_view(code), ContainerUpdateFlags::None);
    }

private:
    std::shared_ptr<FixedReferences> references_;
};

/// File i declares class Ci, function fi and constant Ki in namespace N(i % 20).
std::u16string FileCode(const std::string& prefix, int i) {
    const std::string ns = "N" + std::to_string(i % 20);
    const std::string id = prefix + std::to_string(i);
    return Text("<?php namespace " + ns + "; class C" + id + " extends Base {} function f" + id + "() {} const K" + id +
                " = 1;");
}

struct Setup {
    std::shared_ptr<LookupProject> Package = LookupProject::Create();
    std::shared_ptr<LookupProject> Project;
    std::vector<syntax::QualifiedName> Names;
    std::shared_ptr<const nodes::tables::ITables> View;

    Setup() {
        for (int i = 0; i < 1000; ++i)
            Package->Add(Text("/vendor/p/" + std::to_string(i) + ".php"), FileCode("", i));
        Project = LookupProject::Create({Package});
        // Project files 500..2499: the first half of the package's names is
        // also declared by the project (merged), the rest only by one side.
        for (int i = 500; i < 2500; ++i)
            Project->Add(Text("/w/" + std::to_string(i) + ".php"), FileCode("", i));
        for (int i = 0; i < 3000; i += 3) {
            const std::string ns = "N" + std::to_string(i % 20) + "\\";
            Names.push_back(syntax::QualifiedName::Parse(Text(ns + std::to_string(i)), true));
        }
        View = Project->Tables();
    }
};

Setup& Shared() {
    static Setup setup;
    return setup;
}

void BM_ViewLookups(benchmark::State& state) {
    Setup& setup = Shared();
    const auto& view = *setup.View;
    std::size_t at = static_cast<std::size_t>(state.thread_index()) * 97;
    std::size_t found = 0;
    for (auto _ : state) {
        const syntax::QualifiedName& id = setup.Names[at++ % setup.Names.size()];
        const auto ns = id.Namespaces();
        const std::u16string base(id.Name().View());
        const std::u16string prefix = ns.empty() ? u"" : std::u16string(ns[0].Value().View()) + u"\\";
        found += view.GetClass(syntax::QualifiedName::Parse(prefix + u"C" + base, true)) != nullptr;
        found += view.GetFunction(syntax::QualifiedName::Parse(prefix + u"f" + base, true)) != nullptr;
        found += view.GetConstant(syntax::QualifiedName::Parse(prefix + u"K" + base, true)) != nullptr;
    }
    benchmark::DoNotOptimize(found);
    state.SetItemsProcessed(state.iterations() * 3);
}
BENCHMARK(BM_ViewLookups)->Threads(1)->Threads(8)->UseRealTime();

const std::vector<syntax::QualifiedName>& ClassNames() {
    static const std::vector<syntax::QualifiedName> names = [] {
        std::vector<syntax::QualifiedName> result;
        for (int i = 0; i < 3000; i += 7)
            result.push_back(
                syntax::QualifiedName::Parse(Text("N" + std::to_string(i % 20) + "\\C" + std::to_string(i)), true));
        return result;
    }();
    return names;
}

/// Class lookups alone, names made beforehand: through the view, and (for
/// comparison) the project's own tables only.
template <bool ThroughView>
void ClassLookups(benchmark::State& state) {
    const auto& names = ClassNames();
    const nodes::tables::ITables& tables =
        ThroughView ? *Shared().View : static_cast<const nodes::tables::ITables&>(*Shared().Project);
    std::size_t at = static_cast<std::size_t>(state.thread_index()) * 31;
    std::size_t found = 0;
    for (auto _ : state)
        found += tables.GetClass(names[at++ % names.size()]) != nullptr;
    benchmark::DoNotOptimize(found);
    state.SetItemsProcessed(state.iterations());
}
void BM_ViewClassLookups(benchmark::State& state) {
    ClassLookups<true>(state);
}
void BM_OwnClassLookups(benchmark::State& state) {
    ClassLookups<false>(state);
}
BENCHMARK(BM_ViewClassLookups)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_OwnClassLookups)->Threads(1)->Threads(8)->UseRealTime();

// Every thread asks for the same class: the answer's shared count, the one
// count a lookup writes, is then written by all of them.
void BM_OwnHotClassLookups(benchmark::State& state) {
    // Declared by project file 504 (namespace N(504 % 20)).
    static const auto name = syntax::QualifiedName::Parse(u"N4\\C504", true);
    const auto& tables = static_cast<const nodes::tables::ITables&>(*Shared().Project);
    std::size_t found = 0;
    for (auto _ : state)
        found += tables.GetClass(name) != nullptr;
    if (found != static_cast<std::size_t>(state.iterations()))
        state.SkipWithError("the class is not declared");
    benchmark::DoNotOptimize(found);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OwnHotClassLookups)->Threads(1)->Threads(8)->UseRealTime();

// The same lookups in the lending form, one read scope per lookup as a
// caller opens it around its use of the answer: nothing is written that
// another thread reads, the hot name included.
template <bool Hot>
void OwnClassLends(benchmark::State& state) {
    static const auto hot = syntax::QualifiedName::Parse(u"N4\\C504", true);
    const auto& names = ClassNames();
    const auto& tables = static_cast<const nodes::tables::ITables&>(*Shared().Project);
    std::size_t at = static_cast<std::size_t>(state.thread_index()) * 31;
    std::size_t found = 0;
    for (auto _ : state) {
        quorvale::text::ReadEpochs::ReadScope reading;
        found += tables.LendClass(Hot ? hot : names[at++ % names.size()]) != nullptr;
    }
    if (Hot && found != static_cast<std::size_t>(state.iterations()))
        state.SkipWithError("the class is not declared");
    benchmark::DoNotOptimize(found);
    state.SetItemsProcessed(state.iterations());
}
void BM_OwnClassLends(benchmark::State& state) {
    OwnClassLends<false>(state);
}
void BM_OwnHotClassLends(benchmark::State& state) {
    OwnClassLends<true>(state);
}
BENCHMARK(BM_OwnClassLends)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_OwnHotClassLends)->Threads(1)->Threads(8)->UseRealTime();

// The calling thread's class graph, asked as every type check asks it.
void BM_ViewGraph(benchmark::State& state) {
    const auto& view = *Shared().View;
    const auto* owner = view.AsTablesWithClassGraph();
    std::size_t nodes = 0;
    for (auto _ : state)
        nodes += owner->SharedGraph() != nullptr;
    benchmark::DoNotOptimize(nodes);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ViewGraph)->Threads(1)->Threads(8)->UseRealTime();

} // namespace
