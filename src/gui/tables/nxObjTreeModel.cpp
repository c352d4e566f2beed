/*
 * Lists the objects of one phase as a tree and passes cell edits on to the scene; type_ decides
 * the rows, the columns and the cell types. BuildItems sets the type and phase, lays out the
 * columns if the type changed and fills the rows through AddRows. Rows keep indexes, so GetValue,
 * ApplyEdit and Compare find the object again and check its range. SetValue runs ApplyEdit, then
 * rebuilds the drawing lists and records a history step. Column numbers in ColumnsOf,
 * GetColumnCount, GetColumnType, GetValue and ApplyEdit must agree.
 */
#include "gui/tables/nxObjTreeModel.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "core/document/Document.h"
#include "core/render/DisplayLists.h"
#include "core/scene/PropertyUpdate.h"
#include "gui/view/MainFrame.h"
#include "gui/tables/nxChoiceIntRenderer.h"
#include "gui/tables/nxColorRenderer.h"
#include "gui/view/nxGLCanvas.h"

namespace {

// Tree types (the kind of object listed) and row kinds.
enum {
  // GROUP, UNICOLOR and FORM occur only as row kinds; the other values are used for type_ as well.
  // Kind 2, a phase row of the layer tree, is turned into ATOMS by BuildItems.
  GROUP = 1,       // an atom type, grouping its sites
  ATOMS = 3,       // a site (atoms tree)
  BONDS = 4,       // a bond specification
  POLYHEDRA = 5,   // a polyhedron-centre site (polyhedra tree)
  SLICES = 6,      // a lattice plane
  UNICOLOR = 7,    // the shape's single colour
  FORM = 8,        // a crystal-shape form
  SHAPE = 9,       // a crystal-shape face (crystal-shape tree)
};

// The largest group of rows that a build opens.
const unsigned long kMaxOpenedGroup = 2000;

// The bits of the site, atom-type, bond and face flags that the check
// columns show.
enum : unsigned {
  SHOWN = 0x1,
  SELECTED = 0x2,
  LABEL = 0x100,
  // Polyhedra have bits of their own in the same flag word, so an atom and the polyhedron around
  // it can be shown and selected separately.
  POLY_SHOWN = 0x200,
  POLY_SELECTED = 0x400,
};

// Bytes that are not valid UTF-8 give an empty string.
wxString Text(const char *utf8) { return wxString::FromUTF8(utf8); }

// %g drops trailing zeros, so the doubles 1, 1, 0 in braces read "{1 1 0}".
wxString Indices(const char *open, const char *close, const double *hkl) {
  return wxString::Format("%s%g %g %g%s", open, hkl[0], hkl[1], hkl[2], close);
}

// A site is drawn with polyhedra when the bond search gave it at least three
// neighbours and marked it as a centre.
bool IsPolyhedronCentre(const XSite &site) {
  return site.maxCoordination_ >= 3 && (site.flags_ & XSite::FORMS_POLY) &&
         !(site.flags_ & XSite::BOND_RESULT_2);
}

// A typed length: a number, optionally followed by its unit as the cell
// shows it. False for anything else, and for values that are not finite or
// below zero.
bool ReadLength(const wxVariant &value, const char *unit, double &out) {
  // For "1.5 px" with the unit "px", EndsWith leaves "1.5 " in text, the second trim removes the
  // blank, and out becomes 1.5. With another unit the letters stay in the text and the conversion
  // fails.
  wxString text = value.GetString();
  text.Trim(true).Trim(false);
  if (unit && text.EndsWith(Text(unit), &text)) text.Trim(true);
  // ToCDouble expects a decimal point whatever the user's locale is and fails unless the whole
  // text is a number, so "1,5" and an empty cell are refused.
  return text.ToCDouble(&out) && std::isfinite(out) && out >= 0.0;
}

bool ReadColour(const wxVariant &value, unsigned char *rgba) {
  // The colour travels as one packed long, so a variant of another type is refused before it is
  // unpacked.
  if (value.GetType() != "long") return false;
  nxColorRenderer::Unpack(value.GetLong(), rgba);
  return true;
}

bool ReadBool(const wxVariant &value, int &on) {
  bool b = false;
  if (!value.Convert(&b)) return false;
  on = b ? 1 : 0;
  return true;
}

// d times the difference, rounded away from zero, so any difference orders
// the rows.
int Ordered(double difference, int d) {
  // A plain cast would turn a difference of 0.02 into 0 and make the rows equal. Here 0.02 becomes
  // 1, -0.02 becomes -1, and only 0 stays 0.
  double r = difference > 0 ? std::ceil(difference) : std::floor(difference);
  // The limits are applied before the cast, because converting a double outside the int range is
  // undefined. They also leave room for the change of sign by d.
  if (r > INT_MAX / 2) r = INT_MAX / 2;
  if (r < -(INT_MAX / 2)) r = -(INT_MAX / 2);
  return d * static_cast<int>(r);
}

// Only the sign of a strcmp result is defined, so it is reduced to d or -d.
int CompareBytes(const char *a, const char *b, int d) {
  const int c = std::strcmp(a, b);  // compares as unsigned characters
  return c == 0 ? 0 : (c > 0 ? d : -d);
}

}  // namespace

