// A read-only stream of the decompressed JSON of one embedded book.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>

namespace quorvale::php::manual {

class ManualJsonStream {
public:
    /// Decompresses the gzip member in `compressed`, which must outlive the stream.
    explicit ManualJsonStream(std::span<const unsigned char> compressed);
    ~ManualJsonStream();
    ManualJsonStream(const ManualJsonStream&) = delete;
    ManualJsonStream& operator=(const ManualJsonStream&) = delete;

    /// Fills `buffer` with up to its size of decompressed bytes; 0 at the end. Throws
    /// InvalidDataException for data that is not gzip, is corrupt or ends too early.
    std::size_t Read(std::span<char> buffer);

    /// The rest of the text, with spare capacity for a parser's padding.
    std::string ReadToEnd();

    /// Ends the stream; later reads return 0.
    void Close();

private:
    struct Inflater;
    std::unique_ptr<Inflater> inflater_;
    std::span<const unsigned char> compressed_;
};

} // namespace quorvale::php::manual
