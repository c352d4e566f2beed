// Real files that other programs wrote (the shared test data: twenty
// formats with what ase, pymatgen, gemmi, cctbx, Open Babel and numpy make
// of each in its expected.tsv, then ten, twelve, eight, nine, ten and ten more formats
// from forty-one other projects with what ase, pymatgen and gemmi make of them), read through
// the file-open road and compared with those readers: the atoms of the cell
// and its formula, the cell, and for grids their point counts and values.
// Where the readers disagree with each other the file must agree with one
// of them. Every file of the folders is read; the few that this program
// reads otherwise by design, or does not read at all, are listed with the
// reason.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/document/DefaultParam.h"
#include "core/document/Document.h"
#include "core/document/ReadFile.h"
#include "core/document/ReadingTest.h"
#include "core/model/Crystal.h"
#include "core/model/SpaceGroupTestUtil.h"
#include "core/model/VolData.h"
#include "core/model/XSite.h"
#include "core/scene/Scene.h"
#include "core/util/IO.h"
#include "support/OutputCapture.h"
#include "support/ShippedElements.h"

namespace {

// The shared folders of real files; NORIX_REAL_FILES and NORIX_REAL_FILES2
// to NORIX_REAL_FILES7 name others.
std::string RealFilesDir(const char *variable, const char *builtIn) {
  const char *env = std::getenv(variable);
  std::string dir = env && *env ? env : builtIn;
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir;
}

std::vector<std::string> Split(const std::string &line, char sep) {
  std::vector<std::string> out;
  std::string cell;
  std::istringstream in(line);
  while (std::getline(in, cell, sep)) out.push_back(cell);
  if (!line.empty() && line.back() == sep) out.emplace_back();
  return out;
}

// One reader's view of one file (a row of expected.tsv); empty or "none"
// where it says nothing.
struct Expected {
  std::string format, file, reader, natoms, formula, shape, notes;
  std::string cell[6], data[3];  // min, max, mean
  std::string structureAtoms;
};

// The second set's row: file, format, reader, atoms, elements ("Cl:4;Na:4",
// fractions where a reader sums partial occupancies), a, b, c, alpha, beta,
// gamma, grid and note (the refusal, where the reader refused). A cell of
// zeros is none, as is the 1 A cube that stands for none.
Expected SecondSetRow(std::vector<std::string> c) {
  c.resize(13);
  Expected e;
  e.file = c[0];
  e.format = c[1];
  e.reader = c[2];
  e.natoms = c[3];
  bool whole = !c[4].empty();
  std::string formula;
  for (const std::string &part : Split(c[4], ';')) {
    const size_t colon = part.find(':');
    if (colon == std::string::npos) {
      whole = false;
      break;
    }
    const std::string count = part.substr(colon + 1);
    whole = whole && !count.empty() && count.find_first_not_of("0123456789") == std::string::npos;
    formula += part.substr(0, colon) + count;
  }
  if (whole) e.formula = formula;
  bool none = true, placeholder = true;
  for (int k = 0; k < 6; k++) {
    const double v = std::atof(c[5 + k].c_str());
    none = none && v == 0.0;
    placeholder = placeholder && v == (k < 3 ? 1.0 : 90.0);
  }
  for (int k = 0; k < 6; k++) e.cell[k] = none || placeholder ? "none" : c[5 + k];
  e.shape = c[11];
  e.notes = c[12];
  return e;
}

std::vector<Expected> LoadExpected(const std::string &path) {
  std::vector<Expected> rows;
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);  // the header
  const bool secondSet = line.compare(0, 12, "file\tformat\t") == 0;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    if (secondSet) {
      rows.push_back(SecondSetRow(Split(line, '\t')));
      continue;
    }
    std::vector<std::string> c = Split(line, '\t');
    c.resize(18);
    Expected e;
    e.format = c[0];
    e.file = c[1];
    e.reader = c[2];
    e.natoms = c[3];
    for (int k = 0; k < 6; k++) e.cell[k] = c[4 + k];
    e.formula = c[10];
    e.shape = c[12];
    for (int k = 0; k < 3; k++) e.data[k] = c[13 + k];
    e.structureAtoms = c[16];
    e.notes = c[17];
    rows.push_back(e);
  }
  return rows;
}

