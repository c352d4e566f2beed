// The vector editor: the four forms of a vector kept consistent through the
// cell, the modulus rescaling them, and what OK writes into the vector.
#include <gtest/gtest.h>

#include <cmath>

#include <wx/checkbox.h>
#include <wx/choice.h>

#include "CrystalToolTest.h"
#include "GuiTest.h"
#include "core/document/Document.h"
#include "core/model/AtomArrow.h"
#include "core/model/Crystal.h"
#include "core/scene/Scene.h"
#include "gui/tools/DlgAddArrow.h"
#include "gui/mainwindow/NorixFrame.h"
#include "gui/controls/nxTextCtrl.h"

namespace {

void Expect3(const double *got, double x, double y, double z, double tol = 1e-9) {
  EXPECT_NEAR(got[0], x, tol);
  EXPECT_NEAR(got[1], y, tol);
  EXPECT_NEAR(got[2], z, tol);
}

TEST(ArrowForms, OrthogonalCell) {
  const double G[9] = {2, 0, 0, 0, 3, 0, 0, 0, 4};
  const double H[9] = {0.5, 0, 0, 0, 1.0 / 3, 0, 0, 0, 0.25};
  const float abc[3] = {2, 3, 4};
  ArrowForms f;
  f.L[0] = 1;
  f.L[2] = 1;
  UpdateArrowForms(kLatticeFields, G, H, abc, f);
  Expect3(f.A, 2, 0, 4);
  Expect3(f.C, 2, 0, 4);
  Expect3(f.R, 4, 0, 16);  // (a^2 u, b^2 v, c^2 w)
  EXPECT_NEAR(f.modulus, std::sqrt(20.0), 1e-12);
  // A new modulus keeps the direction.
  f.modulus = 2 * std::sqrt(20.0);
  UpdateArrowForms(kModulusField, G, H, abc, f);
  Expect3(f.L, 2, 0, 2);
  Expect3(f.R, 8, 0, 32);
  // Typed axis moduli.
  f.A[1] = 6;
  UpdateArrowForms(kAxisFields + 1, G, H, abc, f);
  EXPECT_NEAR(f.L[1], 2, 1e-12);
  // An id of no component changes nothing.
  const ArrowForms before = f;
  UpdateArrowForms(kModulusField + 1, G, H, abc, f);
  Expect3(f.L, before.L[0], before.L[1], before.L[2]);
  // A zero vector has no direction to scale.
  ArrowForms zero;
  zero.modulus = 3;
  UpdateArrowForms(kModulusField, G, H, abc, zero);
  Expect3(zero.L, 0, 0, 0);
  EXPECT_EQ(zero.modulus, 0.0);
}

TEST(ArrowForms, HexagonalCellRoundTrips) {
  // a = b = 3, c = 5, gamma = 120 degrees; G's columns are a, b, c.
  const double s = std::sqrt(3.0) / 2;
  const double G[9] = {3, -1.5, 0, 0, 3 * s, 0, 0, 0, 5};
  const double H[9] = {1.0 / 3, 1.0 / (6 * s), 0, 0, 1.0 / (3 * s), 0, 0, 0, 0.2};
  const float abc[3] = {3, 3, 5};
  ArrowForms f;
  f.L[0] = 1;
  f.L[1] = 2;
  f.L[2] = -1;
  UpdateArrowForms(kLatticeFields + 1, G, H, abc, f);
  // R holds the scalar products with a, b and c.
  const double a[3] = {3, 0, 0}, b[3] = {-1.5, 3 * s, 0};
  EXPECT_NEAR(f.R[0], f.C[0] * a[0] + f.C[1] * a[1], 1e-12);
  EXPECT_NEAR(f.R[1], f.C[0] * b[0] + f.C[1] * b[1], 1e-12);
  for (int from : {kCartesianFields, kReciprocalFields}) {
    ArrowForms g;
    const bool cartesian = from == kCartesianFields;
    for (int k = 0; k < 3; k++) (cartesian ? g.C : g.R)[k] = (cartesian ? f.C : f.R)[k];
    UpdateArrowForms(from, G, H, abc, g);
    Expect3(g.L, 1, 2, -1, 1e-12);
    EXPECT_NEAR(g.modulus, f.modulus, 1e-12);
  }
}

class VectorEditor : public CrystalToolTest {
 protected:
  void SetUp() override {
    CrystalToolTest::SetUp();
    if (HasFatalFailure()) return;
    Open(NORIX_SOURCE_DIR "/data/examples/NaCl.cif", "NaCl.cif");
  }
  void Type(nxTextCtrl *field, const char *text) {
    field->ChangeValue(text);
    wxFocusEvent leave(wxEVT_KILL_FOCUS, field->GetId());
    leave.SetEventObject(field);
    field->ProcessWindowEvent(leave);
  }
};

TEST_F(VectorEditor, FormsFollowTheTypedOneAndOkWritesTheVector) {
  AtomArrow vector;
  Crystal *phase = Current()->phases_[0];
  const double c = phase->cell_.cellParam_[2];
  DlgAddArrow *editor = new DlgAddArrow(frame, phase, Doc(), &vector, wxPoint(120, 90), wxID_ANY,
                                        "Create a New Vector");
  editor->Show();
  // A new vector: [0 0 1], moduli 0 0 c, R = (0, 0, c^2), modulus c.
  Expect3(editor->Forms().L, 0, 0, 1);
  Expect3(editor->Forms().A, 0, 0, c, 1e-5);
  Expect3(editor->Forms().R, 0, 0, c * c, 1e-4);
  EXPECT_EQ(editor->GetField(kModulusField)->GetValue(), wxString::Format("%.2f", c));
  EXPECT_EQ(editor->GetTypeChoice()->GetSelection(), 0);
  EXPECT_TRUE(editor->GetPenetrate()->GetValue());
  EXPECT_FALSE(editor->GetAddRadius()->GetValue());

  // Typing a Cartesian component recomputes the rest; 1e-9 shows as 0.
  Type(editor->GetField(kCartesianFields), "2");
  Type(editor->GetField(kCartesianFields + 1), "1e-9");
  Expect3(editor->Forms().L, 2 / c, 0, 1, 1e-6);
  EXPECT_EQ(editor->GetField(kLatticeFields + 1)->GetValue(), "0");
  EXPECT_EQ(editor->Forms().C[1], 0.0);
  Type(editor->GetField(kModulusField), "10");
  EXPECT_NEAR(std::hypot(editor->Forms().C[0], editor->Forms().C[2]), 10.0, 1e-6);
  SaveScreenshot(editor, "vector_editor");

  // A negative radius keeps the editor open and the vector unchanged.
  Type(editor->GetRadiusField(), "-1");
  editor->Accept();
  EXPECT_TRUE(editor->IsShown());
  EXPECT_EQ(vector.comp_[0], 0.0f);
  Type(editor->GetRadiusField(), "0.3");
  editor->GetTypeChoice()->SetSelection(1);
  editor->GetAddRadius()->SetValue(true);
  editor->GetPenetrate()->SetValue(false);
  const double u = editor->Forms().L[0];
  editor->Move(150, 110);
  const wxPoint where = editor->GetPosition();
  editor->Accept();
  Pump(20);
  EXPECT_FLOAT_EQ(vector.comp_[0], static_cast<float>(u));
  EXPECT_FLOAT_EQ(vector.radius_, 0.3f);
  EXPECT_EQ(vector.flags_, AtomArrow::POLAR | AtomArrow::FROM_SURFACE);
  // The next editor opens where this one was closed.
  EXPECT_EQ(Doc()->dialogLayouts_[DlgAddArrow::kLayoutKind][0], where.x);
  EXPECT_EQ(Doc()->dialogLayouts_[DlgAddArrow::kLayoutKind][1], where.y);
}

// In a hexagonal cell the conversions leave rounding noise (about 1e-16)
// where a component is 0; the editor shows 0 there from the start, not a
// long exponent form cut at the field's edge, and every field shows its
// whole text.
TEST_F(VectorEditor, RoundingLeftOversShowAsZeroFromTheStart) {
  Open(NORIX_SOURCE_DIR "/tests/data/gui/no42.cif", "no42.cif");
  Crystal *phase = Current()->phases_[0];
  ASSERT_NEAR(phase->cell_.cellParam_[5], 120.0, 1e-4);
  const float vectors[3][3] = {{0, 0, 1}, {1, 0, 0}, {1, 1, 0}};
  for (const float *u : vectors) {
    AtomArrow vector;
    for (int k = 0; k < 3; k++) vector.comp_[k] = u[k];
    DlgAddArrow *editor = new DlgAddArrow(frame, phase, Doc(), &vector, wxPoint(120, 90),
                                          wxID_ANY, "Edit a Vector");
    editor->Show();
    Pump(20);
    for (int id = 1; id <= kArrowFieldCount; id++) {
      nxTextCtrl *field = editor->GetField(id);
      const wxString text = field->GetValue();
      EXPECT_EQ(text.Find("e-"), wxNOT_FOUND) << "field " << id << ": " << text;
      EXPECT_LE(field->GetSizeFromTextSize(field->GetTextExtent(text)).GetWidth(),
                field->GetSize().GetWidth())
          << "field " << id << ": " << text;
    }
    for (const double *form : {editor->Forms().L, editor->Forms().A, editor->Forms().R,
                               editor->Forms().C})
      for (int k = 0; k < 3; k++)
        EXPECT_TRUE(form[k] == 0.0 || std::fabs(form[k]) > 1e-6) << form[k];
    if (u[0] == 0) SaveScreenshot(editor, "vector_editor_hexagonal");
    editor->Destroy();
    Pump(10);
  }
}

}  // namespace
