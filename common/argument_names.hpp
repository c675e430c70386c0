#pragma once
// The names that lbllist, the one tool that takes any number of files,
// goes through, one at a time, from its arguments after argument 0.  Where
// the system leaves wildcards to the program (DOS), an argument with * or
// ? gives the names it matches, in the order the system finds them, one
// step of the search at a time, so that any number of matches takes the
// memory of one; elsewhere each argument stands as it is (Windows' C
// runtime expands lbllist.exe's before main).

namespace todo::sys {

class argument_names {
public:
    argument_names(int argc, char* argv[]) : next_(argc > 0 ? argv + 1 : argv), end_(argc > 0 ? argv + argc : argv) {}
    argument_names(const argument_names&) = delete;
    argument_names& operator=(const argument_names&) = delete;

    // The next name, or null after the last.  A name that a search found
    // holds until the next call.
    const char* next();
    // The first argument whose search failed before it had found all its
    // names, or null: its names found before the failure were given, the
    // later arguments' all the same.  An argument that matches nothing is
    // given as it stands, and is no failure.
    const char* failed_search() const { return failed_search_; }

private:
    char** next_;
    char** end_;
    const char* failed_search_ = nullptr;
};

} // namespace todo::sys