bool Given(const std::string &v) { return !v.empty() && v != "none"; }

// "Fe4O16P4" as element counts.
std::map<std::string, long> ParseFormula(const std::string &f) {
  std::map<std::string, long> out;
  size_t i = 0;
  while (i < f.size()) {
    if (!std::isupper(static_cast<unsigned char>(f[i]))) return {};
    std::string el(1, f[i++]);
    while (i < f.size() && std::islower(static_cast<unsigned char>(f[i]))) el += f[i++];
    long n = 0;
    bool digits = false;
    while (i < f.size() && std::isdigit(static_cast<unsigned char>(f[i]))) {
      n = n * 10 + (f[i++] - '0');
      digits = true;
    }
    out[el] += digits ? n : 1;
  }
  return out;
}

std::string FormulaText(const std::map<std::string, long> &f) {
  std::string s;
  for (const auto &e : f) s += e.first + std::to_string(e.second);
  return s;
}

// What this program made of a file.
struct Ours {
  int status = -99;
  std::string said;
  bool crystal = false, hasAtoms = false, hasGrid = false;
  long atoms = 0;  // in the cell (sites times their multiplicities), or of the molecule
  std::map<std::string, long> formula;
  long sites = 0;  // as the file lists them
  std::map<std::string, long> siteFormula;
  double cellVolume = 0;
  double cell[6] = {0, 0, 0, 0, 0, 0};
  bool hasCell = false;
  int n[3] = {0, 0, 0};
  double dataMin = 0, dataMax = 0, dataMean = 0, volume = 0;
  double storedMean = 0;  // over every stored point, the repeated planes too
};

// Two fractional positions within the tolerance of special positions on
// every axis, across the cell faces too.
bool SamePosition(const float *p, const float *q) {
  for (int k = 0; k < 3; k++) {
    double d = std::fabs(static_cast<double>(p[k]) - q[k]);
    d -= std::floor(d + 0.5);
    if (std::fabs(d) > 1.01e-4) return false;
  }
  return true;
}

Ours ReadOne(const std::string &path) {
  Ours o;
  Scene *scene = new Scene(1);
  scene->AddRef();
  scene->filePath_ = path;
  {
    OutputCapture capture;
    IO::ClearReadProblem();
    o.status = ReadFile(*scene);
    if (o.status != 0) PrintReadError(path, o.status);
    o.said = OutputCapture::err();
    IO::ClearReadProblem();
  }
  if (o.status == 0) {
    // The phase of the atoms: the first that holds sites.
    Crystal *atoms = nullptr, *grid = nullptr;
    for (unsigned long k = 0; k < scene->phases_.size(); k++) {
      Crystal &p = *scene->phases_[k];
      if (!atoms && !p.sites_.empty()) atoms = &p;
      if (!grid && p.volData_ && p.volData_->HasData()) grid = &p;
    }
    if (atoms) {
      o.hasAtoms = true;
      o.crystal = atoms->cell_.latticeId_ >= 0;
      // (The multiplicities scale the occupancies: those read are kept.)
      std::vector<double> occupancy;
      for (unsigned long i = 0; i < atoms->sites_.size(); i++) occupancy.push_back(atoms->sites_[i]->occupancy_);
      if (o.crystal) {
        atoms->cell_.createSymmetryOP();
        multSiteMultiplicity(atoms->sites_, atoms->cell_.ops_);
      }
      // Sites that share a position with occupancies of at most 1 in all
      // (a mixed occupation) make one atom of each of its copies, of the
      // species that holds most of it, as the writers of this program and
      // the other readers count it. (A core and its shell, both whole, are
      // two.)
      const unsigned long n = atoms->sites_.size();
      std::vector<long> lead(n, -1);
      std::vector<double> filled = occupancy;
      for (unsigned long i = 0; i < n && o.crystal; i++)
        for (unsigned long j = 0; j < i && lead[i] < 0; j++)
          if (lead[j] < 0 && filled[j] + occupancy[i] <= 1.0 + 1e-3 &&
              SamePosition(atoms->sites_[i]->xyz_, atoms->sites_[j]->xyz_)) {
            lead[i] = static_cast<long>(j);
            filled[j] += occupancy[i];
          }
      std::vector<std::map<std::string, double>> held(n);
      for (unsigned long i = 0; i < n; i++) {
        const XSite &s = *atoms->sites_[i];
        held[lead[i] < 0 ? i : static_cast<unsigned long>(lead[i])][s.symbol_] += occupancy[i];
        o.sites++;
        o.siteFormula[s.symbol_]++;
      }
      for (unsigned long i = 0; i < n; i++) {
        if (lead[i] >= 0) continue;
        const XSite &s = *atoms->sites_[i];
        std::string species = s.symbol_;
        for (const auto &h : held[i])
          if (h.second > held[i][species]) species = h.first;
        const long m = o.crystal ? s.multiplicity_ : 1;
        o.atoms += m;
        o.formula[species] += m;
      }
    }
    const Crystal *withCell = atoms && o.crystal ? atoms : grid;
    if (withCell) {
      o.hasCell = true;
      for (int k = 0; k < 6; k++) o.cell[k] = withCell->cell_.cellParam_[k];
      UnitCell cell = withCell->cell_;
      cell.UpdateMatrices();
      o.cellVolume = std::fabs(cell.c2o_.Determinant());
    }
    if (grid) {
      o.hasGrid = true;
      const VolData &v = *grid->volData_;
      for (int k = 0; k < 3; k++) o.n[k] = v.n_[k];
      double sum = 0, mn = 1e300, mx = -1e300;
      for (int z = 0; z < v.n_[2]; z++)
        for (int y = 0; y < v.n_[1]; y++)
          for (int x = 0; x < v.n_[0]; x++) {
            const double d = v.data_[v.Index(x, y, z)];
            sum += d;
            mn = std::min(mn, d);
            mx = std::max(mx, d);
          }
      o.dataMin = mn;
      o.dataMax = mx;
      o.dataMean = sum / ((double)v.n_[0] * v.n_[1] * v.n_[2]);
      double all = 0;
      for (float d : v.data_) all += d;
      o.storedMean = all / (double)v.data_.size();
      UnitCell cell = grid->cell_;
      cell.UpdateMatrices();
      o.volume = std::fabs(cell.c2o_.Determinant());
    }
  }
  Object::Release(scene);
  return o;
}