nxObjTreeModel::nxObjTreeModel(wxDataViewCtrl *ctrl, FrameParts *parts)
    : parts_(parts), ctrl_(ctrl) {
  root.key = {0, 0, 0};
  ctrl_->AssociateModel(this);
  // BuildItems lays out columns only when the type changes, so type_ has to start with a value
  // other than ATOMS for this call to create them.
  BuildItems(ATOMS, 0);
}

Scene *nxObjTreeModel::CurrentScene() const {
  return document_ && document_->IsOK() ? document_->GetCurrent() : nullptr;
}

// A non-null result also means that there is a current scene. GetValue, SetValue and Compare rely
// on this when they dereference CurrentScene() without a test of their own.
Crystal *nxObjTreeModel::PhaseOf(const DataViewObjects *node) const {
  Scene *scene = CurrentScene();
  if (!scene || !node || root.children.empty()) return nullptr;
  const int p = node->Phase();
  if (p < 0 || static_cast<unsigned long>(p) >= scene->phases_.size()) return nullptr;
  return scene->phases_[p];
}

namespace {

// One column of a tree: its title, model column, what it shows and its
// width, in character widths of the control plus pixels.
struct TreeColumn {
  enum Kind { TEXT, EDITABLE_TEXT, CHECK, COLOUR, WIDE_COLOUR, INERT_WIDE_COLOUR, STYLE };
  const char *title;
  unsigned col;
  Kind kind;
  // The character part grows with the font, while the pixel part gives fixed room for check boxes
  // and colour swatches.
  int chars, pixels;
};

// The columns of each kind of tree, in order.
std::vector<TreeColumn> ColumnsOf(int type) {
  using C = TreeColumn;
  switch (type) {
    case ATOMS:
      return {{"Site", 0, C::TEXT, 9, 0},   {"r (\xC3\x85)", 1, C::EDITABLE_TEXT, 6, 0},
              {"C", 2, C::COLOUR, 0, 30},  {"L", 3, C::CHECK, 0, 30},
              {"S", 4, C::CHECK, 0, 30},   {"V", 5, C::CHECK, 0, 30}};
    // Two columns are titled "S": number 1 picks the line or cylinder style, and number 4 is the
    // selected flag.
    case BONDS:
      return {{"Bond", 0, C::TEXT, 12, 0},    {"S", 1, C::STYLE, 2, 0},
              {"r / w", 2, C::EDITABLE_TEXT, 8, 0}, {"C", 3, C::COLOUR, 0, 30},
              {"S", 4, C::CHECK, 0, 30},     {"V", 5, C::CHECK, 0, 30}};
    case POLYHEDRA:
      return {{"Polyhedra", 0, C::TEXT, 14, 0}, {"C", 1, C::WIDE_COLOUR, 0, 48},
              {"S", 2, C::CHECK, 0, 30},       {"V", 3, C::CHECK, 0, 30}};
    case SLICES:
      // Lattice planes are listed only: their distance and colour belong to
      // the lattice-plane editor, so these cells take no edit here.
      return {{"Slice", 0, C::TEXT, 13, 0}, {"d (\xC3\x85)", 1, C::TEXT, 8, 0},
              {"C", 2, C::INERT_WIDE_COLOUR, 0, 48}};
    case SHAPE:
      return {{"Face", 0, C::TEXT, 13, 0}, {"d (\xC3\x85)", 1, C::EDITABLE_TEXT, 8, 0},
              {"C", 2, C::WIDE_COLOUR, 0, 48}, {"L", 3, C::CHECK, 0, 30}};
    // An unknown type gets no columns; AddRows and GetColumnCount treat it the same way.
    default:
      return {};
  }
}

}  // namespace

