// The tree-model base and the side panel's layer and objects trees: the
// tree shape answered to the control, the rows listed for rock salt and for
// a two-phase file, the "V" check boxes of the layer tree, edits through
// the objects tree into the scene with their undo entries, the sort order
// and the bond-style cell.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <wx/dialog.h>
#include <wx/radiobox.h>
#include <wx/testing.h>

#include "GuiTest.h"
#include "MainFrameTest.h"
#include "core/document/Document.h"
#include "core/document/NativeFile.h"
#include "core/render/DisplayLists.h"
#include "core/render/Repaint.h"
#include "core/scene/Scene.h"
#include "core/util/IO.h"
#include "gui/mainwindow/NorixFrame.h"
#include "gui/mainwindow/SidePanel.h"
#include "gui/tables/nxChoiceIntRenderer.h"
#include "gui/view/nxGLCanvas.h"
#include "gui/tables/nxLayerTreeModel.h"
#include "gui/view/nxNotebook.h"
#include "gui/tables/nxObjTreeModel.h"
#include "support/TempDir.h"

namespace {

// ---------------------------------------------------------------- the base

// A node that counts the live nodes.
struct CountedNode : public DataViewObjects {
  CountedNode() { ++alive; }
  ~CountedNode() override { --alive; }
  static int alive;
};
int CountedNode::alive = 0;

class BareTree : public nxDataViewTreeModel {
 public:
  void GetValue(wxVariant &, const wxDataViewItem &, unsigned) const override {}
  bool SetValue(const wxVariant &, const wxDataViewItem &, unsigned) override { return false; }
  bool IsContainer(const wxDataViewItem &) const override { return true; }
};

DataViewObjects *Add(DataViewObjects *parent, int index) {
  CountedNode *n = new CountedNode;
  n->key = {1, 0, index};
  n->parent = parent;
  parent->children.add(n);
  return n;
}

TEST(TreeModelBase, AnswersParentsAndChildrenAndFreesItsNodes) {
  CountedNode::alive = 0;
  BareTree *tree = new BareTree;
  DataViewObjects *top0 = Add(&tree->root, 0);
  DataViewObjects *top1 = Add(&tree->root, 1);
  DataViewObjects *mid = Add(top0, 2);
  DataViewObjects *leaf = Add(mid, 3);
  DataViewObjects *kept = Add(top1, 4);
  kept->AddRef();  // held elsewhere as well

  // A top row's parent is the invisible root (the null item); deeper rows
  // answer their own parent.
  EXPECT_FALSE(tree->GetParent(wxDataViewItem(top0)).IsOk());
  EXPECT_FALSE(tree->GetParent(wxDataViewItem()).IsOk());
  EXPECT_EQ(tree->GetParent(wxDataViewItem(mid)).GetID(), top0);
  EXPECT_EQ(tree->GetParent(wxDataViewItem(leaf)).GetID(), mid);

  wxDataViewItemArray items;
  EXPECT_EQ(tree->GetChildren(wxDataViewItem(), items), 2u);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].GetID(), top0);
  EXPECT_EQ(items[1].GetID(), top1);
  items.clear();
  EXPECT_EQ(tree->GetChildren(wxDataViewItem(leaf), items), 0u);
  EXPECT_TRUE(items.empty());
  EXPECT_EQ(top0->Kind(), 1);
  EXPECT_EQ(leaf->Index(), 3);

  // Destroying the model frees every node only the tree held.
  EXPECT_EQ(CountedNode::alive, 5);
  tree->DecRef();
  EXPECT_EQ(CountedNode::alive, 1);
  EXPECT_EQ(kept->GetRefCount(), 1);
  Object::Release(kept);
  EXPECT_EQ(CountedNode::alive, 0);
}

// ---------------------------------------------------------------- the trees

void StartLibrary() {
  static bool started = false;
  if (started) return;
  IO::Init(NORIX_BIN_DIR "NORIX-gui");
  ASSERT_TRUE(Document::InitializeLibrary());
  started = true;
}

const std::string kRockSalt = NORIX_DATA_DIR "examples/NaCl.cif";
const std::string kTwoPhases = NORIX_TEST_DATA_DIR "gui/LaCl3_ReS2_two_phases.cif";

