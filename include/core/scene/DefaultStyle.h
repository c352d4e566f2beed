// The library-wide default display style, which every new scene copies.
//
// A read-only view of defParam (core/document/DefaultParam.h), defined with
// it, so the scene reads the default style without taking in the document.
#pragma once

class XStyle;

const XStyle &DefaultStyle();

// The factor n of the default isosurface level mean(|v|) + n sigma(|v|).
float DefaultIsoLevelParameter();
