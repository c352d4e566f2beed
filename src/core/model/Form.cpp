/*
 * Copies a form by its copy constructor, whatever the argument.
 */
#include "core/model/Form.h"

CloneableObj *Form::Clone(unsigned) { return new Form(*this); }
