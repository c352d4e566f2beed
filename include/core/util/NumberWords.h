// Whether the words of a line that stand where numbers belong are numbers.
//
// Readers that scan a line with sscanf stop at the first word that is no
// number and leave that field and every one after it as they were: a line
// whose value is damaged text reads as a line that lacks values. The check
// tells the two apart.
#pragma once

#include <string>

// `kinds` says, word by word from the start of `line`, what each word is:
// 'n' a number (all of the word, as strtod reads it), 'm' a word that begins
// with a number (a count with a letter after it, "4a"), '*' (last) a number
// for this word and every one after it, any other character a word of any
// kind. Words that are missing, and words beyond `kinds`, are not checked.
// True when every checked word is what it should be; else false, with the
// first word that is not in `bad` (cut to 40 characters).
bool WordsAreNumbers(const char *line, const char *kinds, std::string *bad = nullptr);

// Whether `word` (the whole text) reads as a number.
bool IsNumberWord(const std::string &word);
