// Headers that nearly every source of the graphical program includes: the
// toolkit's and the standard library's. Precompiled once per target; a
// source still includes what it uses, so it builds without this file too.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <wx/wx.h>
#include <wx/dataview.h>
#include <wx/filedlg.h>
#include <wx/gbsizer.h>
#include <wx/notebook.h>
#include <wx/spinctrl.h>
