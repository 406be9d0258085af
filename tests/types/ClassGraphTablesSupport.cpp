/*
 * Builds types, members and lookup tables for the class graph from short chained calls or from a
 * text dump. For a dump, the script's output goes through ReadClassDump, which cuts lines and
 * columns into DumpedClass records, and TablesFromDump, which replays each record as the same
 * calls a hand-written test would make. Relations between types are held as names and looked up
 * when asked, so a base or mixin may be declared after its user, while an alias needs its target
 * first. Methods and fields point back to their type by raw pointer, so a type must keep its
 * address.
 */
#include "ClassGraphTablesSupport.h"

#include "text/Utf.h"
#include "types/TypeAliasRef.h"

#include <array>
#include <cstdio>
#include <memory>

namespace quorvale::php::testing {

using nodes::typeref::QualifiedNameSpec;
using nodes::typeref::TypeSpec;

syntax::QualifiedName Qn(std::u16string_view text) {
    return syntax::QualifiedName::Parse(text, true);
}

FakeMethod::FakeMethod(std::u16string_view name, const nodes::tables::ITableType* owner,
                       syntax::PhpMemberAttributes attributes)
    : name_(name), qname_(name_), owner_(owner), attributes_(attributes) {}

bool FakeMethod::TryGetParamByName(const syntax::VariableName& name, int32_t& index) const {
    for (std::size_t i = 0; i < ParamNames.size(); ++i)
        if (name == ParamNames[i]) {
            // The index is the position in ParamNames, which is filled apart from Params, so a
            // method without listed names misses on any name.
            index = static_cast<int32_t>(i);
            return true;
        }
    index = -1;
    return false;
}

FakeType::FakeType(std::u16string_view name, FakeKind kind) : qname_(Qn(name)), kind_(kind) {}

FakeType& FakeType::Extends(std::u16string_view base, std::u16string_view text) {
    // A second call replaces the base, whereas Implement appends. The text given to TypeSpec is
    // the base name unless a separate spelling is passed.
    base_ = QualifiedNameSpec(Qn(base), TypeSpec(text::SharedString::Make(text.empty() ? base : text)));
    return *this;
}

FakeType& FakeType::Implement(std::u16string_view name) {
    implements_.emplace_back(Qn(name), TypeSpec(text::SharedString::Make(name)));
    return *this;
}

FakeMethod& FakeType::AddMethod(std::u16string_view name, syntax::PhpMemberAttributes attributes) {
    auto method = std::make_shared<FakeMethod>(name, this, attributes);
    // The reference is taken before the move empties the local pointer. It stays good while the
    // map holds the method; adding the same name again replaces it.
    FakeMethod& result = *method;
    methods_[syntax::Name(name)] = std::move(method);
    return result;
}

FakeType& FakeType::AddConstant(std::u16string_view name) {
    // Keyed by the plain string, so the lookup compares constant names exactly: LIMIT does not
    // answer for limit.
    constants_[std::u16string(name)] = std::make_shared<FakeConstant>(name);
    return *this;
}

FakeType& FakeType::AddField(std::u16string_view name) {
    fields_[std::u16string(name)] = std::make_shared<FakeField>(name, this);
    return *this;
}

FakeType& FakeType::Mixin(std::u16string_view name, int32_t flags) {
    mixins_.emplace_back(Qn(name), flags);
    return *this;
}

FakeType& FakeType::Template(std::u16string_view name) {
    templates_.push_back(nodes::typeref::TypeAliasRef::CreateAlias(syntax::Name(name), u"", nullptr, this, true));
    return *this;
}

std::shared_ptr<const nodes::tables::ITableFunction> FakeType::GetMethod(const syntax::Name& name) const {
    auto found = methods_.find(name);
    return found == methods_.end() ? nullptr : found->second;
}

std::shared_ptr<const nodes::tables::ITableConstant> FakeType::GetConstant(std::u16string_view name) const {
    auto found = constants_.find(std::u16string(name));
    return found == constants_.end() ? nullptr : found->second;
}

std::shared_ptr<const nodes::tables::ITableField> FakeType::GetField(const syntax::VariableName& name) const {
    auto found = fields_.find(std::u16string(name.View()));
    return found == fields_.end() ? nullptr : found->second;
}

void FakeType::CollectMixins(std::vector<controlflow::MixinClassRefNode>& result, controlflow::ClassRefGraph& graph,
                             const controlflow::ClassRefNode&, const controlflow::ClassRefNode&) const {
    for (const auto& [name, flags] : mixins_)
        result.push_back({&graph[name], flags});
}

FakeType& FakeTables::Add(std::u16string_view name, FakeKind kind) {
    auto type = std::make_shared<FakeType>(name, kind);
    FakeType& result = *type;
    // fakes_ must take its copy first, because the next line gives the pointer away to the
    // overload for any table type.
    fakes_[type->QualifiedName()] = type;
    Add(std::move(type));
    return result;
}

void FakeTables::Add(std::shared_ptr<const nodes::tables::ITableType> type) {
    // Each added declaration stays here, even when a later one with the same name takes its place
    // in types_.
    order_.push_back(type);
    types_[type->QualifiedName()] = std::move(type);
}

void FakeTables::Alias(std::u16string_view alias, std::u16string_view target) {
    // at throws when the target has not been added yet. The alias goes into types_ alone, so
    // GetSubTypes does not list the type twice.
    types_[Qn(alias)] = types_.at(Qn(target));
}

void FakeTables::Uses(std::u16string_view user, std::u16string_view trait) {
    traitUses_.emplace_back(Qn(user), Qn(trait));
}

std::shared_ptr<const FakeType> FakeTables::Type(std::u16string_view name) const {
    auto found = types_.find(Qn(name));
    // A type that is not a FakeType, such as a merged class, gives null here although GetClass
    // finds it.
    return found == types_.end() ? nullptr : std::dynamic_pointer_cast<const FakeType>(found->second);
}

FakeType* FakeTables::MutableType(std::u16string_view name) {
    auto found = fakes_.find(Qn(name));
    return found == fakes_.end() ? nullptr : found->second.get();
}

std::shared_ptr<const nodes::tables::ITableType> FakeTables::GetClass(const syntax::QualifiedName& name) const {
    auto found = types_.find(name);
    return found == types_.end() ? nullptr : found->second;
}

nodes::tables::TableTypeList FakeTables::GetSubTypes(const syntax::QualifiedName& name) const {
    nodes::tables::TableTypeList result;
    for (const auto& type : order_) {
        // Names are compared as written, without following aliases. The flag makes a type that
        // matches more than once appear once.
        bool direct = type->BaseClassName().HasValue() && type->BaseClassName().QualifiedName() == name;
        for (const auto& nameSpec : type->Implements())
            direct |= nameSpec.QualifiedName() == name;
        if (direct)
            result.push_back(type);
    }
    return result;
}

nodes::tables::TableTypeList FakeTables::GetTraitUsers(const syntax::QualifiedName& name) const {
    nodes::tables::TableTypeList result;
    for (const auto& [user, trait] : traitUses_)
        if (trait == name)
            if (auto type = GetClass(user))
                result.push_back(type);
    return result;
}

namespace {

std::vector<std::u16string_view> Split(std::u16string_view text, char16_t separator) {
    std::vector<std::u16string_view> parts;
    std::size_t start = 0;
    // The <= lets a trailing separator give a final empty part: "a," yields "a", then start is 2,
    // equal to the size, and an empty part follows. Empty text yields one empty part.
    while (start <= text.size()) {
        std::size_t end = text.find(separator, start);
        if (end == std::u16string_view::npos)
            end = text.size();
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

std::vector<std::u16string> List(std::u16string_view text) {
    std::vector<std::u16string> items;
    if (text.empty())
        return items;
    for (std::u16string_view item : Split(text, u','))
        if (!item.empty())
            items.emplace_back(item);
    return items;
}

} // namespace

ClassDump ReadClassDump(std::string_view text) {
    ClassDump dump;
    // The views made by Split point into this string, so it must live until the fields have been
    // copied into the dump.
    const std::u16string all = text::Utf8ToUtf16(text);
    for (std::u16string_view line : Split(all, u'\n')) {
        if (line.empty())
            continue;
        if (line.starts_with(u"#skipped ")) {
            dump.Skipped = std::stoi(text::Utf16ToUtf8(line.substr(9)));
            continue;
        }
        const std::vector<std::u16string_view> f = Split(line, u'\t');
        // Split keeps empty columns, so a class without a constructor still has 13 fields, the
        // last one empty. Shorter lines are passed over.
        if (f.size() < 13)
            continue;
        DumpedClass c;
        c.Name = f[0];
        c.Kind = f[1];
        c.Final = f[2].find(u'F') != std::u16string_view::npos;
        c.Abstract = f[2].find(u'A') != std::u16string_view::npos;
        c.Extends = f[3];
        c.Implements = List(f[4]);
        c.Ancestors = List(f[5]);
        c.Parents = List(f[6]);
        c.DeclaredMethods = List(f[7]);
        c.DeclaredConstants = List(f[8]);
        c.Methods = List(f[9]);
        c.Constants = List(f[10]);
        c.PrivateAncestorConstants = List(f[11]);
        c.ConstructorClass = f[12];
        dump.Classes.push_back(std::move(c));
    }
    return dump;
}

std::string RunClassDumpScript() {
    const std::string command =
        "php -d memory_limit=4G '" QV_SOURCE_DIR "/tools/oracles/class_hierarchy.php' 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    // A missing php does not lead here, since popen starts a shell first; that case ends with
    // empty output from the read loop.
    if (!pipe)
        return {};
    std::string output;
    std::array<char, 65536> buffer;
    std::size_t read;
    while ((read = fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0)
        output.append(buffer.data(), read);
    return output;
}

std::shared_ptr<FakeTables> TablesFromDump(const ClassDump& dump) {
    auto tables = std::make_shared<FakeTables>();
    for (const DumpedClass& c : dump.Classes) {
        // A kind other than the three named ones is taken as a class.
        const FakeKind kind = c.Kind == u"interface" ? FakeKind::Interface
                              : c.Kind == u"trait"   ? FakeKind::Trait
                              : c.Kind == u"enum"    ? FakeKind::Enum
                                                     : FakeKind::Class;
        FakeType& type = tables->Add(c.Name, kind);
        type.Final(c.Final).Abstract(c.Abstract);
        if (!c.Extends.empty())
            type.Extends(c.Extends);
        for (const std::u16string& name : c.Implements)
            type.Implement(name);
        for (const std::u16string& name : c.DeclaredMethods)
            type.AddMethod(name);
        for (const std::u16string& name : c.DeclaredConstants)
            type.AddConstant(name);
    }
    return tables;
}

} // namespace quorvale::php::testing
