// The structure-factor table: a list of reflections with h, k, l, d, the
// complex structure factor F and |F|, and, where the owning window computed
// them, 2-theta, the relative intensity I, the multiplicity M, the
// wavelength number and the phase number. h, k, l and both parts of F are
// edited in place; clicking a header sorts the list by that column.
//
// The table edits the list its owner hands in and owns no reflection. It
// keeps a powder experiment whose wavelength and source type the owner sets
// and uses for 2-theta and the intensities; the I column is multiplied by
// intensityScale_, which the owner sets before it fills that column.
// "Import..." (id 1350) and "Export..." (id 1351) go up to the owner as
// plain button commands.
#pragma once

#include "base/Object.h"
#include "core/diffraction/ExpCond.h"
#include "gui/tables/ReflectionTableText.h"
#include "gui/tables/nxDataViewEditList.h"

class Crystal;
class wxButton;

// The table's callbacks. SFCellText is ReflectionTableGetValue with the
// editor as its owner. SFSetCell stores an edited h, k or l (rounded to the
// nearest integer, halves upward) or part of F; other columns, text that is
// no finite number and indices outside the int range are refused.
// SFSortColumn sorts the list by column 1 to 9 (flag 0 or 1 as the header
// was clicked; see the comparators), leaving it as it is for other columns.
void SFCellText(Object *record, void *owner, wxVariant &value, unsigned row, unsigned column);
bool SFSetCell(VectorBase *objects, void *owner, const wxVariant &value, unsigned row,
               unsigned column);
void SFSortColumn(VectorBase *objects, int column, bool flag);
// The callback record every owner passes.
extern const nxListCallbacks kSFTableCallbacks;

class nxDataViewSFEditor : public nxDataViewEditList, public ReflectionTableOwner {
 public:
  // Option bits.
  enum {
    SHOW_EDIT_BUTTONS = 1,  // New, Delete, Clear
    SHOW_IMPORT = 2,        // "Import..."
    SHOW_EXPORT = 4,        // "Export..."; columns 2-theta and I
    SHOW_POWDER = 8,        // columns wavelength and Phase; 2-theta and I
  };
  enum { ID_IMPORT = 1350, ID_EXPORT = 1351 };
  enum {
    COL_NUMBER, COL_H, COL_K, COL_L, COL_D, COL_RE, COL_IM, COL_AMPLITUDE, COL_TWO_THETA,
    COL_INTENSITY, COL_MULTIPLICITY, COL_WAVELENGTH, COL_PHASE, COL_COUNT
  };

  // `prototype` is what New copies, `list` the reflections shown; `phase`
  // takes no part. The panel takes the default window id.
  nxDataViewSFEditor(wxWindow *parent, wxWindowID id, const nxListCallbacks *callbacks,
                     CloneableObj *prototype, VectorBase *list, Crystal *phase, long flags);

  // No detail fields: nothing to enable or refresh.
  void EnableDetails(bool) override {}
  void RefreshDetails(int) override {}
  // The cell texts always read the editor's own intensity scale, whatever
  // owner is passed.
  void SetData(VectorBase *objects, void *owner) override;

  wxButton *GetImportButton() const { return importButton_; }
  wxButton *GetExportButton() const { return exportButton_; }
  ExpCond &GetExpCond() { return *expCond_; }

  ObjContainer<ExpCond> expCond_;

 private:
  wxButton *importButton_ = nullptr;
  wxButton *exportButton_ = nullptr;
};
