// The parameter record handed through the parameter interface (Refinable).
#pragma once

// Carries parameter values between the powder model and the objects that own
// the parameters. The model classes only hand it on: none of them reads or
// writes a member, so it has none yet.
struct ParamList {};