// Gives the width that fits whichever tree is shown. With a character width of 8 pixels the bonds
// tree decides: 22 * 8 + 90 = 266, against 240 for atoms and 246 for the crystal shape. The hidden
// last column is not counted.
int nxObjTreeModel::WidestColumns() const {
  const int f = ctrl_->GetCharWidth();
  int widest = 0;
  for (int type : {ATOMS, BONDS, POLYHEDRA, SLICES, SHAPE}) {
    int total = 0;
    for (const TreeColumn &c : ColumnsOf(type)) total += c.chars * f + c.pixels;
    widest = std::max(widest, total);
  }
  return widest;
}

// Drops the columns and creates those of type_. The control takes ownership of each column, and
// the column of its renderer, so nothing is deleted here.
void nxObjTreeModel::MakeColumns() {
  ctrl_->ClearColumns();
  const int f = ctrl_->GetCharWidth();
  for (const TreeColumn &c : ColumnsOf(type_)) {
    const int width = c.chars * f + c.pixels;
    switch (c.kind) {
      case TreeColumn::TEXT:
      case TreeColumn::EDITABLE_TEXT:
        ctrl_->AppendTextColumn(Text(c.title), c.col,
                                c.kind == TreeColumn::EDITABLE_TEXT ? wxDATAVIEW_CELL_EDITABLE
                                                                     : wxDATAVIEW_CELL_INERT,
                                width, wxALIGN_LEFT,
                                wxDATAVIEW_COL_RESIZABLE | wxDATAVIEW_COL_SORTABLE);
        break;
      case TreeColumn::CHECK:
        ctrl_->AppendToggleColumn(Text(c.title), c.col, wxDATAVIEW_CELL_ACTIVATABLE, width,
                                  wxALIGN_CENTRE, wxDATAVIEW_COL_RESIZABLE);
        break;
      default: {
        wxDataViewCustomRenderer *r = nullptr;
        if (c.kind == TreeColumn::STYLE) {
          r = new nxChoiceIntRenderer(16, 16);
        } else if (c.kind == TreeColumn::COLOUR) {
          r = new nxColorRenderer(16, 16, false);
        } else {
          nxColorRenderer *colour = new nxColorRenderer(32, 16, true);
          // This swatch is the same as the editable one, but as an inert cell it does not start an
          // edit.
          if (c.kind == TreeColumn::INERT_WIDE_COLOUR) colour->SetMode(wxDATAVIEW_CELL_INERT);
          r = colour;
        }
        ctrl_->AppendColumn(new wxDataViewColumn(Text(c.title), r, c.col, width, wxALIGN_CENTRE,
                                                 wxDATAVIEW_COL_RESIZABLE));
        break;
      }
    }
  }
  // A hidden empty column after the others.
  wxDataViewColumn *pad = ctrl_->AppendTextColumn("", ctrl_->GetColumnCount(),
                                                  wxDATAVIEW_CELL_INERT, 3 * f, wxALIGN_LEFT,
                                                  wxDATAVIEW_COL_RESIZABLE);
  // Its model column lies one past the last real one, where GetColumnType answers "string" and
  // GetValue leaves an empty text.
  pad->SetHidden(true);
  // ClearColumns removed the column that held the expander, so it has to be set again for the new
  // ones.
  ctrl_->SetExpanderColumn(ctrl_->GetColumn(0));
}

