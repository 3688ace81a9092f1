// The main of a test program that needs nothing prepared beforehand.
#include "tests/qt_tests.h"

int main(int argc, char** argv) {
    return bypass::runTestsInQtApplication(argc, argv);
}
