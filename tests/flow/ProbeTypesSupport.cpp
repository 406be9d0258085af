/*
 * Turns the probe lines PHP printed into observations and decides whether an inferred type mask
 * covers each one. ReadObservations sorts every value into a plain type name or "object" with its
 * class chain, and MaskAdmits later tries the mask's types one by one against that record. Both
 * sides pass class names through Lower, because PHP compares them without regard to case. The
 * functions share no mutable state; results build up in the map the caller passes in.
 */
#include "ProbeTypesSupport.h"

#include "text/Utf.h"
#include "types/ITypeRef.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace quorvale::php::controlflow::analysis::testing {

using nodes::typeref::PhpTypeCode;
using nodes::typeref::TypeRefKind;
using nodes::typeref::TypeRefMask;

std::string Lower(std::string text) {
    // The unsigned char parameter matters: tolower is undefined for negative values, which UTF-8
    // bytes above 0x7F become where char is signed.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Adds to what the map already holds, so several runs can be merged; the set drops repeated
// observations.
void ReadObservations(const std::vector<std::string>& lines, Observations& into) {
    for (const std::string& line : lines) {
        std::istringstream in(line);
        int32_t id = 0;
        std::string name, type, value;
        // A line lacking a numeric id or one of the other three fields is skipped without an
        // error.
        if (!(in >> id >> name >> type >> value))
            continue;
        Observed seen;
        static const std::set<std::string> scalars{"null", "bool", "int", "float", "string", "array"};
        if (scalars.count(type) || type.rfind("resource", 0) == 0) {
            seen.Type = type;
        } else {
            seen.Type = "object";
            std::size_t at = 0;
            // "B<A<I" gives "b" and "a" here and "i" after the loop. A class with no ancestors
            // skips the loop, so an object's Ancestry still has its own class in front, which
            // TypeAdmits relies on.
            for (std::size_t next; (next = type.find('<', at)) != std::string::npos; at = next + 1)
                seen.Ancestry.push_back(Lower(type.substr(at, next - at)));
            seen.Ancestry.push_back(Lower(type.substr(at)));
        }
        seen.Value = value;
        into[id][name].insert(std::move(seen));
    }
}

bool IsObject(const Observed& seen) {
    return seen.Type == "object";
}

namespace {

/// Whether one type of a mask covers what PHP saw.
bool TypeAdmits(const nodes::typeref::ITypeRef& type, const Observed& seen) {
    switch (type.Kind()) {
    case TypeRefKind::Primitive:
        switch (type.TypeCode()) {
        case PhpTypeCode::Null:
            return seen.Type == "null";
        case PhpTypeCode::Bool:
            return seen.Type == "bool";
        case PhpTypeCode::Int:
            return seen.Type == "int";
        case PhpTypeCode::Float:
            return seen.Type == "float";
        case PhpTypeCode::String:
            return seen.Type == "string";
        case PhpTypeCode::Array:
            return seen.Type == "array";
        case PhpTypeCode::Object:
            return IsObject(seen);
        case PhpTypeCode::Resource:
            return seen.Type.rfind("resource", 0) == 0;
        // Strings and arrays can name a callable, so their contents are not checked.
        case PhpTypeCode::Callable:
            return IsObject(seen) || seen.Type == "string" || seen.Type == "array";
        case PhpTypeCode::Mixed:
        case PhpTypeCode::TemplateArgument:
            return true;
        case PhpTypeCode::Never:
            return false;
        }
        return false;
    case TypeRefKind::Array:
    case TypeRefKind::ArrayWithKeys:
        return seen.Type == "array";
    // Only the runtime type is compared, so even EmptyString admits a string of any value.
    case TypeRefKind::EmptyString:
    case TypeRefKind::ClassString:
    case TypeRefKind::InterfaceString:
    case TypeRefKind::TraitString:
    case TypeRefKind::EnumString:
    case TypeRefKind::CallableString:
        return seen.Type == "string";
    case TypeRefKind::Lambda:
        return IsObject(seen) && seen.Ancestry.front() == "closure";
    case TypeRefKind::StructuredObject:
        return IsObject(seen);
    case TypeRefKind::TemplateArgument:
        return true;
    case TypeRefKind::Class:
    case TypeRefKind::GenericClass: {
        if (!IsObject(seen))
            return false;
        std::string name = Lower(text::Utf16ToUtf8(type.QualifiedName().ToString()));
        // PHP prints class names without the leading backslash: "\Foo\Bar" must become "foo\bar"
        // to match.
        if (!name.empty() && name[0] == '\\')
            name.erase(0, 1);
        // PHP names an anonymous class after its parent ("A@anonymous"), the
        // analysis after its place: any anonymous class stands for any.
        if (name.rfind("class@anonymous", 0) == 0)
            return seen.Ancestry.front().find("@anonymous") != std::string::npos;
        // A class type stands for its subclasses too, as in a declaration.
        return std::find(seen.Ancestry.begin(), seen.Ancestry.end(), name) != seen.Ancestry.end();
    }
    }
    return false;
}

} // namespace

bool MaskAdmits(const typeref::TypeRefContext& context, TypeRefMask mask, const Observed& seen) {
    if (mask.IsMixed() || context.IsMixed(mask))
        return true;
    // One matching type is enough; if there are none to try, the answer is false.
    for (const nodes::typeref::ITypeRef& type : context.GetTypes(mask))
        if (TypeAdmits(type, seen))
            return true;
    return false;
}

} // namespace quorvale::php::controlflow::analysis::testing