class ObjectTrees : public MainFrameTest {
 protected:
  ObjectTrees() : MainFrameTest(wxSize(1000, 760)) {}
  void SetUp() override {
    MainFrameTest::SetUp();
    if (HasFatalFailure()) return;
    panel = static_cast<SidePanel *>(frame->GetParts()->sidePanel);
    layers = panel->GetLayerModel();
    objects = panel->GetObjectsModel();
    panel->GetNotebook()->SetSelection(2);  // the Objects page
  }

  Document *Open(const std::string &path) {
    EXPECT_TRUE(frame->OpenFile(wxString::FromUTF8(path), 0)) << path;
    Pump(100);
    return canvas->GetDocument();
  }
  Scene *CurrentScene() { return canvas->GetCurrentScene(); }
  // The bundled rock salt: it opens with one bond specification (Na-Cl)
  // whose bonds span Na-centred polyhedra.
  Document *OpenRockSaltWithBonds() { return Open(kRockSalt); }

  static std::vector<DataViewObjects *> Rows(const DataViewObjects &node) {
    std::vector<DataViewObjects *> out;
    for (unsigned long k = 0; k < node.children.size(); k++) out.push_back(node.children[k]);
    return out;
  }
  static std::vector<int> Key(const DataViewObjects *n) { return n->key; }
  static wxVariant Value(nxDataViewTreeModel *m, DataViewObjects *n, unsigned col) {
    wxVariant v;
    m->GetValue(v, wxDataViewItem(n), col);
    return v;
  }
  // Selects a layer-tree row as a user does: the selection, then the event.
  void SelectLayerRow(DataViewObjects *row) {
    wxDataViewCtrl *view = panel->GetLayerView();
    view->Select(wxDataViewItem(row));
    wxDataViewEvent ev(wxEVT_DATAVIEW_SELECTION_CHANGED, view, wxDataViewItem(row));
    view->ProcessWindowEvent(ev);
  }
  std::vector<wxString> ObjectColumnTitles() {
    std::vector<wxString> out;
    wxDataViewCtrl *view = panel->GetObjectsView();
    for (unsigned k = 0; k < view->GetColumnCount(); k++)
      if (!view->GetColumn(k)->IsHidden()) out.push_back(view->GetColumn(k)->GetTitle());
    return out;
  }
  // The picture of the 3D view, read back from the drawing buffer.
  std::vector<unsigned char> Picture() {
    std::vector<unsigned char> rgb;
    if (!canvas->MakeContextCurrent()) return rgb;
    canvas->Render(true);
    glFinish();
    rgb.resize(static_cast<size_t>(canvas->width_) * canvas->height_ * 3);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, canvas->width_, canvas->height_, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
  }

  // The picture of the idle pass: drawn in steps from the pieces of the
  // atom and bond lists.
  std::vector<unsigned char> SteppedPicture() {
    std::vector<unsigned char> rgb;
    Scene *scene = CurrentScene();
    if (!scene || !canvas->MakeContextCurrent()) return rgb;
    scene->Sort_polygon();
    CreatePolyList(*scene, canvas->LineWidthFactor());
    SteppedRepaint steps(*scene, *canvas, false);
    while (!steps.Step(1.0)) {
    }
    glFinish();
    rgb.resize(static_cast<size_t>(canvas->width_) * canvas->height_ * 3);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, canvas->width_, canvas->height_, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
  }
  // The same after every list is compiled anew, as for a scene just shown.
  std::vector<unsigned char> SteppedPictureFromScratch() {
    if (canvas->MakeContextCurrent()) SetDisplayList(*CurrentScene(), *canvas);
    return SteppedPicture();
  }

  SidePanel *panel = nullptr;
  nxLayerTreeModel *layers = nullptr;
  nxObjTreeModel *objects = nullptr;
};


TEST_F(ObjectTrees, WithoutADocumentBothTreesAreEmpty) {
  EXPECT_TRUE(layers->root.children.empty());
  EXPECT_TRUE(objects->root.children.empty());
  EXPECT_EQ(objects->type_, 3);
  EXPECT_EQ(ObjectColumnTitles(),
            (std::vector<wxString>{"Site", wxString::FromUTF8("r (\xC3\x85)"), "C", "L", "S", "V"}));
  EXPECT_EQ(panel->GetLayerView()->GetColumn(0)->GetTitle(), "V");
  EXPECT_EQ(panel->GetLayerView()->GetColumn(1)->GetTitle(), "Title");
  // Nothing to edit.
  EXPECT_FALSE(objects->SetValue(wxVariant("1.0"), wxDataViewItem(), 1));
}

