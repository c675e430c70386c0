// Linked into the programs only.  cmd.exe hands `*.lbl` on as it stands;
// this asks the C runtime to expand such arguments, as DOS programs did.
extern "C" {
int _dowildcard = -1;
}
