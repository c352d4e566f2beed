// Element symbols from site labels ("Fe2+", "O(1)", "Ow3", "Wat12"), for the
// readers of files that name a site but not its element.
#pragma once

class XSite;

// Sets the site's element symbol from the label: water and hydroxyl labels
// (Oh, Ow, Oa .. Od, Wat) give "O", Hi and Hw give "H", anything else the
// first letter upper-cased, followed by the next character lower-cased when
// it is a letter and the two name an element ("Fe1" Fe, "CA1" Ca, "Hh1" H,
// "H(o1)" H: nothing after a "(" counts). Leading characters before the
// first letter are skipped; a label without a letter gives an empty symbol.
// With withCharge the formal charge is first taken from the label too
// (set_charge_from_label).
void set_element_from_label(XSite &site, const char *label, bool withCharge);

// True for "H" .. "Og" and "D" (deuterium), written as "Xx".
bool IsElementSymbol(const char *symbol);
// The same, and "T" (tritium), which site lists name as they name D.
bool IsElementOrIsotope(const char *symbol);

// The element that a species word of a simulation code names: an element
// symbol in any case ("Fe", "FE", "fe"), followed by nothing or by a part
// that begins with no letter ("Fe1", "Fe_pv", "O2-", "Fe:up"). False, with
// `symbol` untouched, when its letters name no element ("Qq", "X", "nan",
// "inf"): such an atom's element cannot be known.
bool ElementOfSpecies(const char *word, char symbol[3]);

// The element of an atom's word in a coordinate block: an atomic number
// (1 to 118) written whole, or a species word as above. `number` tells
// which it was. False, with `symbol` untouched, when it names no element
// (0, "26x", "X", "nan").
bool ElementOfWord(const char *word, char symbol[3], bool *number = nullptr);

// True for the word of a species whose element is not known: "X" or "XX"
// in any case, followed by nothing or by a part that begins with no letter
// ("X", "Xx", "XX1", "X0+"). This system names such species XX (a VASP 4
// file that names none) and writes them so; other programs write dummy
// atoms as X.
bool IsPlaceholderSpecies(const char *word);

// The species name of a placeholder word (IsPlaceholderSpecies): "X1" to
// "X9" for an X followed by that one digit and nothing else, the names
// this system gives the species of a file that names several species
// none, so that they stay apart; "XX" for any other ("X", "xx", "XX1",
// "X0+"). Null for a word that is no placeholder.
const char *PlaceholderName(const char *word);

// The name a writer gives a species in a file: the symbol, but "X" for the
// placeholder XX (what other programs write for a dummy atom, and this
// system reads back as XX). X1 to X9 stay as they are.
const char *WrittenSpecies(const char *symbol);
