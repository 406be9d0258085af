/*
 * Turns syntax elements into PHP text. GenerateCode borrows a string from a pool and lets a
 * CodeGeneratorImpl walk the element; the inherited visitors break the tree into tokens, which
 * reach Output one by one and are appended, with a space where WouldGlue finds that two would
 * merge. Names pass through VisitQualifiedName first, which shortens them when a naming context is
 * given. The overload for trait uses calls the single-element one for each entry and puts the
 * selected doc lines in front.
 */
#include "syntax/printer/CodeGeneratorExtensions.h"

#include "syntax/PHPDocBlockHelper.h"
#include "syntax/printer/CodeGenerator.h"
#include "text/Exceptions.h"
#include "text/StringUtils.h"

#include <algorithm>
#include <memory>

namespace quorvale::php::syntax::printer {

using namespace ast;

namespace {

bool IsIdentifierChar(char16_t c) noexcept {
    // Characters above ASCII continue names in PHP, so they glue like letters.
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c > 127;
}

bool IsDigit(char16_t c) noexcept {
    return c >= u'0' && c <= u'9';
}

/// Whether the last character written and the first of the next token would
/// read back as one token (or open a comment or a close tag).
bool WouldGlue(char16_t last, char16_t first) noexcept {
    // "echo" before "1" needs the space, while "echo" before "$x" does not, since a dollar sign
    // cannot continue a word.
    if (IsIdentifierChar(last) && IsIdentifierChar(first))
        return true;
    // Keeps concatenation apart from floats: 1 joined to 2 is written "1 . 2", the first space
    // from the digit-then-dot test and the second from the dot-then-digit test. Without them it
    // would read as the number 1.2.
    if ((last == u'.' && IsDigit(first)) || (IsDigit(last) && first == u'.'))
        return true;
    // Two characters are enough for longer operators too, because these begin with a listed pair:
    // "?-" covers "?->". A minus before a negated value becomes "- -$a" and not a decrement.
    static constexpr std::u16string_view Pairs[] = {
        u"++", u"--", u"->", u"=>", u"==", u"!=", u"<>", u"<=", u">=", u"<<", u">>", u"&&", u"||", u"??", u"::", u".=",
        u"+=", u"-=", u"*=", u"/=", u"%=", u"^=", u"|=", u"&=", u"**", u"..", u"?>", u"//", u"/*", u"?-", u"<?",
    };
    // The array has no terminating zero, so the view needs its explicit length.
    const char16_t pair[2] = {last, first};
    std::u16string_view view(pair, 2);
    return std::find(std::begin(Pairs), std::end(Pairs), view) != std::end(Pairs);
}

class CodeGeneratorImpl final : public CodeGenerator {
public:
    // Both pointers are borrowed and must outlive the generator. Naming may be null, which turns
    // shortening off.
    CodeGeneratorImpl(std::u16string* output, const NamingContext* naming) : output_(output), naming_(naming) {
        if (!output)
            throw ArgumentNullException("output");
    }

    void Output(Tokens, std::u16string_view text) override {
        // Looks at the last character written and not at the last token, so a token with empty
        // text does not hide the one before it. The empty checks come first because back() and
        // front() need a character.
        if (!output_->empty() && !text.empty() && WouldGlue(output_->back(), text.front()))
            output_->push_back(u' ');
        output_->append(text);
    }

    void OutputBetween(Tokens previous, Tokens next) override {
        // WouldGlue does not treat a backslash as part of a name, so this case is decided by token
        // kind. After T_STRING the separator continues a name and must stay attached; after a
        // keyword, as in "new \Foo", PHP 8 would read the unspaced form as one qualified name.
        if (next == Tokens::T_NS_SEPARATOR && previous != Tokens::T_STRING && previous != Tokens::T_WHITESPACE &&
            previous != Tokens::END)
            output_->push_back(u' ');
    }

