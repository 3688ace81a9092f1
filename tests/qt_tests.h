// The tests that need Qt run in a QApplication on the offscreen platform
// unless told otherwise; each test program's main calls this once its own
// preparations (a private print system, a screen of a given size) are made.
#pragma once

namespace bypass {

int runTestsInQtApplication(int argc, char** argv);

} // namespace bypass
