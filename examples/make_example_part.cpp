// Writes the example part's Touchstone file to standard output:
//   make_example_part > examples/example-100nF-0402.s2p
#include "examples/example_part.h"

#include <cstdio>

int main() {
    const std::string text = bypass::examplePartTouchstone();
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout)) {
        std::perror("make_example_part");
        return 1;
    }
    return 0;
}
