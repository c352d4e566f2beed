// The process-wide table of space-group settings and their Wyckoff
// positions, filled from the data files "spgro.dat", "spgra.dat",
// "wyckoff.dat" and "mspgr.dat" in the program folder. The library's
// start-up reads the ordinary settings and puts the magnetic groups off
// until the table is first used as a whole (spaceGroup[]): most runs never
// need them, and they are the largest part of the table. Lookups of
// ordinary settings (SpaceGroupTable::OrdinaryList) never read them.
//
// Operators are 4 x 4 matrices in fractional coordinates of the setting's
// cell acting on columns (x, y, z, 1); the corner element is 1, or the
// time-reversal sign of a magnetic operator. Translations are kept reduced
// into [0, 1).
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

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
  // Reads "mspgr.dat" now and appends each magnetic group after the
  // ordinary settings of its parent number (a reading put off before is
  // dropped, so the groups are read once).
  static bool ReadMagneticData();
  // The same, put off until the table is first used as a whole: checks here
  // that the file opens (false with the same message when it does not) and
  // returns; the first spaceGroup[] reads the groups.
  static bool StartReadingMagneticData();
  // Empties the tables and drops a reading put off (tests that load more
  // than one set of files).
  static void ClearTables();

  // CheckLatticeType on this setting's operators with its lattice letter.
  void checkLatticeType(int setting);

  char centro_;         // 1 when the operators were listed with -W implied
  char name_[24];       // Hermann-Mauguin symbol ('P 21 21 21'), BNS symbol
  char ogName_[35];     // magnetic: OG number and symbol; else empty
  int flags_;           // UnitCell::kMagnetic: magnetic setting
  int bnsIndex_;        // magnetic: M of the BNS number N.M; else 0
  int laueClass_;       // 1..11, see laueClassID
  int crystalSystem_;   // 1..7, see crystalSystemID
  int latticePoints_;   // lattice points per cell: 1, 2, 3 or 4
  Matrix4D ogToBns_;    // magnetic: change of basis from OG to BNS
  ObjVector<MatrixD> ops_;      // every operator, centring copies last
  ObjVector<Wyckoff> wyckoff_;  // general position first
  // The OperatorKey of every operator of an ordinary setting, sorted; empty
  // when one of them has no key (or for a magnetic group), and then the
  // operators are compared one by one.
  std::vector<std::uint64_t> opKeys_;

 private:
  friend class SpaceGroupTable;
  // Reads the open magnetic table, closes it and appends its groups.
  static void AddMagneticGroups(FILE *fp);
};

// Appends the centring copies that the lattice letter names to ops (each
// block holds operators 0..d-1 of the list on entry, shifted by one centring
// vector), reduces every translation and sets latticePoints. 'R' adds the
// obverse centring only for setting 1 or 7 (hexagonal axes).
void CheckLatticeType(ObjVector<MatrixD> &ops, int &latticePoints, char letter, int setting);

// One number for a 4 x 4 operator whose rotation entries are -1, 0 or 1,
// whose translations are multiples of 1/24 in [0, 1), whose bottom row is
// (0, 0, 0, +-1), every entry within half of kEqualTolerance of those
// values. Two operators with keys are equal under MatrixD::IsEqualTo exactly
// when their keys are equal, so a set of such operators is matched against
// another by sorting and comparing keys. False for any other operator.
bool OperatorKey(const MatrixD &op, std::uint64_t &key);
// The sorted keys of every operator of the list; false (keys empty) when
// one of them has none.
bool OperatorKeys(const ObjVector<MatrixD> &ops, std::vector<std::uint64_t> &keys);

// Reduces the translation column of a 4 x 4 operator into [0, 1); values
// within 2^-23 of 0 or 1 become 0. The corner element is left alone.
void ReduceTranslation(MatrixD &op);

// Entry n-1 is the number of ordinary settings of space-group number n.
extern unsigned char nSpgSetting[230];

