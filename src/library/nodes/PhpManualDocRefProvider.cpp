/*
 * Finds the online manual address of a declaration. TryGetHelpUri starts at the node and climbs
 * through its parents until one yields a page, either recorded in the book or composed from its
 * kind and name by RelativeUri. A constant may instead have a complete address in the resource
 * table. Declarations of the special stubs, and nodes for which the climb finds nothing, go to the
 * base class.
 */
#include "library/nodes/PhpManualDocRefProvider.h"

#include "library/nodes/BaseLibraryNode.h"
#include "library/nodes/LibraryNode.h"
#include "library/nodes/LibraryNodeSpan.h"
#include "library/nodes/ManualUtils.h"
#include "library/resources/ManualAddresses.h"
#include "library/resources/PhpManual.h"
#include "text/Unicode.h"

namespace quorvale::php::library {

namespace {

std::u16string ManualPage(std::u16string_view page) {
    std::u16string uri(resources::ManualAddresses::PhpManualBase);
    uri.append(u"/manual/").append(page);
    return uri;
}

// The name of the type a member belongs to, or none.
const nodes::tables::ITableTypeMember* AsMember(const nodes::INode& node) {
    if (const nodes::IMethodNode* method = node.AsMethod())
        return method;
    if (const nodes::IFieldNode* field = node.AsField())
        return field;
    // When this gives null for a constant, TryGetHelpUri goes on to its own branch for constants.
    if (const nodes::IConstantNode* constant = node.AsConstant())
        return constant->AsTypeMember();
    return nullptr;
}

} // namespace

std::u16string PhpManualDocRefProvider::RelativeUri(std::u16string_view first, std::u16string_view second) {
    // Both results are dereferenced unchecked because F1HelpNormalizeName returns none only when
    // it is given none.
    std::u16string uri = *ManualUtils::F1HelpNormalizeName(first);
    uri.push_back(u'.');
    uri.append(*ManualUtils::F1HelpNormalizeName(second));
    return uri;
}

std::u16string PhpManualDocRefProvider::GetAutoGlobalVarHelpUrl(std::u16string_view name) {
    // For "_COOKIE" the name becomes "cookies" and the page "reserved.variables.cookies".
    return ManualPage(RelativeUri(u"reserved.variables", GetAutoGlobalVarName(name)));
}

std::u16string PhpManualDocRefProvider::GetAutoGlobalVarName(std::optional<std::u16string_view> name) {
    if (!name)
        return {};
    std::u16string result;
    for (char16_t c : *name)
        if (c != u'-' && c != u'_')
            result.push_back(text::ToLowerSimple(c));
    if (result == u"env")
        return u"environment";
    if (result == u"cookie")
        return u"cookies";
    return result;
}

bool PhpManualDocRefProvider::TryGetHelpUri(const nodes::INode& node, text::SharedString& uri) const {
    uri = {};
    const auto* library = dynamic_cast<const BaseLibraryNode*>(&node);
    const LibraryNode* owner = library ? library->OwningLibrary() : nullptr;
    if (!owner || !IsSpecialStub(owner->Name().View())) {
        std::u16string page;
        // A node without a page of its own takes the page of the nearest enclosing declaration
        // that has one.
        for (const nodes::INode* current = &node; current && page.empty();) {
            const auto* libraryNode = dynamic_cast<const BaseLibraryNode*>(current);
            int32_t anchor = 0;
            if (libraryNode && libraryNode->TryGetUri(page, anchor) && !page.empty())
                break;
            // TryGetUri may have failed after writing to the page. Clearing it leaves the loop
            // condition to depend only on the branches below.
            page.clear();
            // Members are tested before functions because a function node can also be a method,
            // which needs its type's name in the page rather than "function".
            if (const nodes::tables::ITableTypeMember* member = AsMember(*current)) {
                const nodes::tables::ITableType* type = member->MemberOf();
                // A member without a type leaves the page empty, so the climb continues with the
                // parent.
                if (type)
                    page = RelativeUri(type->QualifiedName().ToString(), current->Name().View());
            } else if (current->AsFunction()) {
                page = RelativeUri(u"function", current->Name().View());
            } else if (current->AsType()) {
                page = RelativeUri(u"class", current->Name().View());
            } else if (current->AsConstant()) {
                std::u16string lower;
                for (char16_t c : current->Name().View())
                    lower.push_back(text::ToLowerSimple(c));
                // The table holds whole addresses under lower-case names, so a hit is returned
                // directly without passing through ManualPage.
                text::SharedString address = resources::PhpManual::GetString(u"php_const_", lower, u"_url");
                if (!address.IsNull()) {
                    uri = std::move(address);
                    return true;
                }
            }
            // Only library nodes know their parent; for another kind of node the climb ends after
            // one round.
            current = libraryNode ? libraryNode->Parent() : nullptr;
        }
        if (!page.empty()) {
            uri = text::SharedString::Make(ManualPage(page));
            return true;
        }
    }
    // The base class receives the node first asked about, not the ancestor where the climb
    // stopped.
    return DefaultLibraryNodeLocation::TryGetHelpUri(node, uri);
}

std::shared_ptr<const nodes::INodeSpan> PhpManualDocRefProvider::GetNodeSpan(const nodes::INode& node) const {
    if (const auto* library = dynamic_cast<const BaseLibraryNode*>(&node))
        return std::make_shared<const LibraryNodeSpan>(LibraryNodeSpan::Share(*library));
    return nullptr;
}

} // namespace quorvale::php::library