bool Near(double ours, double theirs, double rel, double abs) {
  return std::fabs(ours - theirs) <= abs + rel * std::fabs(theirs);
}

// Files this program reads otherwise than the other readers by design, or
// does not read: the file and the quantity ("read", "atoms", "formula",
// "cell", "grid", "values") with the reason. Only these may differ.
const std::map<std::pair<std::string, std::string>, const char *> kDiffers = {
    {{"ccp4/001_5i55_tiny.ccp4", "read"}, "CCP4 maps are no format this program reads"},
    {{"ccp4/002_iota_yzx.ccp4", "read"}, "CCP4 maps are no format this program reads"},
    {{"ccp4/003_1pfe_asu.msk", "read"}, "CCP4 masks are no format this program reads"},
    {{"mol_sdf/001_k1.sdf", "read"}, "SD files are read by the molfile reader only under the .mol name"},
    {{"mol_sdf/002_thiane1.sdf", "read"}, "SD files are read by the molfile reader only under the .mol name"},
    {{"mol_sdf/004_progesterone.sdf", "read"}, "SD files are read by the molfile reader only under the .mol name"},
    {{"mol_sdf/005_3o8g_uff.sdf", "read"}, "SD files are read by the molfile reader only under the .mol name"},
    {{"mol_sdf/007_filterset.sdf", "read"}, "SD files are read by the molfile reader only under the .mol name"},
    {{"gamess/001_dvb_sp.inp", "read"}, "a GAMESS input is read with the grid file .mmp beside it, which is missing"},
    {{"gamess/003_MoOCl4-sp.inp", "read"}, "a GAMESS input is read with the grid file .mmp beside it, which is missing"},
    {{"gamess/004_C_bigbasis.inp", "read"}, "a GAMESS input is read with the grid file .mmp beside it, which is missing"},
    {{"gamess/005_water_mp2_firefly.inp", "read"},
     "a GAMESS input is read with the grid file .mmp beside it, which is missing"},
    {{"feff/002_reci_dos_feff.inp", "read"}, "no atoms: the readers find none either"},
    {{"gamess/002_dvb_sp.out", "read"}, "GAMESS output is no format this program reads"},
    {{"gamess/006_water_mp2_firefly.out", "read"}, "GAMESS output is no format this program reads"},
    {{"gamess/007_dvb_gopt_a.out", "read"}, "GAMESS output is no format this program reads"},
    // The name takes a CASTEP formatted density (den_fmt, with a header of
    // eleven lines) for a point-list .den file, which it is not; CASTEP
    // densities are read under the .charg_frm name.
    {{"den_fmt/001_Si-quickstart.den_fmt", "read"}, "a CASTEP den_fmt file is read only as .charg_frm"},
    {{"den_fmt/002_Si-bs-quickstart-3.den_fmt", "read"}, "a CASTEP den_fmt file is read only as .charg_frm"},
    {{"den_fmt/003_castep_outputs_test.den_fmt", "read"}, "a CASTEP den_fmt file is read only as .charg_frm"},
    // The old layout of this file holds the entry's name and sequence
    // numbers in columns 73 to 80, over the element columns; the other
    // readers disagree among themselves (Ca, C).
    {{"pdb/008_pdb1gdr.pdb", "formula"}, "element columns holding the entry's sequence text"},
    {{"castep_cell/007_castep_outputs_test.cell", "read"},
     "its fractional positions block carries a unit line, which no reader of the reference set reads"},
    // Listings of forces of a simulation code under the .xyz name (a
    // blank first line, a table with a header): no XYZ file, and ase
    // refuses them too.
    {{"files/xyz/025_NaCl-supercell-001-forces-1_0.xyz", "read"}, "a table of forces, no XYZ file"},
    {{"files/xyz/026_Si-supercell-001-forces-1_0.xyz", "read"}, "a table of forces, no XYZ file"},
    // CASTEP formatted densities hold the grid points as lines of indices
    // and values; their header's cell is not read, the grid keeps the unit
    // cell.
    {{"den_fmt/001_Si-quickstart.den_fmt", "cell"}, "the point list's header cell is not read"},
    {{"den_fmt/002_Si-bs-quickstart-3.den_fmt", "cell"}, "the point list's header cell is not read"},
    {{"den_fmt/003_castep_outputs_test.den_fmt", "cell"}, "the point list's header cell is not read"},
    // The third set.
    {{"files/cube/043_014_cube_header.cube", "read"}, "a cube header without its grid values; ase refuses it too"},
    // Test files of a reader project whose element columns hold A, E and
    // F, which name no element: this reader refuses an element it does not
    // know (gemmi reads them as X, ase refuses them).
    {{"files/pdb/020_end-endmdl.pdb", "read"}, "element columns that name no element (A)"},
    {{"files/pdb/022_insertion-code.pdb", "read"}, "element columns that name no element (A)"},
    // Frames of an extended XYZ file: this program reads the first, ase
    // the last.
    {{"files/xyz/034_extended.xyz", "atoms"}, "the first of three frames is read, ase reads the last"},
    {{"files/xyz/034_extended.xyz", "formula"}, "the first of three frames is read, ase reads the last"},
    {{"files/xyz/034_extended.xyz", "cell"}, "the first of three frames is read, ase reads the last"},
    // The fourth set. Files without any atom, which the other readers
    // read as empty or refuse.
    {{"files/cif/004_bp_1MOM_min.cif", "read"}, "no atom sites; gemmi finds none, ase and pymatgen refuse it"},
    {{"files/cif/007_bp_4Q9R_min.cif", "read"}, "no atom sites; gemmi finds none, ase and pymatgen refuse it"},
    {{"files/pdb/018_bp_d256ba_.pdb", "read"}, "no atom records: the readers find none either"},
    {{"files/pdb/020_bp_header.pdb", "read"}, "no atom records: the readers find none either"},
    // A simulation code writes the two letters of an element one column to
    // the right (" Si" in columns 77 to 79, the atom name and residue say
    // silicon too): the other readers take the S of columns 77 and 78.
    {{"files/pdb/071_cp_silicon_cluster.pdb", "formula"}, "Si written one column right, read as Si, not S"},
    // An R lattice of WIEN2k is given on hexagonal axes, whatever the angles
    // written (90, 90, 90 here): read as 90, 90, 120, its cell holds three
    // primitive cells of FeCl2; ase takes the 90 written for gamma, which
    // gives another crystal.
    {{"files/wien2k_struct/097_ww_R.struct", "atoms"}, "an R lattice on hexagonal axes, where ase keeps gamma 90"},
    {{"files/wien2k_struct/097_ww_R.struct", "formula"}, "an R lattice on hexagonal axes, where ase keeps gamma 90"},
    {{"files/wien2k_struct/097_ww_R.struct", "cell"}, "an R lattice on hexagonal axes, where ase keeps gamma 90"},
    // Names of species that name no element ("A", "B", "C" of a test file
    // of a simulation project), and atom lines without the count and
    // comment lines of an XYZ file: ase refuses them too.
    {{"files/xyz/039_md_five.xyz", "read"}, "species A, B, ... that name no element; ase refuses it too"},
    {{"files/xyz/040_md_mini.xyz", "read"}, "species A, B, ... that name no element; ase refuses it too"},
    // The fifth set.
    {{"files/cif/034_pe_test_files_saved_test-output-1.cif", "read"},
     "a table of sequence mappings without a cell or sites: no structure, ase and pymatgen refuse it too"},
    {{"files/cif/088_pe_test_files_saved_test-output-2.cif", "read"},
     "a table of sequence mappings without a cell or sites: no structure, ase and pymatgen refuse it too"},
    {{"files/xyz/069_pe_test_files_nma.xyz", "read"},
     "a Tinker file (serial, name, coordinates, atom type, bonds after a cell line), no XYZ file; ase refuses it too"},
    {{"files/xyz/070_bo_model_xyz.xyz", "read"}, "atom lines without the count line of an XYZ file; ase refuses it too"},
    {{"files/xyz/084_cp_UO2-2x2x2-coord-1.xyz", "read"}, "atom lines without the count line of an XYZ file; ase "
                                                         "refuses it too"},
    {{"files/chgcar/082_av_src_aiida_vasp_test_data_test_bands_wc_inp_CHGCAR", "read"},
     "a stand-in of one comment line and no lattice; the other readers refuse it too"},
    {{"files/poscar/073_pv_tests_POSCARNAMES", "read"},
     "its names line names no element (\"Hamburger  Pizza\"); the other readers refuse it too"},
    {{"files/cif/012_cn_test_cif_Clathrate_hydrate.cif", "read"},
     "a site of occupancy 2, outside the range 0 to 1 that CIF gives the occupancy; refused naming "
     "the site (pymatgen refuses the file as well)"},
    // The seventh set: tables of bond-valence parameters in CIF, without a
    // cell or any atom site (gemmi finds no atoms in them).
    {{"files/cif/032_mm_src_matminer_utils_data_files_bvparm2016.cif", "read"},
     "a table of bond-valence parameters without a cell or sites: no structure, ase and pymatgen refuse it too"},
    {{"files/cif/033_mm_src_matminer_utils_data_files_bvparm2020.cif", "read"},
     "a table of bond-valence parameters without a cell or sites: no structure, ase and pymatgen refuse it too"},
};

