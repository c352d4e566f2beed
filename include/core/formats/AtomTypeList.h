// The element list that writers of instruction files number their atoms by:
// the scene's atom types in order, so that a written file agrees with what
// the scene shows.
#pragma once

#include <string>
#include <vector>

class Crystal;
class Scene;

// symbols := the symbols of the scene's atom types; returns the index into
// it of each site of the phase. A site whose atomType_ does not name its
// symbol (a scene whose types were not updated since the sites changed)
// takes the type of that symbol, appended to `symbols` when the scene has
// none.
std::vector<int> SiteAtomTypes(Scene &scene, const Crystal &phase,
                               std::vector<std::string> &symbols);