// Adds the rows of phase p below root. The caller has to check p and empty root.children first,
// because face rows are placed by their position in that list.
void nxObjTreeModel::AddRows(Scene &scene, int p) {
  Crystal &phase = *scene.phases_[p];
  switch (type_) {
    case ATOMS:
    case POLYHEDRA: {
      // A group per atom type; groups left without sites are dropped.
      const unsigned long nTypes = scene.atomTypes_.size();
      // There is one group for each atom type, empty or not, so that a site's atomType_ can be
      // used directly as the position in this list.
      ObjVector<DataViewObjects> groups;
      for (unsigned long e = 0; e < nTypes; e++) {
        DataViewObjects *g = new DataViewObjects;
        g->key = {GROUP, p, static_cast<int>(e)};
        // These rows do not come from AddChild, so the parent has to be set by hand; GetParent
        // depends on it.
        g->parent = &root;
        groups.add(g);
      }
      for (unsigned long s = 0; s < phase.sites_.size(); s++) {
        const XSite &site = *phase.sites_[s];
        if (type_ == POLYHEDRA && !IsPolyhedronCentre(site)) continue;
        // A site whose type is not in the scene gets no row, since there is no group to put it in.
        if (site.atomType_ < 0 || static_cast<unsigned long>(site.atomType_) >= nTypes) continue;
        // The key stores the site's place in phase.sites_, not its place in the group, so lookups
        // need no knowledge of the grouping.
        groups[site.atomType_]->AddChild(type_, p, static_cast<int>(s));
      }
      for (unsigned long e = 0; e < nTypes; e++)
        if (!groups[e]->children.empty()) root.children.add(groups[e]);
      break;
    }
    case BONDS:
      for (unsigned long b = 0; b < phase.bondSpecs_.size(); b++)
        root.AddChild(BONDS, p, static_cast<int>(b));
      break;
    case SLICES:
      for (unsigned long i = 0; i < phase.planes_.size(); i++)
        root.AddChild(SLICES, p, static_cast<int>(i));
      break;
    case SHAPE: {
      // This row must be added first: it takes position 0, which puts form f at position f + 1.
      root.AddChild(UNICOLOR, p, 0);
      for (unsigned long f = 0; f < phase.forms_.size(); f++)
        root.AddChild(FORM, p, static_cast<int>(f));
      // A face's id is its form index times the number of phases plus the
      // phase index; row 0 is the "Unicolor" row.
      const long n = static_cast<long>(scene.phases_.size());
      // With 2 phases, a face with id 7 belongs to form 7 / 2 = 3 of phase 1, and goes below row 3
      // + 1 = 4.
      for (unsigned long g = 0; g < phase.faces_.size(); g++) {
        const long id = phase.faces_[g]->id_;
        // A negative id names no form, and n is tested because it is the divisor.
        if (id < 0 || n <= 0) continue;
        const unsigned long row = static_cast<unsigned long>(id / n) + 1;
        // A face whose form has no row is left out.
        if (row < root.children.size())
          root.children[row]->AddChild(SHAPE, p, static_cast<int>(g));
      }
      break;
    }
    default:
      break;
  }
}

// Replaces the whole tree. It serves a new selection in the layer tree, a new document and Rebuild
// alike.
void nxObjTreeModel::BuildItems(int kind, int phase) {
  // The old rows stay alive until the control has let go of them.
  ObjVector<DataViewObjects> old(root.children);
  root.children.clear();
  const int type = kind == 2 ? ATOMS : kind;
  // Columns stay as they are when only the phase changes, which keeps the widths the user has set.
  if (type != type_) {
    type_ = type;
    MakeColumns();
  }
  phase_ = phase;
  Scene *scene = CurrentScene();
  // An index outside the scene gives an empty tree, and Cleared still has to run so that the
  // control drops its old rows.
  if (scene && phase >= 0 && static_cast<unsigned long>(phase) < scene->phases_.size())
    AddRows(*scene, phase);
  // One notice for the whole tree: the control reads the new rows at once
  // instead of hearing of them one by one.
  Cleared();
  // Groups open by themselves unless they are very large: the native
  // control takes time quadratic in the number of rows it opens at once
  // (about 3 s for the 100 000 sites of one structure, against 20 ms for
  // the whole tree left closed). A large group opens when the user asks.
  for (unsigned long i = 0; i < root.children.size(); i++) {
    const unsigned long n = root.children[i]->children.size();
    // A group of 2000 rows opens and one of 2001 stays closed.
    if (n > 0 && n <= kMaxOpenedGroup) ctrl_->Expand(ItemOf(root.children[i]));
  }
}

// Keeps the listed phase if it still exists and falls back to phase 0 otherwise, for instance
// after the last phase was removed while it was shown.
void nxObjTreeModel::Rebuild() {
  Scene *scene = CurrentScene();
  int phase = phase_;
  if (!scene || phase < 0 || static_cast<unsigned long>(phase) >= scene->phases_.size()) phase = 0;
  BuildItems(type_, phase);
}

// Leaves out the hidden last column of the control. GetValue uses this number as its limit and to
// find where the check columns begin.
unsigned int nxObjTreeModel::GetColumnCount() const {
  switch (type_) {
    case ATOMS:
    case BONDS:
      return 6;
    case POLYHEDRA:
    case SHAPE:
      return 4;
    case SLICES:
      return 3;
    default:
      return 0;
  }
}