// POSCARs of the older layout (no names line) for which the other readers
// make the names up (pymatgen names the species H, He, Li, ... in turn;
// ase takes them from the title's "POSCAR" as P, O, S): the file's own lines
// decide, the names after the coordinates ("# Na1"), and X1, X2, ... (each
// species a placeholder of its own) where nothing in the file names them. The formula this program reads instead.
const std::map<std::string, const char *> kOwnFormula = {
    {"files/poscar/076_cubic_195.POSCAR", "Co4N32Na4O48"},
    {"files/poscar/077_cubic_210.POSCAR", "C48Cl96N48O96Ta48"},
    {"files/poscar/078_cubic_220-2.POSCAR", "C24Nd16"},
    {"files/poscar/079_cubic_230-2.POSCAR", "Fe40O96Y24"},
    {"files/poscar/080_hexagonal_168.POSCAR", "F39K6Ta12"},
    {"files/poscar/081_hexagonal_180-2.POSCAR", "Be3F6"},
    {"files/poscar/082_hexagonal_190-2.POSCAR", "X112X24X320"},
    {"files/poscar/083_monoclinic_003.POSCAR", "O8Si4"},
    {"files/poscar/084_monoclinic_013.POSCAR", "As2H2O8Pb2"},
    {"files/poscar/085_orthorhombic_027-2.POSCAR", "Al24O96P24"},
    {"files/poscar/086_orthorhombic_047-2.POSCAR", "Mo1W11"},
    {"files/poscar/087_orthorhombic_074.POSCAR", "Mg16O32Si8"},
    {"files/poscar/088_tetragonal_084.POSCAR", "Pd8S8"},
    {"files/poscar/089_tetragonal_115-3.POSCAR", "X12X24"},
    {"files/poscar/090_tetragonal_141.POSCAR", "O16Tb4V4"},
    {"files/poscar/091_triclinic_001.POSCAR", "O6Si3"},
    {"files/poscar/092_trigonal_143.POSCAR", "X13X26X34X49"},
    {"files/poscar/093_trigonal_163.POSCAR", "X12X22X312"},
    {"files/poscar/094_distorted_11.POSCAR", "X14X22X38"},
    // The title names the species ("C: Graphite Lattice"); pymatgen's H is
    // its first made-up name.
    {"files/poscar/054_sf_tests_vasp_graphene_POSCAR", "C2"},
    // Wannier centres, "X": sites of no element, which this program keeps
    // as its dummy Xx.
    {"files/xyz/068_sf_tests_wannier90_silicon_silicon_centres.xyz", "Si2Xx4"},
    // One species, named nowhere in the file: kept as the dummy, with a
    // note, where pymatgen calls it H.
    {"files/poscar/065_pa_tests_static_vasp_test_files_full_job_minor_glitch_POSCAR", "Xx2"},
};

