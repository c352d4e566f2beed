#include "core/scene/PowderBatch.h"

#include "core/diffraction/DataSet.h"
#include "core/model/Element.h"
#include "core/scene/Scene.h"

DataSet *SimulatePowderPattern(Scene &scene) {
  if (scene.phases_.empty()) return nullptr;
  if (scene.dataSets_.empty()) {
    DataSet *set = new DataSet;
    set->CreateExpCond(0);
    set->CreateObsData(0);
    scene.dataSets_.add(set);
  }
  DataSet *set = scene.dataSets_[0];
  if (!set->expCond_.get()) set->CreateExpCond(0);
  if (!set->obsData_.get()) set->CreateObsData(0);
  // Binds every data set to the phases and numbers the phases.
  scene.NotifyChange(Scene::PHASES_CHANGED);
  set = scene.dataSets_[0];  // an undo entry's shared set is replaced by a copy
  scene.update_atom_type(false);
  Element::GetFormFactor(scene.atomTypes_);
  ObjVector<CrystalBase> phases;
  for (unsigned long i = 0; i < scene.phases_.size(); i++) phases.add(scene.phases_[i]);
  set->PrepareCalc(phases, scene.atomTypes_);
  set->Simulate(phases, scene.atomTypes_);
  return set;
}