// The names have to fit the renderers that MakeColumns creates: "bool" for check boxes, "long" for
// colours and the bond style, and "string" for text.
wxString nxObjTreeModel::GetColumnType(unsigned int col) const {
  switch (type_) {
    case ATOMS:
      return col == 2 ? "long" : (col >= 3 && col <= 5 ? "bool" : "string");
    case BONDS:
      return col == 1 || col == 3 ? "long" : (col == 4 || col == 5 ? "bool" : "string");
    case POLYHEDRA:
      return col == 1 ? "long" : (col == 2 || col == 3 ? "bool" : "string");
    case SLICES:
    case SHAPE:
      return col == 2 ? "long" : (col == 3 && type_ == SHAPE ? "bool" : "string");
    default:
      return "string";
  }
}

void nxObjTreeModel::GetValue(wxVariant &value, const wxDataViewItem &item,
                              unsigned int col) const {
  const wxString type = GetColumnType(col);
  // The value first gets an empty default of the column's type, so each early return below still
  // leaves something the renderer can accept.
  if (type == "bool") value = false;
  else if (type == "long") value = 0L;
  else value = wxString();
  const DataViewObjects *node = item.IsOk() ? NodeOf(item) : nullptr;
  const Crystal *phase = PhaseOf(node);
  if (!phase || col >= GetColumnCount()) return;
  const Scene &scene = *CurrentScene();
  const unsigned long i = static_cast<unsigned long>(node->Index());

  // The values of one row: its name, its size text, its colour and its
  // flags shown in the last columns (`checks`, in column order).
  auto show = [&](const wxString &name, const wxString &size, const unsigned char *colour,
                  unsigned flags, std::initializer_list<unsigned> checks) {
    // The check columns come last: an atoms tree has 6 columns and 3 checks, so the first is
    // column 3, and column 4 reads checks[1], the SELECTED bit. In the polyhedra tree it is 4 - 2
    // = 2.
    const unsigned firstCheck = GetColumnCount() - static_cast<unsigned>(checks.size());
    if (col == 0) value = name;
    else if (checks.size() > 0 && col >= firstCheck)
      value = (flags & checks.begin()[col - firstCheck]) != 0;
    else if (type == "long") value = nxColorRenderer::Pack(colour);
    else value = size;
  };

  switch (node->Kind()) {
    // A group row shows the settings of the atom type itself, not a summary of its sites.
    case GROUP: {
      if (i >= scene.atomTypes_.size()) return;
      const Element &t = *scene.atomTypes_[i];
      if (type_ == ATOMS)
        show(Text(t.symbol_), wxString::Format("%.2f", t.radius_), t.colour_, t.flags_,
             {LABEL, SELECTED, SHOWN});
      else if (type_ == POLYHEDRA)
        show(Text(t.symbol_), wxString(), t.polyColour_, t.flags_, {POLY_SELECTED, POLY_SHOWN});
      break;
    }
    case ATOMS:
    case POLYHEDRA: {
      if (i >= phase->sites_.size()) return;
      const XSite &s = *phase->sites_[i];
      if (node->Kind() == ATOMS)
        show(Text(s.label_), wxString::Format("%.2f", s.radius_), s.colour_, s.flags_,
             {LABEL, SELECTED, SHOWN});
      else
        show(Text(s.label_), wxString(), s.polyColour_, s.flags_, {POLY_SELECTED, POLY_SHOWN});
      break;
    }
    case BONDS: {
      if (i >= phase->bondSpecs_.size()) return;
      const BondSpec &b = *phase->bondSpecs_[i];
      // Bonds do not go through show, because they have two "long" columns and show would put the
      // colour in both.
      if (col == 1) {
        value = static_cast<long>(b.style_);
        return;
      }
      // Columns 2 to 5 here are size, colour, selected and shown.
      // A line style shows its width, a cylinder style its radius.
      if (col == 0) value = Text(b.a1_) + " - " + Text(b.a2_);
      else if (col == 2)
        value = b.style_ > 1 ? wxString::Format("%.1f px", b.width_)
                             : wxString::Format("%.2f ", b.radius_) + Text("\xC3\x85");
      else if (col == 3) value = nxColorRenderer::Pack(b.colour_);
      else if (col == 4) value = (b.flags_ & SELECTED) != 0;
      else value = (b.flags_ & SHOWN) != 0;
      break;
    }
    case SLICES: {
      if (i >= phase->planes_.size()) return;
      const Slice &s = *phase->planes_[i];
      // No flags are passed, so the only "long" column gets the colour and column 1 the distance.
      show(Indices("{", "}", s.hkl_), wxString::Format("%.2f", s.dist_), s.colour_, 0, {});
      break;
    }
    // Column 3 keeps the false set at the top, since this row has no label flag.
    case UNICOLOR:
      if (col == 0) value = "Unicolor";
      else if (col == 1) value = " - ";
      else if (col == 2) value = nxColorRenderer::Pack(phase->formColour_);
      break;
    case FORM:
    case SHAPE: {
      // Forms and faces are both read through HKLPlane, so one set of lines serves the two; braces
      // mark a form and round brackets a single face.
      const HKLPlane *plane = nullptr;
      if (node->Kind() == FORM && i < phase->forms_.size()) plane = phase->forms_[i];
      if (node->Kind() == SHAPE && i < phase->faces_.size()) plane = phase->faces_[i];
      if (!plane) return;
      const bool form = node->Kind() == FORM;
      if (col == 0) value = Indices(form ? "{" : "(", form ? "}" : ")", plane->hkl_);
      else if (col == 1) value = wxString::Format("%.2f", plane->dist_);
      else if (col == 2) value = nxColorRenderer::Pack(plane->colour_);
      else value = (plane->flags_ & LABEL) != 0;
      break;
    }
    default:
      break;
  }
}