const char *Differs(const std::string &file, const char *what) {
  auto it = kDiffers.find({file, what});
  return it == kDiffers.end() ? nullptr : it->second;
}

std::vector<std::string> FilesUnder(const std::string &dir) {
  std::vector<std::string> out;
  DIR *d = opendir(dir.c_str());
  if (!d) return out;
  while (dirent *e = readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st;
    const std::string path = dir + name;
    if (stat(path.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      for (const std::string &f : FilesUnder(path + "/")) out.push_back(name + "/" + f);
    } else {
      out.push_back(name);
    }
  }
  closedir(d);
  std::sort(out.begin(), out.end());
  return out;
}

class RealFormatFiles : public ReadingTest {
 protected:
};

// Reads every file of the folder and compares it with the rows of its
// expected.tsv; the formats met (a file's folder) and the files compared.
void ReadFolderAsTheOtherReaders(const std::string &dir, const std::vector<Expected> &rows,
                                 std::set<std::string> &formats, int &compared) {
  std::map<std::string, std::vector<const Expected *>> byFile;
  for (const Expected &e : rows) byFile[e.file].push_back(&e);

  for (const std::string &file : FilesUnder(dir)) {
    if (file.find('/') == std::string::npos) continue;  // the tables themselves
    SCOPED_TRACE(file);
    const std::string folder = file.substr(0, file.rfind('/'));
    formats.insert(folder.substr(folder.rfind('/') + 1));
    const Ours o = ReadOne(dir + file);
    if (o.status != 0) {
      EXPECT_NE(Differs(file, "read"), nullptr) << "refused: " << o.said;
      continue;
    }
    const auto found = byFile.find(file);
    if (found == byFile.end()) continue;  // no reader of the set reads it
    compared++;
    const std::vector<const Expected *> &refs = found->second;

    // The atoms (in the cell, or as listed for the macromolecular files,
    // whose readers count the model's atoms), the formula and the cell.
    // A reader may give the same crystal in a cell k times smaller (a
    // centred cell's primitive one): then k times its atoms in k times its
    // volume match too.
    const bool listed = refs[0]->format == "pdb";
    const long atoms = listed ? o.sites : o.atoms;
    const std::map<std::string, long> &formula = listed ? o.siteFormula : o.formula;
    bool anyCount = false, countMatch = false, anyFormula = false, formulaMatch = false;
    bool anyCell = false, cellMatch = false;
    std::string theirs, cells;
    for (const Expected *e : refs) {
      const std::string &count = Given(e->natoms) ? e->natoms : e->structureAtoms;
      const long n = std::atol(count.c_str());
      const std::map<std::string, long> f = ParseFormula(e->formula);
      double cell[6] = {0, 0, 0, 0, 0, 0};
      const bool withCell = Given(e->cell[0]);
      for (int k = 0; k < 6 && withCell; k++) cell[k] = std::atof(e->cell[k].c_str());
      // k: ours over theirs, 1 unless both cells are given and differ.
      long fold = 1;
      bool same = o.hasCell && withCell;
      for (int k = 0; k < 6 && same; k++)
        same = k < 3 ? Near(o.cell[k], cell[k], 2e-5, 2e-5) : Near(o.cell[k], cell[k], 0, 2e-3);
      if (withCell && o.hasCell && !same && n > 0 && atoms % n == 0 && atoms / n > 1) {
        UnitCell uc;
        uc.Initialize(3);
        for (int k = 0; k < 6; k++) uc.cellParam_[k] = static_cast<float>(cell[k]);
        uc.UpdateMatrices();
        const double v = std::fabs(uc.c2o_.Determinant());
        fold = atoms / n;
        same = Near(o.cellVolume, fold * v, 1e-4, 0);
        if (!same) fold = 1;
      }
      if (Given(count) && n > 0) {
        anyCount = true;
        countMatch = countMatch || n * fold == atoms;
        theirs += " " + e->reader + ":" + count;
      }
      if (!f.empty()) {
        anyFormula = true;
        std::map<std::string, long> scaled = f;
        for (auto &el : scaled) el.second *= fold;
        formulaMatch = formulaMatch || scaled == formula;
        theirs += " " + e->reader + ":" + e->formula;
      }
      if (withCell) {
        anyCell = true;
        cellMatch = cellMatch || same;
        cells += " " + e->reader + ":";
        for (int k = 0; k < 6; k++) cells += " " + e->cell[k];
      }
    }
    if (anyCount && !Differs(file, "atoms")) {
      EXPECT_TRUE(countMatch) << "ours " << atoms << " atoms, theirs" << theirs;
    }
    const auto own = kOwnFormula.find(file);
    if (own != kOwnFormula.end()) {
      EXPECT_EQ(FormulaText(formula), own->second) << "theirs" << theirs;
    } else if (anyFormula && !Differs(file, "formula")) {
      EXPECT_TRUE(formulaMatch) << "ours " << FormulaText(formula) << ", theirs" << theirs;
    }
    if (anyCell && !Differs(file, "cell")) {
      std::ostringstream ours;
      for (double c : o.cell) ours << " " << c;
      EXPECT_TRUE(cellMatch) << "ours" << ours.str() << ", theirs" << cells;
    }

    // The grid: its point counts, and its values up to one factor (the
    // readers differ in dividing densities by the cell volume, in Bohr^3,
    // in cubic angstrom or not at all).
    for (const Expected *e : refs) {
      if (!Given(e->shape) || e->shape.find('x') == std::string::npos || Differs(file, "grid")) continue;
      SCOPED_TRACE(e->reader);
      ASSERT_TRUE(o.hasGrid) << "no grid read";
      int points[3] = {0, 0, 0};
      ASSERT_EQ(std::sscanf(e->shape.c_str(), "%dx%dx%d", &points[0], &points[1], &points[2]), 3) << e->shape;
      // A general grid (XSF) lists the repeated planes: one point more
      // than it has intervals.
      const int extra = e->format == "xsf_grid" ? 1 : 0;
      for (int k = 0; k < 3; k++) EXPECT_EQ(o.n[k] + extra, points[k]) << "axis " << k;
      if (!Given(e->data[0]) || Differs(file, "values")) continue;
      const double tMin = std::atof(e->data[0].c_str()), tMax = std::atof(e->data[1].c_str()),
                   tMean = std::atof(e->data[2].c_str());
      // The factor between the values (ours over theirs) from the largest
      // value; it must be one of the conversions and fit all three numbers.
      const double f = o.dataMax / tMax;
      const double bohr3 = 0.14818471670150757;
      const double factors[] = {1.0, bohr3, bohr3 / o.volume, 1.0 / o.volume, o.volume};
      bool known = false;
      for (double c : factors) known = known || Near(f, c, 1e-4, 0);
      EXPECT_TRUE(known) << "values scaled by " << f << " (ours " << o.dataMax << ", theirs " << tMax << ")";
      // (a grid of the general form counts its repeated planes in the
      // other reader's mean.)
      const double mean = extra ? o.storedMean : o.dataMean;
      EXPECT_TRUE(Near(o.dataMin, f * tMin, 1e-4, 1e-6 * std::fabs(f * tMax))) << o.dataMin << " vs " << f * tMin;
      EXPECT_TRUE(Near(mean, f * tMean, 1e-4, 1e-6 * std::fabs(f * tMax))) << mean << " vs " << f * tMean;
    }
  }
}

// One set of real files, in the folder that `variable` names (else
// `builtIn`), read as its expected.tsv says the other readers read it: the
// files of `formatCount` formats, and at least `leastCompared` of them
// compared. Skips the test when the set is not there.
void ReadSetAsTheOtherReaders(const char *variable, const char *builtIn, size_t formatCount, int leastCompared) {
  const std::string dir = RealFilesDir(variable, builtIn);
  const std::vector<Expected> rows = LoadExpected(dir + "expected.tsv");
  if (rows.empty()) GTEST_SKIP() << "no real files at " << dir << " (set " << variable << ")";
  std::set<std::string> formats;
  int compared = 0;
  ReadFolderAsTheOtherReaders(dir, rows, formats, compared);
  EXPECT_EQ(formats.size(), formatCount);
  EXPECT_GE(compared, leastCompared);
}

TEST_F(RealFormatFiles, EveryFileReadsAsTheOtherReadersReadIt) {
  ReadSetAsTheOtherReaders("NORIX_REAL_FILES", NORIX_REAL_FILES_DIR, 20, 60);
}

// The second set: ten formats from the example and test data of three
// other projects, whose files follow their writers' conventions (names at
// the end of the coordinate lines of VASP 4 files, the cell of extended
// XYZ files, frames without MODEL records).
TEST_F(RealFormatFiles, FilesOfTheSecondSetReadAsTheOtherReadersReadThem) {
  ReadSetAsTheOtherReaders("NORIX_REAL_FILES2", NORIX_REAL_FILES2_DIR, 10, 60);
}

// The third set: twelve formats from the test data of three more
// projects. Many of its POSCARs are of the older layout, which names the
// species after the coordinates or on the title line.
TEST_F(RealFormatFiles, FilesOfTheThirdSetReadAsTheOtherReadersReadThem) {
  ReadSetAsTheOtherReaders("NORIX_REAL_FILES3", NORIX_REAL_FILES3_DIR, 12, 80);
}

// The fourth set: eight formats from the test data of six more projects.
// Where its reference readers differ (WIEN2k files, which ase turns into
// primitive cells; PDB files of simulation codes, whose columns drift), the
// file's own format documentation decides.
TEST_F(RealFormatFiles, FilesOfTheFourthSetReadAsTheirFormatsMeanThem) {
  ReadSetAsTheOtherReaders("NORIX_REAL_FILES4", NORIX_REAL_FILES4_DIR, 8, 80);
}

// The fifth set: nine formats from the test data of ten more projects.
// Where its reference readers differ or refuse a file (XYZ files with
// atomic numbers for their species, a Tinker XYZ file), the file's own
// format documentation decides.
TEST_F(RealFormatFiles, FilesOfTheFifthSetReadAsTheirFormatsMeanThem) {
  ReadSetAsTheOtherReaders("NORIX_REAL_FILES5", NORIX_REAL_FILES5_DIR, 9, 80);
}

// The sixth set: ten formats from the test data of seven more projects
// (geometry inputs and outputs of simulation codes, mmCIF and PDB files of
// macromolecules and their simulations).
TEST_F(RealFormatFiles, FilesOfTheSixthSetReadAsTheirFormatsMeanThem) {
  ReadSetAsTheOtherReaders("NORIX_REAL_FILES6", NORIX_REAL_FILES6_DIR, 10, 80);
}

// The seventh set: ten formats from the test data of twelve more projects,
// among them results of SHELXL and of programs that read and write its
// files (continuation and comment lines; HKLF ends the instructions).
TEST_F(RealFormatFiles, FilesOfTheSeventhSetReadAsTheirFormatsMeanThem) {
  ReadSetAsTheOtherReaders("NORIX_REAL_FILES7", NORIX_REAL_FILES7_DIR, 10, 80);
}

}  // namespace
