// Silent replacement for the LAPACK/BLAS argument-error handler.  The
// library's own handler prints a message and stops the program; every caller
// here reads the INFO argument instead, so an illegal argument must neither
// print nor stop.
#include <cstdint>

extern "C" void xerbla_(const char* /*srname*/, const int32_t* /*info*/, int /*srname_len*/) {}
