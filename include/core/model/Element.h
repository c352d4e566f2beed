// An atom type of a scene: element symbol, drawing radius and colours, and
// the scattering data the diffraction code needs.
//
// The default radii, colours and atomic numbers come from the element table
// Element::dPar, read once at start-up from "elements.ini" in the program
// folder. The X-ray form-factor coefficients and the neutron scattering
// length come from "asfdc", the anomalous-dispersion corrections from
// "elements/NN.txt" (NN: atomic number), both in the program folder.
#pragma once

#include <cstdio>

#include "base/Object.h"
#include "base/Vector.h"
#include "core/model/ElementData.h"

class Element : public CloneableObj {
 public:
  // An empty type: no symbol, number 0, all values 0, shown with its
  // polyhedra (display flags XSite::SHOWN | XSite::POLY_SHOWN).
  Element();
  // A type for `symbol`, filled from the element table with the radii type
  // and polyhedron opacity of the default style.
  explicit Element(const char *symbol);
  Element(const Element &) = default;
  Element &operator=(const Element &) = default;
  ~Element() override {}

  Element *Clone(unsigned flags) override;

  // Sets the symbol (first two characters, "Xx" case), the atomic number,
  // the radius (radiiType 0 atomic, 1 ionic, 2 van der Waals) and both
  // colours from the element table; `alpha` becomes the polyhedron opacity.
  // A symbol the table does not hold takes the radius and colour of the
  // table's last row and keeps its number.
  void SetProperty(const char *symbol, int radiiType, unsigned char alpha);

  // Loads this type's form-factor coefficients and scattering length from
  // the open "asfdc" file and prints them. Returns 1 when the values come
  // from a record of another species (an ion for an atom, say), else 0.
  int SetFormFactor(FILE *file);

  // f' (with the nuclear Thomson term), f'' and mu/rho (cm^2/g) at the
  // wavelength `lambda` (nm) into out[0..2], interpolated linearly in photon
  // energy in this element's dispersion table, and prints them. Returns 1,
  // or 0 with zeros when there is no usable table.
  int GetXrayDispersionCoefficient(float *out, float lambda) const;
  // Reads nothing; returns 0.
  int GetXrayDispersionCoefficient(float *out, FILE *file, int) const;

  // Appends one row per valid line of progvar + "elements.ini" to dPar.
  // Returns 1, or 0 after a message when the file cannot be opened.
  static int loadDefPar();
  // The first row with this atomic number, else the table's last row;
  // null while the table is empty.
  static ElementData *GetData(int number);
  // Form factors of every element of the list from progvar + "asfdc", with a
  // printed table. Returns 0, or minus the number of elements when the file
  // cannot be opened (the elements then keep their values).
  static int GetFormFactor(ObjVector<Element> &elements);
  // Dispersion rows first .. first + n - 1 of `table` (three floats a row)
  // for the n elements of the list. The table grows with zero rows as
  // needed. lambda 0 (nm) clears the rows without reading or printing.
  // Returns 0.
  static int GetXrayDispersionCoefficient(const ObjVector<Element> &elements,
                                          ArrVector<float> &table, float lambda,
                                          int first);

  // The element table, in file order; its last row is the fallback.
  static ObjVector<ElementData> dPar;

  int number_;                   // atomic number, 0 when not known
  char symbol_[8];               // "Fe"; may carry a charge ("Fe3+")
  float radius_;                 // drawing radius (angstrom)
  double ab_[10];                // a1, b1, a2, b2, ... a5, b5
  double c_;                     // constant term of the form factor
  double bc_;                    // coherent neutron scattering length (fm)
  double extra_;                 // second value of the "asfdc" species line
  unsigned char colour_[4];      // atom colour: red, green, blue, spare
  unsigned char polyColour_[4];  // polyhedron colour: red, green, blue, alpha
  unsigned short flags_;         // display flags, as a site's flags
};