// Leaf rows have the kind of the tree itself, so any other kind is a parent: GROUP in the atoms
// and polyhedra trees, FORM and UNICOLOR in the shape tree. Rows in the bond and slice trees are
// all leaves.
bool nxObjTreeModel::IsContainer(const wxDataViewItem &item) const {
  if (!item.IsOk()) return true;
  switch (type_) {
    case ATOMS:
    case BONDS:
    case POLYHEDRA:
    case SLICES:
    case SHAPE:
      return NodeOf(item)->Kind() != type_;
    default:
      return false;
  }
}

// Checks the index, the column and the value before it changes anything, so a result of false
// means the scene is untouched. Rows for an atom type go through the scene with the phase index p,
// and rows for a single site change only that site.
bool nxObjTreeModel::ApplyEdit(Scene &scene, Crystal &phase, const DataViewObjects &node,
                               unsigned col, const wxVariant &value) {
  const int p = node.Phase();
  const int i = node.Index();
  // A negative index becomes a very large number here, so the range checks below refuse it as
  // well.
  const unsigned long ui = static_cast<unsigned long>(i);
  unsigned char rgba[4];
  double length = 0.0;
  int on = 0;
  switch (type_) {
    case ATOMS: {
      const bool group = node.Kind() == GROUP;
      if (group ? ui >= scene.atomTypes_.size() : ui >= phase.sites_.size()) return false;
      // The order matches the check columns 3, 4 and 5, and has to stay the same as in the list
      // that GetValue passes to show.
      const unsigned masks[] = {LABEL, SELECTED, SHOWN};
      if (col == 1) {
        if (!ReadLength(value, "\xC3\x85", length)) return false;
        if (group) scene.UpdateElementRadius(ui, static_cast<float>(length), p);
        else UpdateSiteRadius(phase, ui, static_cast<float>(length));
      } else if (col == 2) {
        if (!ReadColour(value, rgba)) return false;
        if (group) scene.UpdateElementColor(ui, rgba, p);
        else UpdateSiteColor(phase, ui, rgba);
      } else if (col >= 3 && col <= 5) {
        if (!ReadBool(value, on)) return false;
        if (group) scene.UpdateElementFlag(ui, static_cast<int>(masks[col - 3]), on, p);
        else UpdateSiteFlag(phase, ui, static_cast<int>(masks[col - 3]), on);
      } else {
        return false;
      }
      return true;
    }
    case BONDS:
      if (ui >= phase.bondSpecs_.size()) return false;
      if (col == 1) {
        if (value.GetType() != "long") return false;
        const long style = value.GetLong();
        if (style < 0 || style > 5) return false;
        UpdateBondStyle(phase, i, static_cast<int>(style));
      } else if (col == 2) {
        // Styles above 1 are lines with a width in pixels, and the others are cylinders with a
        // radius. The unit is chosen to match, so "2 px" is accepted for a line and refused for a
        // cylinder.
        const bool line = phase.bondSpecs_[ui]->style_ > 1;
        if (!ReadLength(value, line ? "px" : "\xC3\x85", length)) return false;
        if (line) UpdateBondLWidth(phase, i, static_cast<float>(length));
        else UpdateBondRadius(phase, i, static_cast<float>(length));
      } else if (col == 3) {
        if (!ReadColour(value, rgba)) return false;
        UpdateBondColor(phase, i, rgba);
      } else if (col == 4 || col == 5) {
        if (!ReadBool(value, on)) return false;
        // Column 4 is the selected flag and column 5 the shown flag, as in GetValue.
        UpdateSBondFlag(phase, i, col == 4 ? SELECTED : SHOWN, on);
      } else {
        return false;
      }
      return true;
    case POLYHEDRA: {
      const bool group = node.Kind() == GROUP;
      if (group ? ui >= scene.atomTypes_.size() : ui >= phase.sites_.size()) return false;
      if (col == 1) {
        if (!ReadColour(value, rgba)) return false;
        if (group) scene.UpdateElementPColor(ui, rgba, p);
        else UpdateSitePColor(phase, ui, rgba);
      } else if (col == 2 || col == 3) {
        if (!ReadBool(value, on)) return false;
        const int mask = col == 2 ? POLY_SELECTED : POLY_SHOWN;
        if (group) {
          scene.UpdateElementFlag(ui, mask, on, p);
        } else {
          UpdateSiteFlag(phase, ui, mask, on);
          // The site update takes only the phase, so the scene's polyhedra are refreshed
          // separately here.
          scene.RefreshSPoly();
        }
      } else {
        return false;
      }
      return true;
    }
    case SHAPE: {
      const int n = static_cast<int>(scene.phases_.size());
      // The single colour is stored in the phase, and no other column of this row takes an edit.
      if (node.Kind() == UNICOLOR) {
        if (col != 2 || !ReadColour(value, rgba)) return false;
        std::memcpy(phase.formColour_, rgba, 4);
      } else if (node.Kind() == FORM) {
        if (ui >= phase.forms_.size()) return false;
        if (col == 1) {
          if (!ReadLength(value, "\xC3\x85", length)) return false;
          scene.UpdateFormDist(p, i, static_cast<float>(length));
        } else if (col == 2) {
          if (!ReadColour(value, rgba)) return false;
          // The third argument is the id that the form's faces carry: form 3 of phase 1 with 2
          // phases gives 3 * 2 + 1 = 7. AddRows divides the same number to find the form again.
          UpdateFormColor(phase, i, i * n + p, rgba);
        } else if (col == 3) {
          if (!ReadBool(value, on)) return false;
          UpdateFormFlag(phase, i, i * n + p, LABEL, on);
        } else {
          return false;
        }
      } else if (node.Kind() == SHAPE) {
        if (ui >= phase.faces_.size()) return false;
        // A single face takes a colour and a label only; distances are changed on the form row.
        if (col == 2) {
          if (!ReadColour(value, rgba)) return false;
          UpdateFaceColor(phase, i, rgba);
        } else if (col == 3) {
          if (!ReadBool(value, on)) return false;
          UpdateFaceFlag(phase, i, LABEL, on);
        } else {
          return false;
        }
      } else {
        return false;
      }
      return true;
    }
    default:  // lattice planes take no edit here
      return false;
  }
}

