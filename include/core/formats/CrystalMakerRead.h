// CrystalMaker text files (".cmt", ".cmtx"): a structure with the display
// settings that go with it.
#pragma once

#include <cstdio>
#include <string>

class Scene;

// Reads the file into the scene's first phase: title, cell and its
// uncertainties, space-group symbol, symmetry operators, drawing range,
// sites with their coordinate uncertainties and bond specifications; and
// into the scene the bond radius and colour, background colour, model
// style, cell outline and one atom type (symbol, radius, colour) per TYPE
// line.
//
// A record's keyword is the first word of its line (or the start of it:
// "TITLE" is a TITL record), with any run of blanks or tabs before and
// after it; the title is the text after the keyword and its blanks. Lines
// are read whole. ATOM, ERRS and TYPE open blocks of data lines (sites,
// their uncertainties and new labels, atom types). Numbers take every form
// of the one number rule (core/util/NumberWords.h).
//
// Returns 0 when the space-group symbol is known; -1 when it is not (or the
// file names none), at the site or bond-specification limit, when a card or
// row holds a word that is no number where one belongs or lacks a value
// (the problem names the line), or -3 when the
// file cannot be opened. What was read stays in the phase.
[[nodiscard]] int readCMfile(const std::string &path, Scene &scene);
// The same over an open stream, read from where it stands on (the caller
// keeps and closes it): the file entry opens the path and parses here.
[[nodiscard]] int readCMstream(FILE *file, Scene &scene);
