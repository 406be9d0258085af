#include "codesense/completion/PathFileSystem.h"

#include "text/Utf.h"

#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

namespace quorvale::php::codesense::completion {

const LocalPathFileSystem& LocalPathFileSystem::Instance() {
    static const LocalPathFileSystem instance;
    return instance;
}

bool LocalPathFileSystem::FileExists(std::u16string_view path) const {
    struct stat info {};
    const std::string native = text::Utf16ToUtf8(path);
    return ::stat(native.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool LocalPathFileSystem::ListNames(std::u16string_view folder, std::size_t limit, std::vector<std::u16string>& names,
                                    bool& more) const {
    more = false;
    const std::string native = text::Utf16ToUtf8(folder);
    DIR* dir = ::opendir(native.c_str());
    if (!dir)
        return false;
    std::size_t listed = 0;
    // `readdir` gives names and types from the folder itself: nothing is
    // opened, so a pipe, a device or a link to a slow mount costs nothing.
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        if (listed == limit) {
            more = true;
            break;
        }
        names.push_back(text::Utf8ToUtf16(entry->d_name));
        ++listed;
    }
    ::closedir(dir);
    return true;
}

} // namespace quorvale::php::codesense::completion
