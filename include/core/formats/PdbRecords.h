// The pieces of the PDB reader (PdbRead.cpp reads the records, PdbConect.cpp
// the serials and CONECT connections): what the records of a file have given
// so far, shared by the steps that read them.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/model/Crystal.h"
#include "core/util/FileHandle.h"

namespace pdbread {

struct Matrix44 {
  double m[4][4];
  Matrix44() {
    for (int i = 0; i < 4; i++)
      for (int j = 0; j < 4; j++) m[i][j] = i == j ? 1.0 : 0.0;
  }
};

// The serial of an atom record (columns 7 to 11): an integer with nothing
// but blanks around it, or a hybrid-36 serial, else kNoSerial.
constexpr long kNoSerial = -2147483647L - 1;
long SerialOf(const std::string &field);

// What the records of a file have given so far, and the steps that read
// them: ReadRecords reads the records one by one, the steps after it check
// the end of the file and put the sites and connections in place.
struct PdbRecords {
  PdbRecords(FileHandle &file, Crystal &crystal)
      : f(file), phase(crystal), cell(crystal.cell_), firstSite(crystal.sites_.size()) {}

  int ReadRecords();
  int ReadCryst1();
  void ReadMatrix(const std::string &record);
  void ReportMatrices() const;
  int ReadAtom();
  void ReadConect();
  void ReadTitle();
  void ReportLeftOut() const;
  void ReportOccupancies() const;
  void ReadAnisou();
  void ReportAnisou() const;
  int CheckLastAtom() const;
  void AddConnections(long long nSites);
  void ToFractional(long long nSites);

  FileHandle &f;
  Crystal &phase;
  UnitCell &cell;
  // The rows an ORIGXn, SCALEn or MTRIXn record gives, row n of its
  // matrix each: the set is whole when all three rows are there and can be
  // read. `name`: MTRIX and its serial number (columns 8 to 10), which
  // tells the matrices of the non-crystallographic copies apart.
  struct MatrixRecords {
    std::string name;
    Matrix44 m;
    unsigned rows = 0;  // bit n - 1 for row n
    int unreadable = 0;  // the first row that could not be read
    bool Whole() const { return rows == 7 && unreadable == 0; }
  };
  // The matrix of the CRYST1 cell, and the SCALE rows the file gives.
  // ORIGX (to the depositor's frame) and MTRIX (non-crystallographic
  // copies) are read and not used.
  Matrix44 cellScale;
  MatrixRecords scale, origx;
  std::vector<MatrixRecords> mtrix;
  std::map<std::string, size_t> mtrixByName;  // the place in mtrix of each name
  std::vector<int> ter;
  std::vector<double> cart;  // Cartesian positions of the sites read, 3 a site
  // The serial of each site's record (columns 7 to 11); kNoSerial where
  // the field holds no integer.
  std::vector<long> serials;
  // Connections as the CONECT records give them: the two serials of a
  // row, and the line of the record.
  std::vector<long> conect;
  std::vector<long> conectLine;
  // CONECT records cut short by a word that is no serial, and the first.
  long long conectCut = 0;
  long firstConectCut = 0;
  std::string conectCutWord;
  // Occupancies outside 0 to 1 (simulation codes write charges there),
  // taken as 1: how many, and the first such record's line and field.
  long long occupanciesOutside = 0;
  long firstOccupancyLine = 0;
  std::string firstOccupancy;
  // The atom of each site as an ANISOU record names it: its serial and
  // name (columns 7 to 16). ANISOU records of the first model whose atom
  // was not the record before them wait in anisouUnmatched, with their
  // lines, until every atom record has been read.
  std::vector<std::string> atomIds;
  std::vector<std::string> anisouUnmatched;
  std::vector<long> anisouLines;
  float cellParam[6] = {0, 0, 0, 0, 0, 0};
  const unsigned long firstSite;
  long long atoms = 0;
  std::string lastAtom;  // the last ATOM or HETATM record, when it is the file's last line
  long lastAtomLine = 0;
  // Whole lines: a CONECT record may list more partners than 80 columns
  // hold.
  std::string line;
  long lineNumber = 0;
  // The models of an ensemble (NMR entries, trajectories) are MODEL ..
  // ENDMDL blocks of the same atoms: the first is read, the others counted.
  // Trajectories written without MODEL records end each frame with END or
  // ENDMDL instead: the frames after the first are counted the same way.
  long models = 0;
  bool pastFirstModel = false;
  bool inLaterModel = false;  // within a later model or frame: its CONECT records are its own
  bool frameEnded = false;    // END or ENDMDL without MODEL ended a frame of atoms
  long laterFrames = 0;       // frames after the first, without MODEL records
  long long leftOut = 0;      // atom records of the other models
  // The CRYST1 record stands for no cell: 1 its 1 A cube, 2 its edges of 0.
  int placeholderCell = 0;
};

}  // namespace pdbread
