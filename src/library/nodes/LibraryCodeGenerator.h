// The PHP source a built-in declaration shows when the editor opens it: doc
// comments, declaration lines and, for a type, its trait uses and member
// regions. Bodies and unknown values are placeholders, so the text parses
// but says nothing the book does not know.
//
// Every writer appends whole lines (no line breaks) and, when the node it
// writes is `target`, stores in `line` the index of its declaration line.
#pragma once

#include "types/nodes/NodeInterfaces.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quorvale::php::syntax {
class NamingContext;
}

namespace quorvale::php::library {

class BaseLibraryNode;
class LibraryConstantNode;
class LibraryFieldNode;
class LibraryFunctionNodeBase;
class LibraryTypeNode;

class LibraryCodeGenerator {
public:
    LibraryCodeGenerator() = delete;

    using Lines = std::vector<std::u16string>;

    /// Doc comment (when there is a summary or a type) and "const NAME = value;";
    /// a global constant in a namespace after a namespace line.
    static void GenerateConstant(const LibraryConstantNode& constant, Lines& lines, const nodes::INode* target,
                                 int32_t& line);
    /// Doc comment (when there is a summary or a type) and "[readonly ]visibility $name[ = value];".
    static void GenerateField(const LibraryFieldNode& field, Lines& lines, const nodes::INode* target, int32_t& line);
    /// Doc comment and header with a hidden body, or ";" for an interface or
    /// abstract method; a global function in a namespace after a namespace
    /// line.
    static void GenerateRoutine(const LibraryFunctionNodeBase& routine, Lines& lines, const nodes::INode* target,
                                int32_t& line);
    /// Namespace line, doc comment, header, trait uses and the regions
    /// "Constants", "Properties" and "Functions".
    static void GenerateType(const LibraryTypeNode& type, Lines& lines, const nodes::INode* target, int32_t& line);

    /// "#region <name>" with each member after an empty line, sorted by name
    /// as people sort ignoring case, then "#endregion"; the region's lines are
    /// indented by a tab. Members that are not library declarations are left
    /// out; nothing is written without members.
    static void GenerateCodeOfMembers(Lines& lines, std::u16string_view region,
                                      std::vector<const BaseLibraryNode*> members, const nodes::INode* target,
                                      int32_t& line);

    /// The declaration line of a routine as generated sources show it:
    /// modifiers, native type hints and default values, names shortened in
    /// `naming` (a namespaced global function under its simple name); without
    /// the body.
    static std::u16string RoutineHeader(const nodes::IFunctionNode& routine, const syntax::NamingContext* naming);

    /// The context names are shortened in: the owning type's for a member,
    /// the type's own for a type, the namespace's for any other declaration
    /// (none in the global namespace).
    static std::shared_ptr<const syntax::NamingContext> NamingContextOf(const BaseLibraryNode& node);
};

} // namespace quorvale::php::library