TEST_F(ObjectTrees, RockSaltListsItsPhaseKindsAndSites) {
  Document *doc = OpenRockSaltWithBonds();
  ASSERT_NE(doc, nullptr);
  Scene *scene = CurrentScene();
  const Crystal &phase = *scene->phases_[0];
  ASSERT_EQ(phase.bondSpecs_.size(), 1u);
  EXPECT_GT(scene->bondCount_, 0u);
  ASSERT_FALSE(phase.polyhedra_.empty());

  // One phase row with one row per kind of object it holds.
  std::vector<DataViewObjects *> top = Rows(layers->root);
  ASSERT_EQ(top.size(), 1u);
  EXPECT_EQ(Key(top[0]), (std::vector<int>{2, 0, 0}));
  EXPECT_TRUE(Value(layers, top[0], 0).GetBool());
  EXPECT_EQ(Value(layers, top[0], 1).GetString(), wxString::FromUTF8(phase.title_.c_str()));
  std::vector<std::vector<int>> kinds;
  for (DataViewObjects *r : Rows(*top[0])) kinds.push_back(Key(r));
  const std::vector<std::vector<int>> expected = {
      {3, 0, 2}, {4, 0, 1}, {5, 0, int(phase.polyhedra_.size())}};
  EXPECT_EQ(kinds, expected);  // no lattice planes, no forms: no "Slices", no "Shape"
  EXPECT_EQ(Value(layers, Rows(*top[0])[0], 1).GetString(), "Atoms");
  EXPECT_TRUE(panel->GetLayerView()->IsExpanded(wxDataViewItem(top[0])));

  // The atoms tree: a group per atom type with its site.
  std::vector<DataViewObjects *> groups = Rows(objects->root);
  ASSERT_EQ(groups.size(), 2u);
  std::vector<wxString> names, labels;
  for (DataViewObjects *g : groups) {
    EXPECT_EQ(g->Kind(), 1);
    EXPECT_TRUE(objects->IsContainer(wxDataViewItem(g)));
    names.push_back(Value(objects, g, 0).GetString());
    for (DataViewObjects *s : Rows(*g)) {
      EXPECT_EQ(s->Kind(), 3);
      EXPECT_FALSE(objects->IsContainer(wxDataViewItem(s)));
      labels.push_back(Value(objects, s, 0).GetString());
      const XSite &site = *phase.sites_[s->Index()];
      EXPECT_EQ(Value(objects, s, 1).GetString(), wxString::Format("%.2f", site.radius_));
      EXPECT_EQ(Value(objects, s, 2).GetLong(),
                site.colour_[0] | site.colour_[1] << 8 | site.colour_[2] << 16 |
                    long(site.colour_[3]) << 24);
      EXPECT_EQ(Value(objects, s, 5).GetBool(), (site.flags_ & 1) != 0);
    }
    EXPECT_TRUE(panel->GetObjectsView()->IsExpanded(wxDataViewItem(g)));
  }
  std::sort(names.begin(), names.end());
  std::sort(labels.begin(), labels.end());
  EXPECT_EQ(names, (std::vector<wxString>{"Cl", "Na"}));
  EXPECT_EQ(labels, (std::vector<wxString>{"Cl1", "Na1"}));

  // Selecting "Bonds" shows the bonds tree; "Polyhedra" the polyhedra tree.
  for (DataViewObjects *kindRow : Rows(*top[0])) {
    SelectLayerRow(kindRow);
    EXPECT_EQ(objects->type_, kindRow->Kind());
    if (kindRow->Kind() == 4) {
      EXPECT_EQ(ObjectColumnTitles(), (std::vector<wxString>{"Bond", "S", "r / w", "C", "S", "V"}));
      ASSERT_EQ(objects->root.children.size(), phase.bondSpecs_.size());
      const BondSpec &b = *phase.bondSpecs_[0];
      EXPECT_EQ(Value(objects, objects->root.children[0], 0).GetString(),
                wxString::Format("%s - %s", b.a1_, b.a2_));
    }
    if (kindRow->Kind() == 5) {
      EXPECT_EQ(ObjectColumnTitles(), (std::vector<wxString>{"Polyhedra", "C", "S", "V"}));
      // Only centres with three or more neighbours are listed: here Na1.
      std::vector<wxString> centres;
      for (DataViewObjects *g : Rows(objects->root))
        for (DataViewObjects *s : Rows(*g)) {
          EXPECT_GE(phase.sites_[s->Index()]->maxCoordination_, 3);
          centres.push_back(Value(objects, s, 0).GetString());
        }
      EXPECT_EQ(centres, std::vector<wxString>{"Na1"});
    }
  }
  SelectLayerRow(top[0]);  // a phase row shows its atoms
  EXPECT_EQ(objects->type_, 3);
  EXPECT_EQ(objects->root.children.size(), 2u);
  SaveScreenshot(frame, "ObjectTrees_rock_salt");
}

