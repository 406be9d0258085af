/*
 * Picks the search for an element by its kind and gathers what it finds as a list of references.
 * Variables, functions, types and global constants go straight to their visitors; members, labels,
 * keywords and implementations go through a table of function pointers that Register fills and
 * RunRegistered reads. FindReferencesInChunks puts a parallel layer over FindReferencesAt: it cuts
 * the file list into ranges, runs them on the pool and the calling thread, and joins the results
 * in file order. FindPrototypes and TableHelpers instead start from semantic tables and lead back
 * to the declaring syntax elements.
 */
#include "refactoring/RefactoringFactory.h"

#include "nodes/AstHelpers.h"
#include "nodes/BaseAstNode.h"
#include "nodes/GlobalCodeNode.h"
#include "nodes/NodeHelpers.h"
#include "refactoring/RefactoringTypeProvider.h"
#include "refactoring/visitors/FindGlobalNameVisitors.h"
#include "refactoring/visitors/FindTypesVisitor.h"
#include "refactoring/visitors/FindVariablesVisitor.h"
#include "support/OperationCanceledException.h"
#include "support/ThreadPool.h"
#include "text/Exceptions.h"
#include "text/Utf.h"
#include "types/ClassRefGraph.h"
#include "types/ClassRefNode.h"
#include "types/MergedFunction.h"
#include "types/nodes/NodeInterfaces.h"
#include "types/nodes/ProjectInterfaces.h"
#include "types/nodes/TableInterfaces.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>

namespace quorvale::php::refactoring {

using NodeKind = ::quorvale::languageserver::protocol::NodeKind;
using syntax::ast::LangElement;
using visitors::FindReferenceVisitor;

namespace {

// The sum of 512, 256, 128, 32, 16, 8, 4, 2 and 1. Masking drops the namespace bit (64) and the
// flags from 1024 up, so Type with IsAlias (16 + 65536) is searched as 16 and MagicConstant (1056)
// as the plain constant 32. A bare Namespace becomes 0, which FindReferencesAt rejects.
constexpr int32_t KindMask = 959;

/// The searches of other finders, by slot: label, keyword, field, method,
/// class constant, implementations.
std::array<std::atomic<RefactoringFactory::Search>, 6>& Registered() {
    // As a function-local static the table exists from its first use, so Register also works when
    // called during static initialisation. Empty slots hold null.
    static std::array<std::atomic<RefactoringFactory::Search>, 6> searches{};
    return searches;
}

// Gives the table index for an exact kind, or -1. Zero stands for implementations here, and a
// combined kind such as 552 has no slot, so callers must split it first.
int SlotOf(NodeKind kind) {
    switch (static_cast<int32_t>(kind)) {
    case 128:
        return 0;
    case 256:
        return 1;
    case 514:
        return 2;
    case 520:
        return 3;
    case 544:
        return 4;
    case 0:
        return 5;
    default:
        return -1;
    }
}

// The slot must be valid, since it indexes the table unchecked. A slot nobody registered gives an
// empty list, which the caller cannot tell from a search that found nothing.
std::vector<NodeReference> RunRegistered(int slot, visitors::FileSequence files, const ITypeProvider* provider,
                                         const codesense::parser::INodeInfo* info) {
    // The acquire pairs with the release store in Register: a thread that sees the pointer also
    // sees what was written before it was registered.
    RefactoringFactory::Search search = Registered()[static_cast<std::size_t>(slot)].load(std::memory_order_acquire);
    return search ? search(files, provider, info) : std::vector<NodeReference>{};
}

} // namespace

void RefactoringFactory::Register(NodeKind kind, Search search) {
    const int slot = SlotOf(kind);
    if (slot < 0)
        throw ArgumentException("kind", "Only member, label, keyword and implementation searches are registered");
    // A second registration for the same slot replaces the first.
    Registered()[static_cast<std::size_t>(slot)].store(search, std::memory_order_release);
}

// An exact match in the table wins, so 520 reads "Method" and is not split. Other values are taken
// apart greedily: 65552 gives IsAlias, then Type from the remaining 16.
std::u16string RefactoringFactory::KindText(NodeKind kind) {
    static constexpr std::pair<int32_t, const char16_t*> whole[] = {
        {0, u"Unknown"},       {1, u"GlobalVariable"}, {2, u"LocalVariable"}, {4, u"ThisVariable"},
        {7, u"Variable"},      {8, u"Function"},       {16, u"Type"},         {32, u"Constant"},
        {64, u"Namespace"},    {128, u"Label"},        {256, u"Keyword"},     {447, u"TypeMask"},
        {512, u"IsTypeMember"}, {1024, u"IsMagicConstant"}, {2048, u"IsInternal"}, {4096, u"NamedArgument"},
        {8192, u"Value"},      {16384, u"IsIgnored"},  {32768, u"IsPrivate"}, {65536, u"IsAlias"},
        {131072, u"IsSimpleName"}, {262144, u"IsTemplateTypeName"}, {524288, u"Path"}, {1056, u"MagicConstant"},
        {520, u"Method"},      {514, u"Field"},        {544, u"ClassConstant"}};
    const int32_t value = static_cast<int32_t>(kind);
    for (const auto& [bits, name] : whole)
        if (bits == value)
            return name;
    // A combination is written as its named parts, largest first, joined by ", ".
    std::u16string text;
    int32_t rest = value;
    // Composite values must stand before their single bits. Were 32 tried before 544, a class
    // constant with an extra flag would lose that bit and be left with an unnamed 512.
    static constexpr int32_t parts[] = {524288, 262144, 131072, 65536, 32768, 16384, 8192, 4096, 2048,
                                        1056,   544,    520,    514,   256,   128,   64,   32,   16,
                                        8,      4,      2,      1};
    std::vector<std::u16string> names;
    for (int32_t part : parts)
        if ((rest & part) == part) {
            for (const auto& [bits, name] : whole)
                if (bits == part)
                    names.emplace_back(name);
            rest &= ~part;
        }
    // Bits without a name of their own make the whole value print as a number: 528 yields Type for
    // 16, but 512 remains, so the text is "528".
    if (rest != 0)
        return ::quorvale::text::Utf8ToUtf16(std::to_string(value));
    // The parts were collected from the largest down; walking backwards puts the base kind before
    // its flags, as in "Type, IsAlias".
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        if (!text.empty())
            text += u", ";
        text += *it;
    }
    return text;
}

