// The format codes of the files the library reads. A scene keeps the code of
// the file it came from (Scene::formatCode_), native files store it, and the
// readers and the grid loader branch on it; the numbers are therefore fixed,
// and a number once given is never given to another format. What each code
// is (its kind, name rules, filter rows and reader) is its row in the table
// of core/document/FileTypes.h: the kind, not the number, decides whether
// readdata or read_density_data reads the file. A new format takes a number
// that no code below holds (README, "Adding a format").
#pragma once

enum FileFormat : int {
  kFormatUnnamed = -1,  // a name without an extension that no rule knows
  kFormatUnknown = -2,  // an extension that no rule knows

  kFormatNative = 0,  // ".norix", and the older ".tqs"

  // Structure files.
  kFormatAmc = 1,
  kFormatChem3d = 2,
  kFormatCif = 3,
  kFormatMagneticCif = 4,
  kFormatCrystalMaker = 5,
  kFormatCrystin = 6,
  kFormatCssr = 7,
  kFormatGsasExp = 8,
  kFormatFdat = 9,
  kFormatGamess = 10,  // ".inp" input and ".mmp" grids beside it
  kFormatCube = 11,
  kFormatIcsd = 12,
  kFormatMdlMol = 13,
  kFormatMincryst = 14,
  kFormatMolda = 15,
  kFormatPdb = 16,
  kFormatIns = 17,  // ".ins": SHELX or KELMOR input, decided by the content
  kFormatShelx = 18,
  kFormatAimsGeometry = 19,
  kFormatVasp = 20,  // POSCAR-like files with grids (CHGCAR, LOCPOT, ...)
  kFormatWien2k = 21,
  kFormatXsf = 22,
  kFormatXyz = 23,
  kFormatAsse = 24,
  kFormatScat = 25,
  kFormatMxdorto = 26,  // "file06.dat"; "file07.dat" holds the tensors
  kFormatFeff = 27,
  kFormatXtl = 28,
  kFormatKelmorList = 29,
  kFormatDlpolyConfig = 30,
  kFormatXr = 31,  // known by name, no reader
  kFormatElkGeometry = 32,
  kFormatTidy = 33,
  kFormatCastepCell = 34,
  kFormatCastepDensity = 35,
  kFormatPoscar = 36,
  kFormatPoscars = 37,  // a collection of structures
  kFormatOut = 39,  // known by name, no reader
  kFormatDorfa = 40,  // DORFA grids, the structure from the KELMOR input

  // Volumetric files.
  kFormatDen = 41,
  kFormatScatGrid = 42,
  kFormat3ed = 43,
  kFormatWien2kGrid = 44,
  kFormatEnergyBand = 45,
  kFormatGrd = 46,
  kFormatFourier = 47,
  kFormatXplor = 48,
  kFormatM3d = 49,
  kFormatGeneralGrid = 50,
  kFormatPeriodicGrid = 51,

  kFormatScript = 57,  // a command script
};

// Whether a scene's format code is the native file's: only a scene read
// from a native file alone carries the saved states of its objects (hidden
// atoms, shown labels, ...) and the document's own settings.
constexpr bool IsNativeFormat(int code) { return code == kFormatNative; }