// At the window's first size every column of each kind of tree is in
// sight, the check boxes that show and hide at the right end included:
// none lies past the tree's visible width, behind a scroll bar.
TEST_F(ObjectTrees, EveryColumnOfEachTreeIsInSight) {
  ASSERT_NE(OpenRockSaltWithBonds(), nullptr);
  wxDataViewCtrl *view = panel->GetObjectsView();
  for (int kind : {2, 4, 5, 6, 9}) {
    SCOPED_TRACE(kind);
    objects->BuildItems(kind, 0);
    Pump(50);
    int right = 0;
    for (unsigned c = 0; c < view->GetColumnCount(); c++) {
      wxDataViewColumn *column = view->GetColumn(c);
      if (column->IsHidden()) continue;
      right += column->GetWidth();
      EXPECT_LE(right, view->GetClientSize().GetWidth())
          << "column \"" << column->GetTitle() << "\" ends at " << right << " px of "
          << view->GetClientSize().GetWidth() << " (tree " << view->GetSize().GetWidth() << ", least "
          << view->GetMinSize().GetWidth() << ")";
    }
    SaveScreenshot(frame, "ObjectTrees_columns_" + std::to_string(kind));
  }
  objects->BuildItems(2, 0);
}

TEST_F(ObjectTrees, TwoPhaseFileGivesTwoPhaseRowsAndEachPhaseItsSites) {
  Open(kTwoPhases);
  Scene *scene = CurrentScene();
  ASSERT_NE(scene, nullptr);
  ASSERT_EQ(scene->phases_.size(), 2u);
  std::vector<DataViewObjects *> top = Rows(layers->root);
  ASSERT_EQ(top.size(), 2u);
  // The titles the reader gave the phases (their formulas).
  EXPECT_EQ(Value(layers, top[0], 1).GetString(), wxString::FromUTF8(scene->phases_[0]->title_.c_str()));
  EXPECT_EQ(Value(layers, top[1], 1).GetString(), wxString::FromUTF8(scene->phases_[1]->title_.c_str()));
  EXPECT_NE(scene->phases_[0]->title_, scene->phases_[1]->title_);
  EXPECT_EQ(Rows(*top[1])[0]->key, (std::vector<int>{3, 1, 12}));

  auto siteLabels = [&]() {
    std::vector<wxString> labels;
    for (DataViewObjects *g : Rows(objects->root))
      for (DataViewObjects *s : Rows(*g)) labels.push_back(Value(objects, s, 0).GetString());
    return labels;
  };
  // The opened file shows phase 0; the atom types of the other phase have
  // no group here.
  EXPECT_EQ(siteLabels(), (std::vector<wxString>{"La0", "La1", "Cl2", "Cl3", "Cl4", "Cl5", "Cl6",
                                                "Cl7"}));
  EXPECT_EQ(objects->root.children.size(), 2u);

  // The counter's phase switch selects the phase's row and lists its atoms.
  panel->SelectPhase(1);
  EXPECT_EQ(panel->GetLayerView()->GetSelection().GetID(), top[1]);
  EXPECT_EQ(objects->GetPhase(), 1);
  EXPECT_EQ(siteLabels().size(), 12u);
  EXPECT_EQ(siteLabels().front(), "Re0");
  EXPECT_FALSE(Value(layers, top[0], 0).GetBool());
  EXPECT_TRUE(Value(layers, top[1], 0).GetBool());
  SaveScreenshot(frame, "ObjectTrees_two_phases");
}