std::vector<NodeReference> RefactoringFactory::FindReferencesAt(FileSequence files, const ITypeProvider* typeProvider,
                                                                const codesense::parser::INodeInfo* info) {
    if (!info || !info->ElementName())
        return {};
    // Only the dispatch uses the masked kind; the error text below prints the unmasked one, so
    // dropped flags still show there.
    const NodeKind kind = info->NodeKind() & static_cast<NodeKind>(KindMask);
    switch (static_cast<int32_t>(kind)) {
    case 1:
    case 2:
    case 4:
        return visitors::FindVariablesVisitor::FindReferences(files, typeProvider, info);
    case 8:
        return visitors::FindFunctionsVisitor::FindReferences(files, typeProvider, info);
    case 16:
        return visitors::FindTypesVisitor::FindReferences(files, typeProvider, info);
    case 32:
        return visitors::FindGlobalConstVisitor::FindReferences(files, typeProvider, info);
    case 128:
    case 256:
    case 514:
    case 520:
    case 544:
        return RunRegistered(SlotOf(kind), files, typeProvider, info);
    // 552 is 512 + 32 + 8, a member that may be a method or a class constant. Both searches run,
    // and the methods come first in the result.
    case 552: {
        std::vector<NodeReference> found = RunRegistered(SlotOf(NodeKind::Method), files, typeProvider, info);
        std::vector<NodeReference> constants =
            RunRegistered(SlotOf(NodeKind::ClassConstant), files, typeProvider, info);
        found.insert(found.end(), constants.begin(), constants.end());
        return found;
    }
    default:
        throw ArgumentException({}, "Not handled '" + ::quorvale::text::Utf16ToUtf8(KindText(info->NodeKind())) + "'.");
    }
}

std::vector<NodeReference> RefactoringFactory::FindImplementationsAt(FileSequence files,
                                                                     const ITypeProvider* typeProvider,
                                                                     const codesense::parser::INodeInfo* info) {
    if (!info || !info->ElementName() || info->ElementName()->empty())
        return {};
    // The kind is compared without the mask, so a type or method carrying any extra flag gives an
    // empty list.
    if (info->NodeKind() != NodeKind::Type && info->NodeKind() != NodeKind::Method)
        return {};
    return RunRegistered(SlotOf(NodeKind::Unknown), files, typeProvider, info);
}