// The 230 lists of settings. The whole lists come with the magnetic groups:
// their first use reads a magnetic table that was put off (see
// _SpaceGroup::StartReadingMagneticData). The reading put off takes a
// lock, so that two first users of the whole lists read it once. The
// ordinary settings are also kept in lists of their own, made when the
// ordinary tables are read and never changed by the magnetic reading, so
// ordinary lookups may run on any thread, also while another thread's first
// use of the whole lists reads the magnetic table. Reading or emptying the
// tables themselves (ClearTables, ReadSpaceGroupData) is start-up work for
// one thread.
class SpaceGroupTable {
 public:
  SpaceGroupTable() = default;
  SpaceGroupTable(const SpaceGroupTable &) = delete;
  SpaceGroupTable &operator=(const SpaceGroupTable &) = delete;
  // Empties the lists from number 230 down to 1.
  ~SpaceGroupTable() = default;

  ObjVector<_SpaceGroup> &operator[](int index) {
    FinishReading();
    return lists_[index];
  }

  // The ordinary settings of number index + 1, without reading a magnetic
  // table put off: OrdinaryCount(index) of them (nSpgSetting[index] when the
  // ordinary tables were read, none before).
  const ObjVector<_SpaceGroup> &OrdinaryList(int index) const { return ordinary_[index]; }
  unsigned long OrdinaryCount(int index) const { return ordinary_[index].size(); }

  // Reads a magnetic table that was put off; returns at once when there is
  // none.
  void FinishReading() {
    if (pending_.load(std::memory_order_acquire)) ReadPending();
  }
  // True while a magnetic table is put off (the whole lists hold only the
  // ordinary settings until their first use).
  // Used by the tests only: to check that the magnetic tables are read on first use.
  bool MagneticReadingPending() const { return pending_.load(std::memory_order_acquire); }

  // The first ordinary setting, in the order of numbers and then settings,
  // whose operators are exactly those with the sorted keys `keys`
  // (OperatorKeys): its number (1..230) and 0-based setting. False when no
  // setting with keys has them; settings without keys are not looked at
  // (AllOrdinaryKeyed says whether there are any).
  bool FindOrdinaryByKeys(const std::vector<std::uint64_t> &keys, int &number,
                          unsigned long &setting) const;
  bool AllOrdinaryKeyed() const { return !byKeys_.empty() && unkeyed_ == 0; }
  // Every ordinary setting whose symbol (name_) is `name`, as pairs of
  // number (1..230) and 0-based setting, in the order of numbers and then
  // settings.
  std::vector<std::pair<int, unsigned long>> OrdinaryNamed(const char *name) const;

 private:
  friend class _SpaceGroup;
  void ReadPending();
  // For the readers of the files, which fill the lists.
  ObjVector<_SpaceGroup> &Filling(int index) { return lists_[index]; }
  // Copies the first nSpgSetting entries of every whole list into the
  // ordinary lists, once the ordinary tables are read.
  void KeepOrdinarySettings();
  // Empties the whole and the ordinary lists and drops a reading put off.
  void Clear();

  std::mutex lock_;  // held while a reading put off is done or dropped
  std::atomic<bool> pending_{false};
  ObjVector<_SpaceGroup> lists_[230];
  ObjVector<_SpaceGroup> ordinary_[230];
  // Every ordinary setting with keys, by a hash of its sorted keys, then
  // number and setting: a phase's operators find their setting in one look.
  struct KeyedSetting {
    std::uint64_t hash;
    int number;
    unsigned long setting;
  };
  std::vector<KeyedSetting> byKeys_;
  unsigned long unkeyed_ = 0;  // ordinary settings without keys
  // Every ordinary setting by symbol, then number and setting.
  struct NamedSetting {
    std::string name;
    int number;
    unsigned long setting;
  };
  std::vector<NamedSetting> byName_;
};

// Element n-1 holds the settings of space-group number n: the ordinary
// settings first (nSpgSetting[n-1] of them), then the magnetic groups.
extern SpaceGroupTable spaceGroup;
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