TEST_F(ObjectTrees, LayerCheckBoxesChangeThePictureAndAddOneUndoEntry) {
  Document *doc = Open(kRockSalt);
  Crystal &phase = *CurrentScene()->phases_[0];
  DataViewObjects *atoms = Rows(*layers->root.children[0])[0];
  const std::vector<unsigned char> before = Picture();
  const unsigned long history = doc->GetHistorySize();

  ASSERT_TRUE(layers->ChangeValue(wxVariant(false), wxDataViewItem(atoms), 0));
  EXPECT_FALSE(phase.displayMask_ & Crystal::SHOW_ATOMS);
  EXPECT_FALSE(Value(layers, atoms, 0).GetBool());
  EXPECT_EQ(doc->GetHistorySize(), history + 1);
  EXPECT_NE(Picture(), before);  // the atoms are gone from the view

  ASSERT_TRUE(layers->ChangeValue(wxVariant(true), wxDataViewItem(atoms), 0));
  EXPECT_EQ(Picture(), before);
  EXPECT_EQ(doc->GetHistorySize(), history + 2);

  // The phase's own box rebuilds the scene without it.
  DataViewObjects *phaseRow = layers->root.children[0];
  ASSERT_TRUE(layers->ChangeValue(wxVariant(false), wxDataViewItem(phaseRow), 0));
  EXPECT_FALSE(CurrentScene()->phases_[0]->displayMask_ & Crystal::SHOW_PHASE);
  EXPECT_EQ(CurrentScene()->atomCount_, 0u);
  EXPECT_EQ(doc->GetHistorySize(), history + 3);

  // Only the "V" column takes a change; the title does not.
  EXPECT_FALSE(layers->SetValue(wxVariant("x"), wxDataViewItem(phaseRow), 1));
  EXPECT_EQ(doc->GetHistorySize(), history + 3);
}

TEST_F(ObjectTrees, AnEditChangesTheSceneAndUndoRestoresIt) {
  Document *doc = Open(kRockSalt);
  DataViewObjects *group = objects->root.children[0];
  DataViewObjects *site = group->children[0];
  const int type = group->Index();
  const unsigned s = static_cast<unsigned>(site->Index());
  const float oldRadius = CurrentScene()->phases_[0]->sites_[s]->radius_;
  const std::vector<unsigned char> before = Picture();
  const unsigned long history = doc->GetHistorySize();

  // Text that is not a number changes nothing.
  for (const char *bad : {"abc", "", "-1", "nan"}) {
    EXPECT_FALSE(objects->ChangeValue(wxVariant(bad), wxDataViewItem(group), 1)) << bad;
  }
  EXPECT_EQ(doc->GetHistorySize(), history);

  ASSERT_TRUE(objects->ChangeValue(wxVariant("0.5"), wxDataViewItem(group), 1));
  EXPECT_FLOAT_EQ(CurrentScene()->atomTypes_[type]->radius_, 0.5f);
  EXPECT_FLOAT_EQ(CurrentScene()->phases_[0]->sites_[s]->radius_, 0.5f);
  EXPECT_EQ(Value(objects, site, 1).GetString(), "0.50");  // the site row follows at once
  EXPECT_EQ(doc->GetHistorySize(), history + 1);
  EXPECT_NE(Picture(), before);

  // Undo brings the scene, the rows and the picture back.
  // (as the main window's Undo does: rebuild, then the panel reads again)
  ASSERT_TRUE(doc->undo(1));
  canvas->MakeContextCurrent();
  CurrentScene()->Build(canvas, 1);
  panel->SceneReplaced();
  DataViewObjects *site2 = objects->root.children[0]->children[0];
  EXPECT_FLOAT_EQ(CurrentScene()->phases_[0]->sites_[s]->radius_, oldRadius);
  EXPECT_EQ(Value(objects, site2, 1).GetString(), wxString::Format("%.2f", oldRadius));
  EXPECT_EQ(Picture(), before);
}

