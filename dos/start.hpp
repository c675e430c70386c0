#pragma once
// What the DOS start-up code and the DOS C library functions share.

#include <string_view>

#include "dos/heap.hpp"

namespace todo::dos {

// The command tail as DOS passed it, up to its CR.
std::string_view command_tail();

// Gives the heap the memory between the program's data and its stack.
void start_heap();
// The heap of malloc, realloc and free.
const heap& program_heap();

// Closes and deletes the temporary file of an unfinished conversion, if
// there is one (vaskel's new file, written aside where it may be the old
// one under another drive letter); uses no heap and may be called at any
// time, from the break handler too.
void discard_unfinished_output();

// Called as the program ends, by exit() and so after main returns.  It
// does nothing, but in a program linked with dos/memory_report.cpp, which
// reports how far the heap and the stack reached.
void report_memory();

} // namespace todo::dos
