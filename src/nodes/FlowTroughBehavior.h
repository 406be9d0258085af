// What a call tells its caller's flow analysis through the callee's doc
// comment: the globals it sets (`@global`), the types it asserts for its
// arguments (`@phpstan-assert` and the -if-true/-if-false forms) and the
// type `$this` has afterwards (`@phpstan-self-out`).
#pragma once

#include "types/TypeRefMask.h"
#include "types/nodes/IFlowThroughBehavior.h"
#include "types/nodes/TypeContextInterfaces.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quorvale::php::syntax {
class NamingContext;
}
namespace quorvale::php::ast::docblock {
class IDocBlock;
}
namespace quorvale::php::controlflow::typeref {
class TypeRefContext;
}

namespace quorvale::php::nodes {

class BaseFunctionNode;

class FlowTroughBehavior {
public:
    FlowTroughBehavior() = delete;

    /// Appends the assertions of `routine`'s doc comment; global tags count
    /// only when the analysed routine is its file's global code. True when
    /// the assertion tags were read or a global tag applied.
    static bool PostFlow(const BaseFunctionNode& routine, bool hasGlobalTags, bool hasAssertTags,
                         bool analysedIsGlobalCode, controlflow::typeref::TypeRefContext& table,
                         const typeref::ICallSiteContext* callSite, std::vector<PostFlowAssertion>& result);
    /// The same for a routine declared elsewhere (a library routine): its
    /// tags `block` (may be null) read in `naming` (null when the names are
    /// written in full), `routine` its type context.
    static bool PostFlow(const php::ast::docblock::IDocBlock* block, const syntax::NamingContext* naming,
                         const typeref::ITypeContext* routine, bool hasGlobalTags, bool hasAssertTags,
                         bool analysedIsGlobalCode, controlflow::typeref::TypeRefContext& table,
                         const typeref::ICallSiteContext* callSite, std::vector<PostFlowAssertion>& result);
};

} // namespace quorvale::php::nodes
