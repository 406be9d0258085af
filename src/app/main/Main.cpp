#include "app/Program.h"

int main(int argc, char** argv) {
    quorvale::php::languageserver::Program::Main(argc, argv);
}
