// A capacitor list file as people write them: two comment lines, a blank line
// among the entries, blanks after some commas, notes after the numbers, and
// no line end after the last entry.
#pragma once

namespace bypass {

inline constexpr const char* exampleListText = "Decoupling for U7\r\n"
                                               "rev B\r\n"
                                               "startdata\r\n"
                                               "4, 0.1, 1.5, 0.05,0603, X7R\r\n"
                                               "\r\n"
                                               "2, 10, 2.5, 0.01\r\n"
                                               "1,0.001,0.8,0.2,NP0 0402";

} // namespace bypass
