// Linked into lbllist only, the one program that takes any number of
// names.  cmd.exe hands `*.lbl` on as it stands; this asks the C runtime to
// expand such arguments, as DOS programs did.  vaskel and csvlist take
// theirs as they stand, so that `vaskel *.txt` cannot write over a file.
extern "C" {
int _dowildcard = -1;
}