std::vector<NodeReference> RefactoringFactory::FindPrototypes(const nodes::project::IProject* project,
                                                              const syntax::QualifiedName& typeName,
                                                              const syntax::Name& methodName) {
    if (!project)
        return {};
    std::shared_ptr<const nodes::tables::ITables> tables = project->Tables();
    if (!tables)
        return {};
    auto graph = controlflow::ClassRefGraph::Get(tables);
    controlflow::ClassRefNode& node = (*graph)[typeName];
    if (!node.Declaration())
        return {};
    // The walk starts at the base, so the type's own declaration of the method is never returned.
    // A base without a declaration ends the search with nothing, even if a method was still to be
    // found above it.
    for (controlflow::ClassRefNode* base = node.BaseClass(); base; base = base->BaseClass()) {
        if (!base->Declaration())
            return {};
        if (std::shared_ptr<const nodes::tables::ITableFunction> method = base->GetMethod(methodName, 0))
            return TableHelpers::ResolveReferences(method.get());
    }
    return {};
}

std::vector<NodeReference> TableHelpers::ResolveReferences(const nodes::tables::ITableFunction* function) {
    if (!function)
        return {};
    // Parts are resolved recursively, so a merged function nested in another is flattened in
    // order.
    if (auto* merged = dynamic_cast<const controlflow::analysis::tables::MergedFunction*>(function)) {
        std::vector<NodeReference> found;
        for (const auto& part : merged->Parts()) {
            std::vector<NodeReference> more = ResolveReferences(part.get());
            found.insert(found.end(), more.begin(), more.end());
        }
        return found;
    }
    // When there is no function node, or it is not a BaseAstNode, the cast gives null and the
    // overload below returns an empty list.
    const nodes::IFunctionNode* node = function->AsFunctionNode();
    return ResolveReferences(dynamic_cast<const nodes::BaseAstNode*>(node));
}

std::vector<NodeReference> TableHelpers::ResolveReferences(const nodes::BaseAstNode* node) {
    if (!node)
        return {};
    const LangElement* element = node->Element();
    if (!element)
        return {};
    std::shared_ptr<const nodes::GlobalCodeNode> file;
    // The pointer shares ownership with the root's lifetime owner while pointing at the root
    // itself, so the reference keeps the tree alive. Under any other kind of root the file stays
    // null and the reference is still returned.
    if (auto* root = dynamic_cast<const nodes::GlobalCodeNode*>(&nodes::NodeHelpers::GetRoot(node)))
        file = std::shared_ptr<const nodes::GlobalCodeNode>(root->LifetimeOwner(), root);
    return {NodeReference(std::move(file), element, nullptr,
                          NodeReference::MakeFlags(MatchKind::Definite, true, false, false), element->Span())};
}

namespace {

/// Runs `count` pieces of work on the calling thread and the pool, and waits
/// for all; the first failure is rethrown. Pieces go to whoever asks first,
/// and the caller keeps asking, so a search started on a busy pool (or from
/// one of its own threads) still ends: at worst the caller does every piece.
template <class Work>
void RunPieces(std::size_t count, const std::stop_token& stop, Work&& work) {
    struct Shared {
        std::mutex Mutex;
        std::condition_variable Done;
        std::atomic<std::size_t> Next{0};
        std::size_t Finished = 0;
        std::vector<std::exception_ptr> Failures;
    };
    auto shared = std::make_shared<Shared>();
    shared->Failures.resize(count);
    // Everything but `work` is captured by value. Returns false once the indices run out, which
    // ends the caller's loop; a skipped or failed piece still counts as finished, otherwise the
    // wait below would never end.
    const auto runNext = [shared, count, &work, stop]() -> bool {
        const std::size_t i = shared->Next.fetch_add(1);
        if (i >= count)
            return false;
        try {
            // Once the caller gives up, the pieces not yet begun are skipped.
            if (!stop.stop_requested())
                work(i);
        } catch (...) {
            shared->Failures[i] = std::current_exception();
        }
        // Counting under the mutex prevents a missed wake-up and makes the piece's results and its
        // failure slot visible to the waiting caller.
        std::lock_guard lock(shared->Mutex);
        if (++shared->Finished == count)
            shared->Done.notify_all();
        return true;
    };
    // A pool task that starts after every piece was taken does nothing; it
    // holds the shared state, never the caller's frame, except through
    // `work`, which it only touches while a piece is still unfinished.
    for (std::size_t i = 1; i < count; ++i)
        languageserver::jsonrpc::ThreadPool::Shared().Queue([runNext] { runNext(); });
    while (runNext()) {
    }
    std::unique_lock lock(shared->Mutex);
    shared->Done.wait(lock, [&] { return shared->Finished == count; });
    // Cancellation takes precedence over failures, and applies even if the pieces had all
    // completed before the stop. Otherwise the failure with the lowest index is thrown, not the
    // earliest in time.
    if (stop.stop_requested())
        throw languageserver::jsonrpc::OperationCanceledException();
    for (const auto& failure : shared->Failures)
        if (failure)
            std::rethrow_exception(failure);
}

template <class Search>
std::vector<NodeReference> SearchChunks(visitors::FileSequence files, std::size_t chunks, const std::stop_token& stop,
                                        Search&& search) {
    // No more pieces than files, but at least one: an empty list still calls the search once, so
    // an unhandled kind fails there as well.
    chunks = std::max<std::size_t>(1, std::min(chunks, files.size()));
    std::vector<std::vector<NodeReference>> pieces(chunks);
    const std::size_t size = files.size();
    RunPieces(chunks, stop, [&](std::size_t i) {
        // Neighbouring pieces share a boundary, so no file is skipped or searched twice. Ten files
        // in three chunks give 0-3, 3-6 and 6-10. Each piece writes only its own slot, hence no
        // lock.
        const std::size_t from = size * i / chunks;
        const std::size_t to = size * (i + 1) / chunks;
        pieces[i] = search(files.subspan(from, to - from));
    });
    std::vector<NodeReference> joined;
    std::size_t total = 0;
    for (const auto& piece : pieces)
        total += piece.size();
    joined.reserve(total);
    for (auto& piece : pieces)
        joined.insert(joined.end(), std::make_move_iterator(piece.begin()), std::make_move_iterator(piece.end()));
    return joined;
}

} // namespace

