/*
 * Turns three tables of file types into the filter strings that wxWidgets file dialogs take: one
 * for every file the program offers to open, one for structures and one for volumetric data. Each
 * accessor hands its own table to the same Build template, which joins the rows into one text.
 * That happens on the first call; later calls return the same stored string. The tables are
 * independent, so a new format has to be entered in each one whose dialog should offer it.
 */
#include "gui/OpenWildcard.h"

#include <cstddef>

namespace {

// One row of a dialog's filter list. Both pointers refer to string literals, so rows own nothing
// and stay valid for the whole run. Neither text may contain a vertical bar, because the dialog
// splits the joined string at that character and the later fields would shift.
struct FileType {
  // Shown to the user only. The patterns in its parentheses are plain text and do no matching, so
  // they have to be kept in step with the next field by hand.
  const char *label;
  // Does the matching: names or globs separated by semicolons. Whole names such as CONFIG serve
  // formats whose files have no extension.
  const char *patterns;
};

// Row order is the order in the dialog, and a filter index counts from 0 along it, so inserting a
// row moves the index of those after it. The first row is the dialog's default choice. Its pattern
// list is written out by hand and not gathered from the rows below, so a format added as a row
// alone stays hidden until the user picks that row.
const FileType kTypes[] = {
    {"All Supported Files (*.*)",
     "f01;CONFIG;REVCON;*CAR;LOCPOT;PARCHG;*POSCARS;*.norix;*.tqs;*.dor;*.den;*.ggrid;*.pgrid;"
     "*.scat;*.?ed;*.lned;*.rho;*.eb;*.grd;*.fou;*.xplor;*.charg_frm;*.cell;*.amc;*.cc1;*.cif;"
     "*.mcif;*.cmtx;*.cmt;*.cry;*.cssr;*.fdt;*.csd;*.in;*.inp;*.cube;*.EXP;*.ics;*.mol;*.min;"
     "*.mld;*.brk;*.ent;*.pdb;*.ins;*.lst;*.res;*.vasp;*.allk;*.struct;*.xsf;*.xyz;*.asse;*.dat;"
     "*.xtl;*.out;*.sto;*.exp;*.rho3d;*.dorf;*.ass;*.css;*.cub;*.sca;*.str;*.vas;*.m3d"},
    {"NORIX Files (*.norix)", "*.norix"},
    {"TQS Files (*.tqs)", "*.tqs"},
    {"American Mineralogist Crystal Structure Database (*.amc)", "*.amc"},
    {"asse Files (*.asse)", "*.asse"},
    {"CASTEP Files (*.cell; *.charg_frm;)", "*.cell;*.charg_frm;"},
    {"Chem3D Files (*.cc1)", "*.cc1"},
    {"Crystallographic Information File (*.cif; *.mcif)", "*.cif;*.mcif"},
    {"Crystal Maker Text Files (*.cmtx; *.cmt)", "*.cmtx;*.cmt"},
    {"CRYSTIN Files (*.cry)", "*.cry"},
    {"CSSR Files (*.cssr; *.css)", "*.cssr;*.css"},
    {"DL_POLY CONFIG Files ", "CONFIG;REVCON;*.config"},
    {"FDAT/CSD Files (*.fdt; *.csd)", "*.fdt;*.csd"},
    {"FEFF Input Files (*.inp)", "*.inp"},
    {"FHI-AIMS Structure Data (*.in)", "*.in"},
    {"GEOMETRY.OUT", "GEOMETRY.OUT"},
    {"GSAS Files (*.EXP)", "*.exp;*.EXP"},
    {"ICSD Files (*.ics)", "*.ics"},
    {"MDL MOL Files (*.mol)", "*.mol"},
    {"MINCRYST Files (*.min)", "*.min"},
    {"MOLDA Files (*.mld)", "*.mld"},
    {"MXDORTO (*.dat)", "file06.dat;file07.dat"},
    {"Protain Data Bank (*.pdb; *.ent; *.brk)", "*.pdb;*.ent;*.brk"},
    {"KELMOR-FP (*.ins; *.lst)", "*.ins;*.lst"},
    {"SHELXL (*.ins; *.res)", "*.ins;*.res"},
    {"SCAT f01", "f01"},
    {"STRUCTURE TIDY", "*.sto"},
    {"WIEN2k Structure Data (*.struct; *.str)", "*.struct;*.str"},
    {"XMol XYZ Files (*.xyz)", "*.xyz"},
    {"XTL Files (*.xtl)", "*.xtl"},
    {"DORFA (*.dor; *.dorf)", "*.dor;*.dorf"},
    {"TOLM/DORFA Text Data (*.den)", "*.den"},
    {"Energy Band (*.eb)", "*.eb"},
    {"General Volumetric Data (text) (*.?ed)", "*.?ed"},
    {"Periodic Volumetric Data (text) (*.grd)", "*.grd"},
    {"General Volumetric Data (binary) (*.ggrid)", "*.ggrid"},
    {"Periodic Volumetric Data (binary) (*.pgrid)", "*.pgrid"},
    {"SCAT (*.sca, *.scat)", "*.sca;*.scat"},
    {"WIEN2k Volumetric Data (*.rho3d; *.rho)", "*.rho3d;*.rho"},
    {"WinGX 3D Fourier (*.fou)", "*.fou"},
    {"X-PLOR/CNS Files (*.xplor)", "*.xplor"},
    {"GAMESS Files (*.inp)", "*.inp"},
    {"Gaussian Cube Files(*.cube; *.cub)", "*.cube;*.cub"},
    {"USPEX structure data", "*POSCARS"},
    {"VASP Files (*.vasp; *.vas)",
     "*.vasp;*.vas;*.allk;CHG;CHGCAR;PARCHG;LOCPOT;ELFCAR;POSCAR;CONTCAR"},
    {"XCrySDen files (*.xsf)", "*.xsf"},
};

// The structure formats alone.
const FileType kStructureTypes[] = {
    {"All supported files (*.*)",
     "f01;CONFIG;REVCON;*POSCARS;POSCAR;CONTCAR;*.norix;*.tqs;*.amc;*.cc1;*.cif;*.mcif;*.cmtx;"
     "*.cmt;*.cry;*.cssr;*.fdt;*.csd;*.in;*.inp;*.cube;*.EXP;*.ics;*.mol;*.min;*.mld;*.ent;*.brk;"
     "*.pdb;*.ins;*.lst;*.res;*.vasp;*.allk;*.struct;*.xsf;*.xyz;*.asse;*.dat;*.xtl;*.out;*.ass;"
     "*.css;*.exp;*.str;"},
    {"NORIX Files (*.norix)", "*.norix"},
    {"TQS Files (*.tqs)", "*.tqs"},
    {"American Mineralogist Crystal Structure Database (*.amc)", "*.amc"},
    {"Asse Files (*.asse)", "*.asse"},
    {"Chem3D Files (*.cc1)", "*.cc1"},
    {"Crystallographic Information File (*.cif; *.mcif)", "*.cif;*.mcif"},
    {"Crystal Maker Text File (*.cmtx; *.cmt)", "*.cmtx;*.cmt"},
    {"CRYSTIN Files (*.cry)", "*.cry"},
    {"CSSR Files (*.cssr; *.css)", "*.cssr;*.css"},
    {"DL_POLY CONFIG", "CONFIG;REVCON;*.config"},
    {"FDAT/CSD Files (*.fdt; *.csd)", "*.fdt;*.csd"},
    {"FEFF Input File (*.inp)", "*.inp"},
    {"FHI-AIMS Structure Data (*.in)", "*.in"},
    {"GEOMETRY.OUT", "GEOMETRY.OUT"},
    {"GSAS Files (*.EXP)", "*.exp;*.EXP"},
    {"ICSD Files (*.ics)", "*.ics"},
    {"MDL MOL Files (*.mol)", "*.mol"},
    {"MINCRYST Files (*.min)", "*.min"},
    {"MOLDA Files (*.mld)", "*.mld"},
    {"MXDORTO Files (*.dat)", "file06.dat;file07.dat"},
    {"Protain Data Bank (*.pdb; *.ent; *.brk)", "*.pdb;*.ent;*.brk"},
    {"KELMOR-FP (*.ins; *.lst)", "*.ins;*.lst"},
    {"SHELXL (*.ins; *.res)", "*.ins;*.res"},
    {"SCAT f01", "f01"},
    {"USPEX structure data", "*POSCARS"},
    {"WIEN2k Files (*.struct; *.str)", "*.struct;*.str"},
    {"XMol XYZ Files (*.xyz)", "*.xyz"},
    {"XTL Files (*.xtl)", "*.xtl"},
};

// The volumetric formats alone.
const FileType kVolumetricTypes[] = {
    {"All Supported Files (*.*)",
     "CHG;CHGCAR;PARCHG;LOCPOT;ELFCAR;*.dor;*.dorf;*.den;*.ggrid;*.pgrid;*.cube;*.cub;*.scat;"
     "*.sca;*.vasp;*.vas;*.allk;*.?ed;*.lned;*.rho3d;*.rho;*.xsf;*.eb;*.grd;*.fou;*.xplor;"
     "charg_frm;*.m3d"},
    {"DORFA (*.dor; *.dorf)", "*.dor;*.dorf"},
    {"TOLM/DORFA Text Data (*.den)", "*.den"},
    {"Energy Band (*.eb)", "*.eb"},
    {"General Volumetric Data (text) (*.?ed;*.lned)", "*.?ed;*.lned"},
    {"Periodic Volumetric Data (text) (*.grd)", "*.grd"},
    {"General Volumetric Data (binary) (*.ggrid)", "*.ggrid"},
    {"Periodic Volumetric Data (binary) (*.pgrid)", "*.pgrid"},
    {"SCAT (*.sca, *.scat)", "*.sca;*.scat"},
    {"WIEN2k Volumetric Data (*.rho3d; *.rho)", "*.rho3d;*.rho"},
    {"WinGX 3D Fourier (*.fou)", "*.fou"},
    {"X-PLOR/CNS Files (*.xplor)", "*.xplor"},
    {"GAMESS Files (*.inp)", "*.inp"},
    {"Gaussian Cube Files(*.cube; *.cub)", "*.cube;*.cub"},
    {"VASP Files (*.vasp; *.vas)",
     "*.vasp;*.vas;*.allk;CHG;CHGCAR;PARCHG;LOCPOT;ELFCAR;POSCAR;CONTCAR"},
    {"XCrySDen files (*.xsf)", "*.xsf"},
};

// N is deduced from the array passed in, so a table can grow without a count to maintain. The
// array must be passed itself: a pointer to its first row would not match this parameter.
template <size_t N>
wxString Build(const FileType (&types)[N]) {
  wxString w;
  for (const FileType &t : types) {
    // Skips the separator before the first row only. From then on the text holds at least that
    // row's own bar, so it is not empty.
    if (!w.empty()) w += "|";
    // The label is made a wxString first, since two C strings cannot be joined with a plus. The
    // rows for NORIX and TQS give "NORIX Files (*.norix)|*.norix|TQS Files (*.tqs)|*.tqs".
    w += wxString(t.label) + "|" + t.patterns;
  }
  // N rows give 2N fields with 2N - 1 bars between them, the label and pattern pairs the dialog
  // expects, with no bar at the end.
  return w;
}

}  // namespace

// The reference points to a static string, so callers may keep it until the program's statics are
// destroyed.
const wxString &OpenFileWildcard() {
  // Built when first asked for, not at program start, and just once even if two threads call
  // together.
  static const wxString wildcard = Build(kTypes);
  return wildcard;
}

// Formats that can carry both kinds of data, such as *.vasp, *.xsf and *.cube, are in the first
// row here and in the volumetric list, so either dialog shows those files.
const wxString &StructureFileWildcard() {
  static const wxString wildcard = Build(kStructureTypes);
  return wildcard;
}

const wxString &VolumetricFileWildcard() {
  static const wxString wildcard = Build(kVolumetricTypes);
  return wildcard;
}
