// The process-wide table of space-group settings and their Wyckoff
// positions, filled once at start-up from the data files "spgro.dat",
// "spgra.dat", "wyckoff.dat" and "mspgr.dat" in the program folder. The
// library's start-up may leave the magnetic groups to a worker thread; the
// table's lists are reached only through spaceGroup[], which first waits
// for that thread, so no caller ever sees a table being filled.
//
// Operators are 4 x 4 matrices in fractional coordinates of the setting's
// cell acting on columns (x, y, z, 1); the corner element is 1, or the
// time-reversal sign of a magnetic operator. Translations are kept reduced
// into [0, 1).
#pragma once

#include <atomic>
#include <cstdio>
#include <mutex>
#include <thread>

#include "base/Vector.h"
#include "core/math/Matrix4D.h"

// One Wyckoff position of a setting.
class Wyckoff : public Object {
 public:
  Wyckoff();
  ~Wyckoff() override {}

  int multiplicity_;       // positions in the conventional cell
  char letter_;            // Wyckoff letter
  char siteSymmetry_[15];  // site-symmetry symbol, NUL-terminated
  // The representative triplet as an operator ("x,1/4,z"): applied to any
  // point it projects the point onto the position.
  Matrix4D coord_;
};

// One setting of a space group (or one magnetic space group).
class _SpaceGroup : public Object {
 public:
  _SpaceGroup();
  ~_SpaceGroup() override;

  // Reads the ordinary tables, then the magnetic one; false when either
  // fails (the failure is reported through IO::PrintError).
  static bool LoadSpaceGroupStd();
  // Reads "spgro.dat", "spgra.dat" and "wyckoff.dat", derives the
  // orthorhombic axis settings and fills nSpgSetting and the class fields.
  static bool ReadSpaceGroupData();
  // Reads "mspgr.dat" and appends each magnetic group after the ordinary
  // settings of its parent number.
  static bool ReadMagneticData();
  // The same with the reading on a worker thread: opens the file here (false
  // with the same message when it cannot be opened) and returns while the
  // groups are read; the first use of spaceGroup[] waits for them.
  static bool StartReadingMagneticData();
  // Empties the tables (tests that load more than one set of files).
  static void ClearTables();

  // CheckLatticeType on this setting's operators with its lattice letter.
  void checkLatticeType(int setting);

  char centro_;         // 1 when the operators were listed with -W implied
  char name_[24];       // Hermann-Mauguin symbol ('P 21 21 21'), BNS symbol
  char ogName_[35];     // magnetic: OG number and symbol; else empty
  int flags_;           // 0x20: magnetic setting
  int bnsIndex_;        // magnetic: M of the BNS number N.M; else 0
  int laueClass_;       // 1..11, see laueClassID
  int crystalSystem_;   // 1..7, see crystalSystemID
  int latticePoints_;   // lattice points per cell: 1, 2, 3 or 4
  Matrix4D ogToBns_;    // magnetic: change of basis from OG to BNS
  ObjVector<MatrixD> ops_;      // every operator, centring copies last
  ObjVector<Wyckoff> wyckoff_;  // general position first

 private:
  // Reads the open magnetic table, closes it and appends its groups.
  static void AddMagneticGroups(FILE *fp);
};

// Appends the centring copies that the lattice letter names to ops (each
// block holds operators 0..d-1 of the list on entry, shifted by one centring
// vector), reduces every translation and sets latticePoints. 'R' adds the
// obverse centring only for setting 1 or 7 (hexagonal axes).
void CheckLatticeType(ObjVector<MatrixD> &ops, int &latticePoints, char letter, int setting);

// Reduces the translation column of a 4 x 4 operator into [0, 1); values
// within 2^-23 of 0 or 1 become 0. The corner element is left alone.
void ReduceTranslation(MatrixD &op);

// The 230 lists of settings. Every access waits for a magnetic table that
// is still being read (see _SpaceGroup::StartReadingMagneticData).
class SpaceGroupTable {
 public:
  SpaceGroupTable() = default;
  SpaceGroupTable(const SpaceGroupTable &) = delete;
  SpaceGroupTable &operator=(const SpaceGroupTable &) = delete;
  // Waits for the reading, then empties the lists from number 230 down to 1.
  ~SpaceGroupTable();

  ObjVector<_SpaceGroup> &operator[](int index) {
    WaitForReading();
    return lists_[index];
  }

  // Returns once no table is being read on a worker thread.
  void WaitForReading() {
    if (reading_.load(std::memory_order_acquire)) JoinReader();
  }

 private:
  friend class _SpaceGroup;
  void JoinReader();
  // For the reader thread itself, which must not wait for itself.
  ObjVector<_SpaceGroup> &Filling(int index) { return lists_[index]; }

  std::mutex lock_;  // held while the reader is started or joined
  std::thread reader_;
  std::atomic<bool> reading_{false};
  ObjVector<_SpaceGroup> lists_[230];
};

// Element n-1 holds the settings of space-group number n: the ordinary
// settings first (nSpgSetting[n-1] of them), then the magnetic groups.
extern SpaceGroupTable spaceGroup;
extern unsigned char nSpgSetting[230];
// First number of each crystal system (triclinic .. cubic), closed by 231.
extern const int crystalSystemID[8];
// The numbers with two origin choices.
extern const int spgr_orig_choice[24];
// Older symbols, without the e glide, of 39, 41, 64, 67 and 68 by setting.
extern const char *const spgro_itI39[6];
extern const char *const spgro_itI41[6];
extern const char *const spgro_itI64[6];
extern const char *const spgro_itI67[6];
extern const char *const spgro_itI68[12];
extern const char *const *const spgro_itI[5];
