// php-lexdump [--level X.Y] FILE...
// Prints "== FILE" and then one token per line: NAME START LENGTH, with START
// and LENGTH in UTF-16 code units. A token code without a name prints as its
// character in single quotes.

#include "syntax/LanguageFeatures.h"
#include "syntax/Tokens.h"
#include "syntax/lexer/Lexer.h"
#include "text/Utf.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>

using namespace quorvale::php::syntax;

namespace {

// Leaves the features as they were when the level is unknown.
bool ParseLevel(const std::string& level, LanguageFeatures& features) {
    std::optional<LanguageFeatures> found = LanguageLevelOf(level);
    if (found)
        features = *found;
    return found.has_value();
}

// A name made only of digits is taken to be the code of a token without a name. Code 59, for
// instance, has the text "59" and is printed as ';' in its quotes.
void AppendName(std::string& out, Tokens token) {
    std::string name = ToString(token);
    bool numeric = !name.empty() && name.find_first_not_of("0123456789") == std::string::npos;
    if (numeric) {
        out.push_back('\'');
        out.push_back(static_cast<char>(static_cast<int32_t>(token)));
        out.push_back('\'');
    } else {
        out += name;
    }
}

} // namespace

int main(int argc, char** argv) {
    LanguageFeatures features = LanguageFeatures::PhpLevel85;
    int first = 1;
    // The option is recognised only as the first argument, with its value after it. In any later
    // place it is read as a file name.
    if (argc > 2 && std::strcmp(argv[1], "--level") == 0) {
        if (!ParseLevel(argv[2], features)) {
            std::fprintf(stderr, "php-lexdump: unknown level %s\n", argv[2]);
            return 2;
        }
        first = 3;
    }
    if (first >= argc) {
        std::fprintf(stderr, "usage: php-lexdump [--level X.Y] FILE...\n");
        return 2;
    }
    int status = 0;
    std::string out;
    for (int i = first; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "php-lexdump: cannot read %s\n", argv[i]);
            // An unreadable file does not stop the run: the remaining files are still dumped, and
            // the exit code becomes 1.
            status = 1;
            continue;
        }
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::u16string text = quorvale::text::Utf8ToUtf16(bytes);
        out += "== ";
        out += argv[i];
        out += '\n';
        Lexer lexer(text, {}, nullptr, features);
        // The END token stops the loop and is not printed. The position belongs to the token just
        // returned, so it is read before the next call moves the lexer on.
        for (Tokens t; (t = lexer.GetNextToken()) != Tokens::END;) {
            AppendName(out, t);
            out += ' ';
            out += std::to_string(lexer.TokenPosition().Start());
            out += ' ';
            out += std::to_string(lexer.TokenPosition().Length());
            out += '\n';
            // Output is gathered across files and written out once it passes 1 MiB (1048576
            // bytes), which bounds the memory used. The clear keeps the same text from being
            // written twice, and the write after the loop sends what is left.
            if (out.size() > (1 << 20)) {
                std::fwrite(out.data(), 1, out.size(), stdout);
                out.clear();
            }
        }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return status;
}
