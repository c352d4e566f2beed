// Element symbols from site labels ("Fe2+", "O(1)", "Ow3", "Wat12"), for the
// readers of files that name a site but not its element.
#pragma once

class XSite;

// Sets the site's element symbol from the label: water and hydroxyl labels
// (Oh, Ow, Oa .. Od, Wat) give "O", Hi and Hw give "H", anything else the
// first letter upper-cased and, when it is a letter, the next character (or
// the one after a "(") lower-cased. Leading characters before the first
// letter are skipped; a label without a letter gives an empty symbol. With
// withCharge the formal charge is first taken from the label too
// (set_charge_from_label).
void set_element_from_label(XSite &site, const char *label, bool withCharge);