TEST_F(ObjectTrees, GroupAndSiteFlagsAndColours) {
  Document *doc = Open(kRockSalt);
  Scene *scene = CurrentScene();
  DataViewObjects *group = objects->root.children[0];
  DataViewObjects *site = group->children[0];
  const unsigned s = static_cast<unsigned>(site->Index());

  // Hiding a type hides each of its sites, and the site rows say so.
  ASSERT_TRUE(objects->ChangeValue(wxVariant(false), wxDataViewItem(group), 5));
  EXPECT_FALSE(scene->phases_[0]->sites_[s]->flags_ & 0x1);
  EXPECT_FALSE(Value(objects, site, 5).GetBool());
  // The label box of a site.
  ASSERT_TRUE(objects->ChangeValue(wxVariant(true), wxDataViewItem(site), 3));
  EXPECT_TRUE(scene->phases_[0]->sites_[s]->flags_ & 0x100);
  // A colour keeps the four bytes.
  ASSERT_TRUE(objects->ChangeValue(wxVariant(0x40302010L), wxDataViewItem(site), 2));
  const unsigned char *c = scene->phases_[0]->sites_[s]->colour_;
  EXPECT_EQ((std::vector<int>{c[0], c[1], c[2], c[3]}), (std::vector<int>{0x10, 0x20, 0x30, 0x40}));
  // A colour cell takes no text.
  EXPECT_FALSE(objects->SetValue(wxVariant("red"), wxDataViewItem(site), 2));
  // The entry before the colour keeps its own colour (the site was copied
  // before it changed).
  ASSERT_TRUE(doc->undo(1));
  const unsigned char *old = doc->GetCurrent()->phases_[0]->sites_[s]->colour_;
  EXPECT_NE((std::vector<int>{old[0], old[1], old[2], old[3]}),
            (std::vector<int>{0x10, 0x20, 0x30, 0x40}));
}

// A site hidden in the objects tree, saved and opened again, is hidden in
// the tree as in the view; the other sites stay ticked and shown.
TEST_F(ObjectTrees, HiddenSitesComeBackHiddenInTheTree) {
  TempDir dir;
  Open(kRockSalt);
  Scene *scene = CurrentScene();
  DataViewObjects *site = objects->root.children[0]->children[0];
  const unsigned s = static_cast<unsigned>(site->Index());
  ASSERT_TRUE(objects->ChangeValue(wxVariant(false), wxDataViewItem(site), 5));
  const std::string path = dir / "hidden.norix";
  ASSERT_EQ(save_data(path, *scene), 1);

  Open(path);
  Scene *back = CurrentScene();
  ASSERT_NE(back, scene);
  const Crystal &phase = *back->phases_[0];
  unsigned long hidden = 0, shown = 0;
  for (unsigned long i = 0; i < phase.atoms_.size(); i++) {
    const bool own = static_cast<unsigned>(phase.atoms_[i]->site_) == s;
    const bool visible = phase.atoms_[i]->flags_ & XAtom::SHOWN;
    EXPECT_EQ(visible, !own) << i;
    (own ? hidden : shown)++;
  }
  EXPECT_GT(hidden, 0u);
  EXPECT_GT(shown, 0u);
  bool found = false;
  for (DataViewObjects *g : Rows(objects->root))
    for (DataViewObjects *row : Rows(*g)) {
      const bool own = static_cast<unsigned>(row->Index()) == s;
      found = found || own;
      EXPECT_EQ(Value(objects, row, 5).GetBool(), !own) << row->Index();
    }
  EXPECT_TRUE(found);
  SaveScreenshot(frame, "ObjectTrees_hidden_site_reopened");
}

TEST_F(ObjectTrees, BondWidthOrRadiusFollowsTheStyle) {
  Document *doc = OpenRockSaltWithBonds();
  Crystal &phase = *CurrentScene()->phases_[0];
  ASSERT_EQ(phase.bondSpecs_.size(), 1u);
  objects->BuildItems(4, 0);
  DataViewObjects *row = objects->root.children[0];
  const unsigned long history = doc->GetHistorySize();

  // A cylinder style: radius in angstrom.
  ASSERT_TRUE(objects->ChangeValue(wxVariant(0L), wxDataViewItem(row), 1));
  EXPECT_EQ(phase.bondSpecs_[0]->style_, 0);
  ASSERT_TRUE(objects->ChangeValue(wxVariant(wxString::FromUTF8("0.33 \xC3\x85")),
                                   wxDataViewItem(row), 2));
  EXPECT_FLOAT_EQ(phase.bondSpecs_[0]->radius_, 0.33f);
  EXPECT_EQ(Value(objects, row, 2).GetString(), wxString::FromUTF8("0.33 \xC3\x85"));
  // A line style (above 1): width in pixels.
  ASSERT_TRUE(objects->ChangeValue(wxVariant(3L), wxDataViewItem(row), 1));
  EXPECT_EQ(Value(objects, row, 1).GetLong(), 3);
  ASSERT_TRUE(objects->ChangeValue(wxVariant("2.5"), wxDataViewItem(row), 2));
  EXPECT_FLOAT_EQ(phase.bondSpecs_[0]->width_, 2.5f);
  EXPECT_FLOAT_EQ(phase.bondSpecs_[0]->radius_, 0.33f);
  EXPECT_EQ(Value(objects, row, 2).GetString(), "2.5 px");
  EXPECT_FALSE(objects->ChangeValue(wxVariant(9L), wxDataViewItem(row), 1));  // no such style
  EXPECT_EQ(doc->GetHistorySize(), history + 4);
}

