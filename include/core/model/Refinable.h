// The parameter interface shared by phases, sites and the powder model.
#pragma once

struct ParamList;

// An object with refinable parameters. SetId gives the object (and, through
// it, its parts) its number among all parameters; the other operations name
// and exchange the parameter values.
class Refinable {
 public:
  virtual ~Refinable() {}
  // The four numbers are an index, a stride, a further stride handed on to
  // the parts, and a base number; each class says how it combines them.
  virtual void SetId(unsigned long a, unsigned long b, unsigned long c,
                     unsigned long d) = 0;
  virtual long GetParamCount() = 0;
  // The object's parameter names, GetParamCount() of them; null when none.
  // Used by the tests only: the names of the refinement interface, which no dialog lists yet.
  virtual const char *const *GetParamName() = 0;
  virtual void GetAllParam(ParamList &params) = 0;
  virtual void SetParam(ParamList &params) = 0;
};
