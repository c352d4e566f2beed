// What the batch commands take, checked before a command runs. Each command
// that takes values has one table: the keys of its key=value words (the
// text before the first "=") and its plain arguments, each with what it
// takes: a number in a range, one of a few words, a word holding one of a
// few words, or a path. A word the table does not allow (a value that is
// not a number where a number is meant, a number outside its range, a word
// the key does not take, a key the command does not know, an argument too
// many or a missing one) is refused with a message that names the command,
// the word and what the key takes, and the command does not run.
#pragma once

class Scene;

// Whether the command group argv[0 .. argc) (the command word first) holds
// only words its command takes. When not, the first word that is refused
// is reported through IO::PrintError and the result is false. Words of a
// command that has no table (no handler) are accepted: such a command does
// not run. The save command's word must have the form -o[N][cP][pO]: N a
// variant, P a phase index, O a writer option (which may carry a sign),
// each a whole number; what they select is the export's to judge.
bool CheckCommandWords(char **argv, int argc);