// Bond rows and the colours and radii of atom types change the picture
// drawn in steps as they would a scene shown afresh.
TEST_F(ObjectTrees, BondAndAtomEditsReachThePictureDrawnInSteps) {
  OpenRockSaltWithBonds();
  objects->BuildItems(4, 0);
  DataViewObjects *bond = objects->root.children[0];
  const std::vector<unsigned char> before = SteppedPicture();
  ASSERT_TRUE(objects->ChangeValue(wxVariant(0L), wxDataViewItem(bond), 1));
  ASSERT_TRUE(objects->ChangeValue(wxVariant(wxString::FromUTF8("0.8 \xC3\x85")),
                                   wxDataViewItem(bond), 2));
  const std::vector<unsigned char> thick = SteppedPicture();
  EXPECT_NE(thick, before);
  EXPECT_EQ(thick, SteppedPictureFromScratch()) << "unicolor cylinder of radius 0.8";

  // Bicolor bonds take the colours of their atoms' types, and end where
  // the balls do.
  ASSERT_TRUE(objects->ChangeValue(wxVariant(1L), wxDataViewItem(bond), 1));
  objects->BuildItems(2, 0);
  DataViewObjects *group = objects->root.children[0];
  ASSERT_TRUE(objects->ChangeValue(wxVariant(0xFFC800C8L), wxDataViewItem(group), 2));
  EXPECT_EQ(SteppedPicture(), SteppedPictureFromScratch()) << "type colour";
  ASSERT_TRUE(objects->ChangeValue(wxVariant("0.3"), wxDataViewItem(group), 1));
  EXPECT_EQ(SteppedPicture(), SteppedPictureFromScratch()) << "type radius";
}

// Picks a style in the bond-style dialog.
class PickStyle : public wxExpectModalBase<wxDialog, PickStyle> {
 public:
  explicit PickStyle(int style) : style_(style) {}

 protected:
  int OnInvoked(wxDialog *dialog) const override {
    EXPECT_EQ(dialog->GetTitle(), "Style");
    wxRadioBox *box = nullptr;
    for (wxWindow *w : dialog->GetChildren())
      if ((box = dynamic_cast<wxRadioBox *>(w))) break;
    EXPECT_NE(box, nullptr);
    if (!box) return wxID_CANCEL;
    EXPECT_EQ(box->GetCount(), 6u);
    EXPECT_EQ(box->GetString(4), "Dotted line");
    box->SetSelection(style_);
    return wxID_OK;
  }
  int style_;
};

TEST_F(ObjectTrees, BondStyleCellAsksForAStyle) {
  OpenRockSaltWithBonds();
  Crystal &phase = *CurrentScene()->phases_[0];
  ASSERT_EQ(phase.bondSpecs_.size(), 1u);
  objects->BuildItems(4, 0);
  DataViewObjects *row = objects->root.children[0];
  wxDataViewCtrl *view = panel->GetObjectsView();
  nxChoiceIntRenderer *cell = dynamic_cast<nxChoiceIntRenderer *>(view->GetColumn(1)->GetRenderer());
  ASSERT_NE(cell, nullptr);
  cell->SetValue(wxVariant(0L));
  bool handled = false;
  wxTEST_DIALOG(handled = cell->ActivateCell(wxRect(0, 0, 16, 16), objects, wxDataViewItem(row), 1,
                                             nullptr),
                PickStyle(4));
  EXPECT_TRUE(handled);
  EXPECT_EQ(phase.bondSpecs_[0]->style_, 4);
  // Closed without OK: nothing changes, still handled.
  wxTEST_DIALOG(handled = cell->ActivateCell(wxRect(0, 0, 16, 16), objects, wxDataViewItem(row), 1,
                                             nullptr),
                wxExpectDismissableModal<wxDialog>(wxID_CANCEL));
  EXPECT_TRUE(handled);
  EXPECT_EQ(phase.bondSpecs_[0]->style_, 4);
  EXPECT_EQ(Value(objects, row, 2).GetString().Right(3), " px");
}