std::vector<NodeReference> RefactoringFactory::FindReferencesInChunks(FileSequence files,
                                                                      const ITypeProvider* typeProvider,
                                                                      const codesense::parser::INodeInfo* info,
                                                                      std::size_t chunks, std::stop_token stop) {
    if (!info || !info->ElementName())
        return {};
    const NodeKind kind = info->NodeKind() & static_cast<NodeKind>(KindMask);
    // A class graph belongs to the thread that made it (walk colours, nodes
    // added on lookup): each piece asks a provider of its own thread, made
    // over the element's project; without a project the pieces share none
    // and run on the calling thread.
    std::shared_ptr<const nodes::tables::ITables> tables;
    if (dynamic_cast<const RefactoringTypeProvider*>(typeProvider)) {
        std::shared_ptr<const nodes::GlobalCodeNode> file = FindReferenceVisitor::FileOf(*info);
        const nodes::project::IProject* project =
            file ? nodes::AstHelpers::GetProject(file->Root().ContainingSourceUnit()) : nullptr;
        tables = project ? project->Tables() : nullptr;
        if (!tables)
            chunks = 1;
    }
    // `own` belongs to the piece and must outlive its search, as only a raw pointer is returned.
    // Without tables the given provider, possibly null, is passed on to the pieces as it is.
    const auto providerOfPiece = [&](std::unique_ptr<RefactoringTypeProvider>& own) -> const ITypeProvider* {
        if (!tables)
            return typeProvider;
        own = RefactoringTypeProvider::Create(tables);
        return own.get();
    };
    // A label's search walks its own file whatever the files given.
    if (kind == NodeKind::Label)
        return FindReferencesAt(files, typeProvider, info);
    // Without a scope the whole list has to be searched, so any kind can be split by files here, a
    // local variable included.
    if (kind == NodeKind::GlobalVariable || !info->Scope())
        return SearchChunks(files, chunks, stop, [&](FileSequence piece) {
            std::unique_ptr<RefactoringTypeProvider> own;
            return FindReferencesAt(piece, providerOfPiece(own), info);
        });
    if (kind == NodeKind::LocalVariable) {
        // The scope is walked once; only the named arguments are spread over the files.
        std::vector<NodeReference> found = visitors::FindVariablesVisitor::FindInScope(typeProvider, info);
        std::vector<NodeReference> named = SearchChunks(files, chunks, stop, [&](FileSequence piece) {
            std::unique_ptr<RefactoringTypeProvider> own;
            return visitors::FindVariablesVisitor::FindNamedArguments(piece, providerOfPiece(own), info);
        });
        found.insert(found.end(), std::make_move_iterator(named.begin()), std::make_move_iterator(named.end()));
        return found;
    }
    // Other kinds that have a scope take one unsplit walk on the calling thread with the caller's
    // own provider.
    return FindReferencesAt(files, typeProvider, info);
}

} // namespace quorvale::php::refactoring
