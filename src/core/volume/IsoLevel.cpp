/*
 * Supplies a level's defaults; Clone returns a heap copy, ignoring its argument.
 */
#include "core/volume/IsoLevel.h"

IsoLevel::IsoLevel()
    : level_(0.0f), sides_(BOTH_SIDES), colour_{255, 255, 0}, opacity1_(127), opacity2_(255) {}

IsoLevel *IsoLevel::Clone(unsigned) { return new IsoLevel(*this); }