// The order matters: the context is made current, the data is changed, the lists are rebuilt from
// the new data, and the history step is recorded last. A refused edit leaves before any list or
// history work.
bool nxObjTreeModel::SetValue(const wxVariant &value, const wxDataViewItem &item,
                              unsigned int col) {
  if (!item.IsOk()) return false;
  const DataViewObjects *node = NodeOf(item);
  Crystal *phase = PhaseOf(node);
  if (!phase) return false;
  Scene &scene = *CurrentScene();
  nxGLCanvas *canvas = parts_ ? parts_->canvas : nullptr;
  if (canvas) canvas->MakeContextCurrent();
  if (!ApplyEdit(scene, *phase, *node, col, value)) return false;

  // The drawing lists that show what changed.
  if (canvas) {
    const int w = canvas->LineWidthFactor();
    switch (type_) {
      case ATOMS:
        // A label tick (column 3) rebuilds only the labels, and a selection tick (column 4)
        // rebuilds labels and atoms.
        if (col == 3 || col == 4) CreateLabelList(scene, *canvas);
        if (col != 3) CreateAtomList(scene, *canvas);
        // Bonds in the atoms' colours end where the balls do.
        if (col == 1 || col == 2) CreateBondList(scene, *canvas);
        break;
      case BONDS:
        CreateBondList(scene, *canvas);
        break;
      case POLYHEDRA:
        CreatePolyList(scene, w);
        break;
      case SHAPE:
        // The scene's faces are refreshed before the labels are built, so the labels are made from
        // the updated faces.
        scene.RefreshSFace();
        if (col == 1 || col == 3) CreateLabelList(scene, *canvas);
        break;
      default:
        break;
    }
    canvas->Refresh(false);
  } else if (type_ == SHAPE) {
    // The face data belongs to the scene, so it is refreshed even when there is no canvas to draw
    // it.
    scene.RefreshSFace();
  }
  document_->PushHistory(2);
  // An atom-type row changes what its sites show.
  if (IsContainer(item) && !node->children.empty()) {
    // The control is told about the child rows here, because the notice for an edited cell covers
    // only that cell's own row.
    wxDataViewItemArray children;
    GetChildren(item, children);
    ItemsChanged(children);
  }
  return true;
}