    void VisitQualifiedName(const QualifiedName& name) override {
        if (!naming_) {
            ProcessQN(name);
            return;
        }
        // These words refer to the enclosing class and are not names to resolve, so they leave
        // before the namespace and alias lookups.
        if (name.Namespaces().empty() &&
            (name.Name() == Name::ParentClassName() || name.Name() == Name::SelfClassName() ||
             name.Name() == Name::StaticClassName())) {
            ProcessQN(name);
            return;
        }
        const auto& current = naming_->CurrentNamespace();
        // With the parts App and Models current, App\Models\User becomes User, while
        // App\Models\Sub\Item does not match here because the part counts differ. This test runs
        // before the aliases and wins over them.
        if (current && SameParts(name.Namespaces(), current->Namespaces())) {
            ProcessQN(QualifiedName(name.Name()));
            return;
        }
        if (const AliasTable* aliases = naming_->Aliases()) {
            // Declaration order: of two aliases of one name the first declared wins.
            for (const auto& [alias, target] : *aliases) {
                // Function and constant aliases are passed over, as PHP keeps them in tables
                // separate from class names. With App\Log imported as L, the name prints as L.
                if (alias.Kind == AliasKind::Type && target == name) {
                    ProcessQN(QualifiedName(alias.Name));
                    return;
                }
            }
        }
        ProcessQN(name);
    }

private:
    static bool SameParts(std::span<const Name> a, std::span<const Name> b) {
        // Equal sizes also keep b[i] in range in the loop below.
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!(a[i] == b[i]))
                return false;
        return true;
    }

    std::u16string* output_;
    const NamingContext* naming_;
};

} // namespace

std::u16string CodeGeneratorExtensions::GenerateCode(LangElement* element, const NamingContext* naming) {
    if (!element)
        throw ArgumentNullException("element");
    auto& pool = StringUtils::StringBuilderPool();
    std::unique_ptr<std::u16string> builder = pool.Allocate();
    builder->clear();
    // Hands the string back on every way out, including an exception thrown during the walk. The
    // generator is declared later and so destroyed earlier, before the string it points to leaves
    // this function.
    struct Return {
        ObjectPool<std::u16string>& pool;
        std::unique_ptr<std::u16string>& builder;
        ~Return() {
            if (builder) {
                builder->clear();
                pool.Free(std::move(builder));
            }
        }
    } giveBack{pool, builder};
    CodeGeneratorImpl generator(builder.get(), naming);
    generator.VisitElement(element);
    // The result is copied before giveBack runs, so clearing the pooled string does not touch it.
    return *builder;
}

std::u16string CodeGeneratorExtensions::GenerateCode(std::span<TraitsUse* const> traitUses,
                                                     const DocEntryFilter& isUseTag, const NamingContext* naming) {
    std::u16string result;
    for (std::size_t i = 0; i < traitUses.size(); ++i) {
        // Comes before the null check, so a null entry still takes up a line, an empty one.
        if (i > 0)
            result += u"\n";
        if (!traitUses[i])
            continue;
        std::u16string lines;
        // Calling an empty std::function throws, hence the test of the filter itself.
        if (auto* doc = PHPDocBlockHelper::GetPHPDoc(traitUses[i]); doc && isUseTag) {
            // GetEntries parses the block when it is not parsed yet.
            for (auto* entry = doc->GetEntries(); entry; entry = entry->Next()) {
                if (!isUseTag(*entry))
                    continue;
                if (!lines.empty())
                    lines += u"\n";
                lines += u" * " + entry->ToString();
            }
        }
        // Lines are gathered first so that a block without matching tags leaves no empty comment.
        // Together with the break above, the extra one puts a blank line before the comment,
        // except at the very start.
        if (!lines.empty()) {
            if (!result.empty())
                result += u"\n";
            result += u"/**\n" + lines + u"\n */\n";
        }
        result += GenerateCode(traitUses[i], naming);
    }
    return result;
}

} // namespace quorvale::php::syntax::printer
