#pragma once

// Makes a std::bad_alloc that nothing catches, on any thread, end the program with
// "PROGRAM: Not enough memory to go on." on standard error and exit status 1, as every other
// failure of the tools does, instead of an abort. Called first in main: what fails before that,
// in the C library's, the C++ library's or Qt's own start-up, may still abort. program must
// live as long as the process.
void exitOnOutOfMemory(const char *program);
