#include "app/Program.h"

#include <malloc.h>

int main(int argc, char** argv) {
    // Each parse of an open file copies its text, and its line and token
    // tables are single arrays. With glibc's sliding threshold, once one such
    // buffer is freed the next ones come from the heap and leave their pages
    // resident; a fixed threshold gives buffers of a mebibyte and more back to
    // the system as they go.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    quorvale::php::languageserver::Program::Main(argc, argv);
}
