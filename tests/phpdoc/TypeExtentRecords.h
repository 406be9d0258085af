// The records of the type-extent oracle script (tests/phpdoc/oracle/
// phpdoc_type_extents.php): "END LENGTH\n", the text's LENGTH bytes, "\n".
#pragma once

#include <fstream>
#include <string>
#include <vector>

namespace quorvale::testing {

struct TypeExtentRecord {
    long phpstanEnd; // bytes; -1 when PHPStan reads no type
    std::string text;
};

inline std::vector<TypeExtentRecord> ReadTypeExtentRecords(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<TypeExtentRecord> records;
    long end = 0;
    size_t length = 0;
    while (in >> end >> length) {
        in.get();
        std::string text(length, '\0');
        in.read(text.data(), static_cast<std::streamsize>(length));
        in.get();
        records.push_back({end, std::move(text)});
    }
    return records;
}

} // namespace quorvale::testing
