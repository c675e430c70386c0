// Linked into the programs of the coverage build, in place of the profile
// runtime's own start and end.  The tests limit a program's heap (the
// allocation shim) and the size of the files it may write, and the runtime
// takes memory of the heap at its start, to read where its profile goes,
// and writes the profile into a file at the end: so limited, it would fail,
// say so on standard error and count the run for nothing.  Here both are
// done at the end, once the limits are lifted.

#include <sys/resource.h>

#include <cstdlib>

// Defined here, it keeps the runtime's start, and its writing at exit, out
// of the program.
extern "C" int __llvm_profile_runtime = 0;
extern "C" void __llvm_profile_initialize_file(void);
extern "C" int __llvm_profile_write_file(void);
// Defined by the allocation shim, where it is preloaded.
extern "C" void todo_lift_heap_limit(void) __attribute__((weak));

namespace {

void write_profile()
{
    rlimit file_size{};
    if (::getrlimit(RLIMIT_FSIZE, &file_size) == 0) {
        file_size.rlim_cur = file_size.rlim_max;
        ::setrlimit(RLIMIT_FSIZE, &file_size);
    }
    if (todo_lift_heap_limit != nullptr)
        todo_lift_heap_limit();
    __llvm_profile_initialize_file();
    __llvm_profile_write_file();
}

const int profile_written_at_exit = std::atexit(write_profile);

} // namespace