// Returns a negative, zero or positive number as wxWidgets expects; d turns the order round for a
// descending sort. The phase is taken from the first row alone, since a tree lists only one phase.
int nxObjTreeModel::Compare(const wxDataViewItem &item1, const wxDataViewItem &item2,
                            unsigned int column, bool ascending) const {
  const int d = ascending ? 1 : -1;
  if (!item1.IsOk() || !item2.IsOk()) return 0;
  const DataViewObjects *a = NodeOf(item1), *b = NodeOf(item2);
  const Crystal *phase = PhaseOf(a);
  // Rows of different kinds compare as equal, and so do all rows for columns above 1, which hold
  // colours, flags or sizes without an order of their own.
  if (!phase || a->Kind() != b->Kind() || column > 1) return 0;
  const Scene &scene = *CurrentScene();
  const unsigned long i = static_cast<unsigned long>(a->Index());
  const unsigned long j = static_cast<unsigned long>(b->Index());
  switch (a->Kind()) {
    case GROUP:
      if (i >= scene.atomTypes_.size() || j >= scene.atomTypes_.size()) return 0;
      // Names are compared byte by byte, so capitals come before small letters and "C10" before
      // "C2".
      if (column == 0) return CompareBytes(scene.atomTypes_[i]->symbol_, scene.atomTypes_[j]->symbol_, d);
      return Ordered(scene.atomTypes_[i]->radius_ - scene.atomTypes_[j]->radius_, d);
    case ATOMS:
    case POLYHEDRA:
      if (i >= phase->sites_.size() || j >= phase->sites_.size()) return 0;
      if (column == 0) return CompareBytes(phase->sites_[i]->label_, phase->sites_[j]->label_, d);
      return Ordered(phase->sites_[i]->radius_ - phase->sites_[j]->radius_, d);
    case BONDS:
      if (column != 1 || i >= phase->bondSpecs_.size() || j >= phase->bondSpecs_.size()) return 0;
      return Ordered(phase->bondSpecs_[i]->maxLength_ - phase->bondSpecs_[j]->maxLength_, d);
    case FORM:
    case SHAPE: {
      const bool form = a->Kind() == FORM;
      const unsigned long n = form ? phase->forms_.size() : phase->faces_.size();
      if (i >= n || j >= n) return 0;
      // The cast to the base class gives both branches one type; without it the conditional would
      // mix form and face objects.
      const HKLPlane &x = form ? static_cast<const HKLPlane &>(*phase->forms_[i]) : *phase->faces_[i];
      const HKLPlane &y = form ? static_cast<const HKLPlane &>(*phase->forms_[j]) : *phase->faces_[j];
      if (column == 1) return Ordered(x.dist_ - y.dist_, d);
      // The weights make h decide first, then k, then l, as long as differences in k and l stay
      // below 1000. For (1 1 0) against (1 0 2) the sum is 1000 - 2 = 998, so (1 1 0) comes later
      // in ascending order.
      return Ordered((x.hkl_[0] - y.hkl_[0]) * 1000000.0 + (x.hkl_[1] - y.hkl_[1]) * 1000.0 +
                         (x.hkl_[2] - y.hkl_[2]),
                     d);
    }
    default:
      return 0;
  }
}