TEST_F(ObjectTrees, SitesSortByLabelAndRadius) {
  Open(kTwoPhases);
  DataViewObjects *la = objects->root.children[0];  // La0, La1
  ASSERT_EQ(la->children.size(), 2u);
  const wxDataViewItem a(la->children[0]), b(la->children[1]);
  EXPECT_LT(objects->Compare(a, b, 0, true), 0);
  EXPECT_GT(objects->Compare(a, b, 0, false), 0);
  EXPECT_EQ(objects->Compare(a, a, 0, true), 0);
  // Equal radii compare equal; any difference orders the rows.
  EXPECT_EQ(objects->Compare(a, b, 1, true), 0);
  ASSERT_TRUE(objects->ChangeValue(wxVariant("1.01"), b, 1));
  ASSERT_TRUE(objects->ChangeValue(wxVariant("1.00"), a, 1));
  EXPECT_EQ(objects->Compare(a, b, 1, true), -1);
  EXPECT_EQ(objects->Compare(b, a, 1, false), -1);
  // Check columns do not sort.
  EXPECT_EQ(objects->Compare(a, b, 5, true), 0);
}

}  // namespace

namespace {

TEST_F(ObjectTrees, VeryLargeGroupsStayClosedButListEverySite) {
  // 2001 Na sites and one Cl site; the tree reads the sites, no build needed.
  ObjContainer<Document> doc(new Document(1));
  Scene *scene = doc->GetCurrent();
  Crystal &phase = *scene->phases_[0];
  for (int k = 0; k < 2002; k++) {
    XSite *site = new XSite;
    site->SetSymbol(k < 2001 ? "Na" : "Cl");
    site->SetLabel(k < 2001 ? "Na" : "Cl");
    phase.sites_.add(site);
  }
  scene->update_atom_type(false);
  canvas->SetDocument(doc.get());
  ASSERT_EQ(objects->root.children.size(), 2u);
  wxDataViewCtrl *view = panel->GetObjectsView();
  unsigned long listed = 0;
  for (DataViewObjects *g : Rows(objects->root)) {
    listed += g->children.size();
    const bool large = g->children.size() > 2000;
    EXPECT_EQ(view->IsExpanded(wxDataViewItem(g)), !large) << g->children.size();
  }
  EXPECT_EQ(listed, 2002u);
  canvas->SetDocument(nullptr);
}

}  // namespace

namespace {

// The main window's own Undo and Redo bring the trees along.
TEST(ObjectTreesInMainWindow, UndoAndRedoOfAnEditThroughTheTree) {
  StartLibrary();
  NorixFrame *frame =
      new NorixFrame(nullptr, "NORIX", wxPoint(10, 10), wxSize(1000, 760), wxDEFAULT_FRAME_STYLE);
  frame->Show(true);
  Pump(80);
  ASSERT_TRUE(frame->OpenFile(wxString::FromUTF8(kRockSalt.c_str()), 0));
  Pump(50);
  nxGLCanvas *canvas = frame->GetCanvas();
  SidePanel *panel = static_cast<SidePanel *>(frame->GetParts()->sidePanel);
  nxObjTreeModel *objects = panel->GetObjectsModel();
  ASSERT_FALSE(objects->root.children.empty());
  auto radiusShown = [&]() {
    wxVariant v;
    objects->GetValue(v, wxDataViewItem(objects->root.children[0]->children[0]), 1);
    return v.GetString();
  };
  const wxString before = radiusShown();
  const unsigned s = static_cast<unsigned>(objects->root.children[0]->children[0]->Index());

  ASSERT_TRUE(objects->ChangeValue(wxVariant("0.75"), wxDataViewItem(objects->root.children[0]), 1));
  EXPECT_EQ(radiusShown(), "0.75");
  auto command = [&](int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(frame);
    frame->ProcessWindowEvent(event);
    Pump(20);
  };
  command(wxID_UNDO);
  EXPECT_EQ(radiusShown(), before);
  EXPECT_EQ(wxString::Format("%.2f", canvas->GetCurrentScene()->phases_[0]->sites_[s]->radius_),
            before);
  command(wxID_REDO);
  EXPECT_EQ(radiusShown(), "0.75");
  SaveScreenshot(frame, "ObjectTrees_after_redo");

  canvas->SetDocument(nullptr);
  frame->GetNotebook()->documents_.clear();
  frame->Destroy();
  PumpUntil([frame] { return !wxTopLevelWindows.Find(frame); });
}

}  // namespace
