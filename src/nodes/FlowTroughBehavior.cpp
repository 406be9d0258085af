#include "nodes/FlowTroughBehavior.h"

#include "nodes/BaseFunctionNode.h"
#include "phpdoc/TypeVarDescTag.h"
#include "syntax/IDocBlock.h"
#include "types/TypeRefMaskParser.h"

namespace quorvale::php::nodes {

namespace {

std::u16string VariableOf(const doccomments::TypeVarDescTag& tag) {
    std::u16string name(tag.VariableName().View());
    if (!name.empty() && name.front() == u'$')
        name.erase(0, 1);
    return name;
}

bool EndsWith(std::u16string_view text, std::u16string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

} // namespace

bool FlowTroughBehavior::PostFlow(const BaseFunctionNode& routine, bool hasGlobalTags, bool hasAssertTags,
                                  bool analysedIsGlobalCode, controlflow::typeref::TypeRefContext& table,
                                  const typeref::ICallSiteContext* callSite, std::vector<PostFlowAssertion>& result) {
    return PostFlow(routine.PHPDocBlock(), &routine.Naming(), dynamic_cast<const typeref::ITypeContext*>(&routine),
                    hasGlobalTags, hasAssertTags, analysedIsGlobalCode, table, callSite, result);
}

bool FlowTroughBehavior::PostFlow(const php::ast::docblock::IDocBlock* block, const syntax::NamingContext* naming,
                                  const typeref::ITypeContext* routine, bool hasGlobalTags, bool hasAssertTags,
                                  bool analysedIsGlobalCode, controlflow::typeref::TypeRefContext& table,
                                  const typeref::ICallSiteContext* callSite, std::vector<PostFlowAssertion>& result) {
    const auto* callSiteTypes = dynamic_cast<const typeref::ITypeContext*>(callSite);
    const typeref::ITypeContext* types = callSiteTypes ? callSiteTypes : routine;
    if (!types)
        return false;
    const auto parse = [&](std::u16string_view text) {
        return controlflow::typeref::TypeRefMaskParser::GetTypeMask(table, text, naming, types, callSite);
    };
    bool applied = false;
    if (hasGlobalTags && analysedIsGlobalCode)
        for (const auto* entry = block ? block->GetEntries() : nullptr; entry; entry = entry->Next())
            if (const auto* tag = dynamic_cast<const doccomments::GlobalTag*>(entry);
                tag && !tag->VariableName().IsEmpty() && !tag->TypeName().IsEmpty()) {
                result.push_back({VariableOf(*tag), PostFlowAssertion::Always, false, parse(tag->TypeName().View())});
                applied = true;
            }
    if (!hasAssertTags)
        return applied;
    for (const auto* entry = block ? block->GetEntries() : nullptr; entry; entry = entry->Next()) {
        const auto* tag = dynamic_cast<const doccomments::AssertTag*>(entry);
        if (!tag || tag->TypeName().IsEmpty())
            continue;
        std::u16string_view text = tag->TypeName().View();
        PostFlowAssertion assertion;
        if (text.front() == u'!') {
            assertion.Negated = true;
            text.remove_prefix(1);
        }
        if (!text.empty() && text.front() == u'=')
            text.remove_prefix(1);
        const std::u16string_view name = tag->Name().View();
        assertion.Kind = EndsWith(name, u"-assert-if-true")    ? PostFlowAssertion::WhenTrue
                         : EndsWith(name, u"-assert-if-false") ? PostFlowAssertion::WhenFalse
                                                               : PostFlowAssertion::Always;
        assertion.Variable = VariableOf(*tag);
        assertion.Mask = parse(text);
        result.push_back(std::move(assertion));
    }
    for (const auto* entry = block ? block->GetEntries() : nullptr; entry; entry = entry->Next())
        if (const auto* tag = dynamic_cast<const doccomments::SelfOutTag*>(entry); tag && !tag->TypeName().IsEmpty())
            result.push_back({u"this", PostFlowAssertion::Always, false, parse(tag->TypeName().View())});
    return true;
}

} // namespace quorvale::php::nodes
